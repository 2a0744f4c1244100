#pragma once
// One copy of the program per user. The first copy holds an exclusive lock on a file in the
// user's private runtime directory and listens on a local socket beside it; a later copy
// finds the lock taken, sends the running copy one message that brings its window back (and
// may ask it to open a model file), and ends.
//
// Two copies with different runtime directories would still meet in one working folder and
// overwrite each other's settings file. So the copy that runs also locks the folder itself
// and listens on an abstract socket named after it; a later start in that folder hands over
// to it the same way, or ends without touching the folder when it cannot.

#include <sys/types.h>

#include <QObject>
#include <optional>
#include <string>
#include <string_view>

#include "common/unique_fd.hpp"

class QSocketNotifier;
class QString;
class QWindow;

namespace tolvane {

// The directory the lock and the socket live in: xdgRuntimeDir when it is a directory of
// the user's own that nobody else may enter, otherwise tmpBase/tolvane-UID, created with
// mode 0700. Empty, with the reason in *problem, when neither can be used.
std::string PrivateRuntimeDirectory(const char* xdgRuntimeDir, const std::string& tmpBase,
                                    uid_t uid, std::string* problem);

// The same for this process: $XDG_RUNTIME_DIR, /tmp and the effective user id.
std::string PrivateRuntimeDirectory(std::string* problem);

// Hands a second start's activation token to the window system for window's next activation:
// on Wayland as XDG_ACTIVATION_TOKEN, which QWindow::requestActivate() uses up; on X11 as the
// window's _NET_STARTUP_ID, and the start's launch feedback is ended. platformName is
// QGuiApplication::platformName(); elsewhere nothing is done. Raising is the caller's.
void PassActivationToken(QWindow* window, const std::string& token, const QString& platformName);

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Role {
    kFirst,      // this copy runs and listens for later starts
    kSecond,     // another copy runs: notify it and end
    kUnguarded,  // no lock could be had; run without the check
  };

  enum class FolderRole {
    kOurs,      // no other program holds the folder; this copy does until it ends
    kInUse,     // another program holds the folder: hand over to it, or end
    kUnlocked,  // the folder could not be locked; run without the check
  };

  enum class Handover {
    kDelivered,    // the copy in the folder took the message
    kOtherUser,    // the one listening for the folder is not ours: nothing was sent
    kUnreachable,  // nobody took the message
  };

  static constexpr std::string_view kRestoreMessage = "tolvane:restore\n";
  // Followed by an absolute path and a line end: restore, then open that model.
  static constexpr std::string_view kOpenPrefix = "tolvane:open\n";

  // The open message for path; empty when path is not absolute, is longer than a path may
  // be, or holds a line end or a NUL.
  static std::string OpenMessage(const std::string& path);

  // Followed by the desktop's activation token and a line end. Sent on a connection of its
  // own after the restore or open message, which stays as it was: a copy that does not know
  // this message drops it and still comes back.
  static constexpr std::string_view kActivatePrefix = "tolvane:activate\n";
  // Longer tokens are no token any desktop hands out.
  static constexpr std::size_t kMaxActivationTokenBytes = 256;
  // The activation message for token; empty when there is none, it is too long, or it holds
  // anything but printable ASCII.
  static std::string ActivationMessage(std::string_view token);
  // The token a desktop gave this start: XDG_ACTIVATION_TOKEN (Wayland), else
  // DESKTOP_STARTUP_ID (X11). Read before the application object exists, which on X11 takes
  // the startup id out of the environment.
  static std::string ActivationTokenFromEnvironment();

  // directory: from PrivateRuntimeDirectory; empty gives kUnguarded.
  explicit SingleInstance(std::string directory, QObject* parent = nullptr);
  ~SingleInstance() override;

  Role Start();

  // Sends message (the restore message or an open message) to the running copy. Retries for
  // a moment, as the running copy may hold the lock but not be listening yet. False when
  // nobody took the message.
  // A valid activationToken follows the message, for the running copy to raise its window with.
  bool NotifyRunningInstance(std::string_view message = kRestoreMessage,
                             std::string_view activationToken = {});

  // Takes an advisory lock on the folder's own directory, held while this object lives.
  // Nothing is added to the folder, and files replaced in it leave the lock alone. On kOurs
  // the copy also listens for later starts in the folder (see folderProblem()).
  FolderRole LockFolder(const std::string& folder);

  // After kInUse: sends message, as NotifyRunningInstance does, to the copy that holds the
  // folder, retrying for a moment as that copy may not be listening yet. Only a listener of
  // our own user gets it.
  Handover NotifyFolderHolder(std::string_view message = kRestoreMessage,
                              std::string_view activationToken = {});

  // The abstract socket name of the folder LockFolder looked at; empty before.
  std::string folderChannelName() const;
  // Why LockFolder answered kUnlocked, or why a later start cannot reach this copy.
  const std::string& folderProblem() const { return folderProblem_; }

  // While held, a restore request is kept (however many arrive, one restore) and
  // heldRequestArrived() tells of it; ReleaseRequests() then emits restoreRequested() for
  // it, or openRequested() for the latest model asked for. A start-up message runs an event loop of
  // its own before there is a window to bring back, and a request then must not be lost.
  void HoldRequests();
  void ReleaseRequests();
  bool requestHeld() const { return requestHeld_; }

  // A connection that has not sent its whole message by then is dropped (2 s; tests shorten it).
  void setConnectionTimeout(int milliseconds) { connectionTimeoutMs_ = milliseconds; }

  std::string lockPath() const;
  std::string socketPath() const;
  // Why Start() answered kUnguarded, or why listening failed.
  const std::string& problem() const { return problem_; }

 signals:
  // A second start sent the restore message.
  void restoreRequested();
  // A request arrived while requests are held.
  void heldRequestArrived();
  // A second start asked to open the model file at path (absolute, as given to it).
  void openRequested(const std::string& path);
  // A second start passed its desktop's activation token; after its restore or open when held.
  void activationRequested(const std::string& token);

 private:
  void AcceptConnections(int listenFd);
  struct Request;
  void RequestArrived(const Request& request);

  std::string directory_;
  std::string problem_;
  UniqueFd lockFd_;
  UniqueFd listenFd_;
  QSocketNotifier* listener_ = nullptr;
  std::string folderProblem_;
  UniqueFd folderFd_;
  dev_t folderDevice_ = 0;
  ino_t folderInode_ = 0;
  bool folderKnown_ = false;
  UniqueFd folderListenFd_;
  QSocketNotifier* folderListener_ = nullptr;
  bool holding_ = false;
  bool requestHeld_ = false;
  std::optional<std::string> heldModel_;
  std::optional<std::string> heldToken_;
  int connectionTimeoutMs_ = 2000;
};

}  // namespace tolvane
