#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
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
bool PeerIsOurUser(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// The address of a local socket: a path, or an abstract name (a NUL, then the name's bytes, as
// long as the name and no longer, as Qt's local sockets name it too). False when it is too long.
bool LocalAddress(const std::string& name, bool abstract, sockaddr_un& address, socklen_t& length) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  const std::size_t offset = abstract ? 1 : 0;
  if (name.empty() || name.size() + offset >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path + offset, name.data(), name.size());
  length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + name.size() +
                                  (abstract ? 0 : 1));
  return true;
}

// Waits up to timeoutMs for events on fd; false on a timeout or an error.
bool PollFor(int fd, short events, int timeoutMs) {
  pollfd wait{fd, events, 0};
  for (;;) {
    const int ready = ::poll(&wait, 1, timeoutMs);
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

// Connects the non-blocking fd, waiting up to timeoutMs for the other end to take it.
bool ConnectWithin(int fd, const sockaddr_un& address, socklen_t length, int timeoutMs) {
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) return true;
  if (errno != EINPROGRESS && errno != EINTR) return false;
  if (!PollFor(fd, POLLOUT, timeoutMs)) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// Writes all of text within timeoutMs.
bool SendWithin(int fd, std::string_view text, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!text.empty()) {
    const ssize_t sent = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      text.remove_prefix(static_cast<std::size_t>(sent));
      continue;
    }
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !PollFor(fd, POLLOUT, static_cast<int>(left.count()))) return false;
  }
  return true;
}

// A socket listening on name (see LocalAddress). A path's socket is bound in place, for the
// user alone: the folder it is made in is the user's private one, and the socket is the user's
// own from the start (a socket file takes its mode from the socket). Qt's own way for this
// makes and removes a folder of its own around it, which costs the start several milliseconds.
UniqueFd ListenOn(const std::string& name, bool abstract, int& error) {
  sockaddr_un address{};
  socklen_t length = 0;
  if (!LocalAddress(name, abstract, address, length)) {
    error = ENAMETOOLONG;
    return UniqueFd();
  }
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid() || (!abstract && ::fchmod(fd.get(), 0600) != 0) ||
      ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
    error = errno;
    return UniqueFd();
  }
  if ((!abstract && ::chmod(name.c_str(), 0600) != 0) || ::listen(fd.get(), SOMAXCONN) != 0) {
    error = errno;
    if (!abstract) ::unlink(name.c_str());  // ours, made just now
    return UniqueFd();
  }
  return fd;
}

// Sends text to whoever listens on name and closes. Retries for a moment, as the running copy
// may hold its lock but not be listening yet.
SingleInstance::Handover Deliver(const std::string& name, bool abstract, std::string_view text) {
  sockaddr_un address{};
  socklen_t length = 0;
  if (!LocalAddress(name, abstract, address, length)) return SingleInstance::Handover::kUnreachable;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kNotifyPatienceMs);
  do {
    const UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.valid() && ConnectWithin(fd.get(), address, length, 500)) {
      if (!PeerIsOurUser(fd.get())) return SingleInstance::Handover::kOtherUser;
      // Closing the connection after the message tells the running copy it is whole.
      return SendWithin(fd.get(), text, 1000) ? SingleInstance::Handover::kDelivered
                                              : SingleInstance::Handover::kUnreachable;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < end);
  return SingleInstance::Handover::kUnreachable;
}

// One connection of a later start: its bytes until the sender closes its end, which makes them
// a whole message for `done`. Dropped, unread, when it sends too much or takes too long. Deletes
// itself when it ends.
class Connection : public QObject {
 public:
  Connection(UniqueFd fd, int timeoutMs, QObject* parent, std::function<void(std::string)> done)
      : QObject(parent),
        fd_(std::move(fd)),
        notifier_(new QSocketNotifier(fd_.get(), QSocketNotifier::Read, this)),
        done_(std::move(done)) {
    connect(notifier_, &QSocketNotifier::activated, this, &Connection::Readable);
    auto* timeout = new QTimer(this);
    timeout->setSingleShot(true);
    connect(timeout, &QTimer::timeout, this, [this] { End(); });
    timeout->start(timeoutMs);
  }
  ~Connection() override { delete notifier_; }  // before its descriptor closes
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

 private:
  void Readable() {
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd_.get(), buffer, sizeof buffer);
      if (got > 0) {
        received_.append(buffer, static_cast<std::size_t>(got));
        if (received_.size() > kMaxMessageBytes) return End();
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      // The sender closed its end (or the connection broke): the message is what came.
      std::string message = std::move(received_);
      std::function<void(std::string)> done = std::move(done_);
      End();
      done(std::move(message));
      return;
    }
  }

  void End() {
    if (ended_) return;
    ended_ = true;
    notifier_->setEnabled(false);
    deleteLater();
  }

  UniqueFd fd_;
  QSocketNotifier* notifier_;
  std::function<void(std::string)> done_;
  std::string received_;
  bool ended_ = false;
};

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
  // The socket file goes while the lock still keeps a next copy from making its own.
  delete listener_;
  delete folderListener_;
  if (listenFd_.valid()) {
    listenFd_.reset();
    ::unlink(socketPath().c_str());
  }
  folderListenFd_.reset();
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
  listenFd_ = ListenOn(socket, false, error);
  if (!listenFd_.valid()) {
    // Still the only copy; later starts just cannot reach it.
    problem_ = socket + ": " + std::strerror(error);
  } else {
    listener_ = new QSocketNotifier(listenFd_.get(), QSocketNotifier::Read, this);
    connect(listener_, &QSocketNotifier::activated, this,
            [this] { AcceptConnections(listenFd_.get()); });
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

  int error = 0;
  folderListenFd_ = ListenOn(folderChannelName(), true, error);
  if (!folderListenFd_.valid()) {
    // Taken by somebody else: the lock still keeps later starts in the folder out.
    folderProblem_ = std::strerror(error);
  } else {
    folderListener_ = new QSocketNotifier(folderListenFd_.get(), QSocketNotifier::Read, this);
    connect(folderListener_, &QSocketNotifier::activated, this,
            [this] { AcceptConnections(folderListenFd_.get()); });
  }
  return FolderRole::kOurs;
}

SingleInstance::Handover SingleInstance::NotifyFolderHolder(std::string_view message,
                                                            std::string_view activationToken) {
  if (!folderKnown_) return Handover::kUnreachable;
  const std::string name = folderChannelName();
  const Handover handed = Deliver(name, true, message);
  const std::string activation = ActivationMessage(activationToken);
  if (handed == Handover::kDelivered && !activation.empty()) Deliver(name, true, activation);
  return handed;
}

void SingleInstance::AcceptConnections(int listenFd) {
  for (;;) {
    UniqueFd socket(::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // none waiting (or none to be had now: the next one wakes us again)
    }
    if (!PeerIsOurUser(socket.get())) continue;
    // The message counts only once the sender has closed its end, so nothing can follow it.
    new Connection(std::move(socket), connectionTimeoutMs_, this,
                   [this](const std::string& message) {
                     std::optional<Request> request = Request::Parse(message);
                     if (!request) return;
                     // Carried out from the event loop: what the request opens (a message box, say)
                     // may run for as long as the user leaves it, and the connection is gone by
                     // then.
                     QMetaObject::invokeMethod(
                         this, [this, request = std::move(*request)] { RequestArrived(request); },
                         Qt::QueuedConnection);
                   });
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
  const std::string name = socketPath();
  if (Deliver(name, false, text) != Handover::kDelivered) return false;
  const std::string activation = ActivationMessage(activationToken);
  if (!activation.empty()) Deliver(name, false, activation);
  return true;
}

}  // namespace tolvane
