#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "common/unique_fd.hpp"

namespace tolvane {

namespace {

constexpr const char* kLockName = "tolvane.lock";
constexpr const char* kSocketName = "tolvane.socket";
constexpr int kNotifyPatienceMs = 3000;
// The longest path the system takes (PATH_MAX, with its NUL).
constexpr std::size_t kMaxPathBytes = 4095;
constexpr std::size_t kMaxMessageBytes = SingleInstance::kOpenPrefix.size() + kMaxPathBytes + 1;

bool IsOpenablePath(std::string_view path) {
  return !path.empty() && path.front() == '/' && path.size() <= kMaxPathBytes &&
         path.find('\n') == std::string_view::npos && path.find('\0') == std::string_view::npos;
}

bool IsActivationToken(std::string_view token) {
  if (token.empty() || token.size() > SingleInstance::kMaxActivationTokenBytes) return false;
  for (const char c : token) {
    if (c < 0x20 || c > 0x7e) return false;
  }
  return true;
}

// Anyone on the machine may connect to an abstract socket or listen on one: both ends make
// sure the other is a process of the same user.
bool PeerIsOurUser(const QLocalSocket& socket) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                      &size) == 0 &&
         peer.uid == ::geteuid();
}

// A socket listening at path, for the user alone. Bound in place: the folder it is made in is
// the user's private one, and the socket is the user's own from the start (a socket file takes
// its mode from the socket). Qt's own way for this makes and removes a folder of its own around
// it, which costs the start several milliseconds.
UniqueFd ListenOn(const std::string& path, int& error) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    error = ENAMETOOLONG;
    return UniqueFd();
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid() || ::fchmod(fd.get(), 0600) != 0 ||
      ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    return UniqueFd();
  }
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd.get(), SOMAXCONN) != 0) {
    error = errno;
    ::unlink(path.c_str());  // ours, made just now
    return UniqueFd();
  }
  return fd;
}

// Sends text to whoever listens on name and closes. Retries for a moment, as the running copy
// may hold its lock but not be listening yet.
SingleInstance::Handover Deliver(const QString& name, bool abstract, std::string_view text) {
  QElapsedTimer clock;
  clock.start();
  do {
    QLocalSocket socket;
    if (abstract) socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(name);
    if (socket.waitForConnected(500)) {
      if (!PeerIsOurUser(socket)) {
        socket.abort();
        return SingleInstance::Handover::kOtherUser;
      }
      const QByteArray message(text.data(), static_cast<qsizetype>(text.size()));
      const bool sent = socket.write(message) == message.size() && socket.waitForBytesWritten(1000);
      socket.disconnectFromServer();
      if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(1000);
      return sent ? SingleInstance::Handover::kDelivered : SingleInstance::Handover::kUnreachable;
    }
    QThread::msleep(50);
  } while (clock.elapsed() < kNotifyPatienceMs);
  return SingleInstance::Handover::kUnreachable;
}

// A real directory (not a link), owned by uid, that nobody else may read, write or enter.
bool IsPrivateDirectory(const std::string& path, uid_t uid, std::string* problem) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    *problem = path + ": " + std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(st.st_mode)) {
    *problem = path + " is not a directory";
    return false;
  }
  if (st.st_uid != uid) {
    *problem = path + " belongs to another user";
    return false;
  }
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    *problem = path + " is open to other users";
    return false;
  }
  return true;
}

}  // namespace

std::string PrivateRuntimeDirectory(const char* xdgRuntimeDir, const std::string& tmpBase,
                                    uid_t uid, std::string* problem) {
  std::string ignored;
  if (xdgRuntimeDir != nullptr && xdgRuntimeDir[0] == '/' &&
      IsPrivateDirectory(xdgRuntimeDir, uid, &ignored)) {
    return xdgRuntimeDir;
  }
  std::string fallback = tmpBase + "/tolvane-" + std::to_string(uid);
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) {
    *problem = fallback + ": " + std::strerror(errno);
    return {};
  }
  // An existing one may have been planted by somebody else: only an exact match will do.
  if (!IsPrivateDirectory(fallback, uid, problem)) return {};
  return fallback;
}

std::string PrivateRuntimeDirectory(std::string* problem) {
  return PrivateRuntimeDirectory(std::getenv("XDG_RUNTIME_DIR"), "/tmp", ::geteuid(), problem);
}

// What a whole message asks for; nothing for anything else.
struct SingleInstance::Request {
  enum class Kind { kRestore, kOpen, kActivate } kind = Kind::kRestore;
  std::string value;  // the model's path, or the token

  static std::optional<Request> Parse(const std::string& message) {
    if (message == kRestoreMessage) return Request{};
    if (message.size() > kMaxMessageBytes || !message.ends_with('\n')) return std::nullopt;
    for (auto [prefix, kind] :
         {std::pair{kOpenPrefix, Kind::kOpen}, std::pair{kActivatePrefix, Kind::kActivate}}) {
      if (!message.starts_with(prefix)) continue;
      std::string value = message.substr(prefix.size(), message.size() - prefix.size() - 1);
      const bool valid = kind == Kind::kOpen ? IsOpenablePath(value) : IsActivationToken(value);
      if (!valid) return std::nullopt;
      return Request{kind, std::move(value)};
    }
    return std::nullopt;
  }
};

SingleInstance::SingleInstance(std::string directory, QObject* parent)
    : QObject(parent), directory_(std::move(directory)) {}

SingleInstance::~SingleInstance() {
  if (server_ != nullptr) server_->close();  // removes the socket file
  if (folderServer_ != nullptr) folderServer_->close();
  lockFd_.reset();  // releases the locks
  folderFd_.reset();
}

std::string SingleInstance::OpenMessage(const std::string& path) {
  if (!IsOpenablePath(path)) return {};
  return std::string(kOpenPrefix) + path + "\n";
}

std::string SingleInstance::ActivationMessage(std::string_view token) {
  if (!IsActivationToken(token)) return {};
  return std::string(kActivatePrefix) + std::string(token) + "\n";
}

std::string SingleInstance::ActivationTokenFromEnvironment() {
  for (const char* name : {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

std::string SingleInstance::lockPath() const { return directory_ + "/" + kLockName; }
std::string SingleInstance::socketPath() const { return directory_ + "/" + kSocketName; }

SingleInstance::Role SingleInstance::Start() {
  if (directory_.empty()) {
    problem_ = "no private runtime directory";
    return Role::kUnguarded;
  }
  const std::string lock = lockPath();
  UniqueFd file(::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  const int fd = file.get();
  if (fd < 0) {
    problem_ = lock + ": " + std::strerror(errno);
    return Role::kUnguarded;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
      (((st.st_mode & 07777) != 0600) && ::fchmod(fd, 0600) != 0)) {
    problem_ = lock + " is not a private lock file";
    return Role::kUnguarded;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) return Role::kSecond;
    problem_ = lock + ": " + std::strerror(error);
    return Role::kUnguarded;
  }
  lockFd_ = std::move(file);

  // The lock is ours, so a socket file left behind belongs to a copy that was killed.
  const std::string socket = socketPath();
  ::unlink(socket.c_str());
  int error = 0;
  UniqueFd listening = ListenOn(socket, error);
  server_ = new QLocalServer(this);
  if (!listening.valid() || !server_->listen(listening.get())) {
    // Still the only copy; later starts just cannot reach it.
    problem_ = socket + ": " +
               (listening.valid() ? server_->errorString().toStdString()
                                  : std::string(std::strerror(error)));
  } else {
    listening.release();  // the server's now
    connect(server_, &QLocalServer::newConnection, this, [this] { AcceptConnections(server_); });
  }
  return Role::kFirst;
}

std::string SingleInstance::folderChannelName() const {
  if (!folderKnown_) return {};
  // Absolute, so that Qt takes it as it is rather than putting the temporary folder before it.
  return "/tolvane/folder/" + std::to_string(folderDevice_) + "/" + std::to_string(folderInode_);
}

SingleInstance::FolderRole SingleInstance::LockFolder(const std::string& folder) {
  UniqueFd directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st {};
  if (!directory.valid() || ::fstat(directory.get(), &st) != 0) {
    folderProblem_ = std::strerror(errno);
    return FolderRole::kUnlocked;
  }
  folderDevice_ = st.st_dev;
  folderInode_ = st.st_ino;
  folderKnown_ = true;
  if (::flock(directory.get(), LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) return FolderRole::kInUse;
    // Network file systems may refuse a lock on a directory opened for reading only.
    folderProblem_ = std::strerror(error);
    return FolderRole::kUnlocked;
  }
  folderFd_ = std::move(directory);

  folderServer_ = new QLocalServer(this);
  folderServer_->setSocketOptions(QLocalServer::AbstractNamespaceOption);
  if (!folderServer_->listen(QString::fromStdString(folderChannelName()))) {
    // Taken by somebody else: the lock still keeps later starts in the folder out.
    folderProblem_ = folderServer_->errorString().toStdString();
  } else {
    connect(folderServer_, &QLocalServer::newConnection, this,
            [this] { AcceptConnections(folderServer_); });
  }
  return FolderRole::kOurs;
}

SingleInstance::Handover SingleInstance::NotifyFolderHolder(std::string_view message,
                                                            std::string_view activationToken) {
  if (!folderKnown_) return Handover::kUnreachable;
  const QString name = QString::fromStdString(folderChannelName());
  const Handover handed = Deliver(name, true, message);
  const std::string activation = ActivationMessage(activationToken);
  if (handed == Handover::kDelivered && !activation.empty()) Deliver(name, true, activation);
  return handed;
}

void SingleInstance::AcceptConnections(QLocalServer* server) {
  while (QLocalSocket* socket = server->nextPendingConnection()) {
    if (!PeerIsOurUser(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The connection ends exactly once, by whichever comes first: the sender closing its end,
    // a message too long, or the timeout. Its timer dies with it.
    auto* timeout = new QTimer(socket);
    timeout->setSingleShot(true);
    auto received = std::make_shared<QByteArray>();
    auto ended = std::make_shared<bool>(false);
    auto end = [socket, timeout, ended] {
      *ended = true;
      timeout->stop();
      if (socket->state() != QLocalSocket::UnconnectedState) socket->abort();
      socket->deleteLater();
    };
    connect(timeout, &QTimer::timeout, socket, [ended, end] {
      if (!*ended) end();
    });
    connect(socket, &QLocalSocket::readyRead, socket, [socket, received, ended, end] {
      if (*ended) return;
      received->append(socket->readAll());
      if (received->size() > static_cast<qsizetype>(kMaxMessageBytes)) end();
    });
    // The message counts only once the sender has closed its end, so nothing can follow it.
    connect(socket, &QLocalSocket::disconnected, this, [this, socket, received, ended, end] {
      if (*ended) return;
      received->append(socket->readAll());
      end();
      std::optional<Request> request = Request::Parse(received->toStdString());
      if (!request) return;
      // Carried out from the event loop: what the request opens (a message box, say) may run
      // for as long as the user leaves it, and the connection is gone by then.
      QMetaObject::invokeMethod(
          this, [this, request = std::move(*request)] { RequestArrived(request); },
          Qt::QueuedConnection);
    });
    timeout->start(connectionTimeoutMs_);
  }
}

void SingleInstance::RequestArrived(const Request& request) {
  if (!holding_) {
    switch (request.kind) {
      case Request::Kind::kRestore:
        emit restoreRequested();
        break;
      case Request::Kind::kOpen:
        emit openRequested(request.value);
        break;
      case Request::Kind::kActivate:
        emit activationRequested(request.value);
        break;
    }
    return;
  }
  requestHeld_ = true;
  // The latest model and token win; a restore keeps them.
  if (request.kind == Request::Kind::kOpen) heldModel_ = request.value;
  if (request.kind == Request::Kind::kActivate) heldToken_ = request.value;
  emit heldRequestArrived();
}

void SingleInstance::HoldRequests() { holding_ = true; }

void SingleInstance::ReleaseRequests() {
  holding_ = false;
  if (!requestHeld_) return;
  requestHeld_ = false;
  if (std::optional<std::string> model = std::exchange(heldModel_, std::nullopt)) {
    emit openRequested(*model);  // which brings the window back too
  } else {
    emit restoreRequested();
  }
  if (std::optional<std::string> token = std::exchange(heldToken_, std::nullopt)) {
    emit activationRequested(*token);
  }
}

bool SingleInstance::NotifyRunningInstance(std::string_view text,
                                           std::string_view activationToken) {
  const QString name = QString::fromStdString(socketPath());
  if (Deliver(name, false, text) != Handover::kDelivered) return false;
  const std::string activation = ActivationMessage(activationToken);
  if (!activation.empty()) Deliver(name, false, activation);
  return true;
}

}  // namespace tolvane
