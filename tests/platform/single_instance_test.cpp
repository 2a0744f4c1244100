#include "platform/single_instance.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/qt_prompts.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Runs the event loop until the condition holds or the time is up.
template <typename Condition>
bool WaitFor(Condition condition, int timeoutMs = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  // Sends raw bytes as a stranger would and waits until the running copy hangs up.
  void SendRaw(const QByteArray& bytes, SingleInstance& first) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(first.socketPath()));
    ASSERT_TRUE(socket.waitForConnected(1000));
    socket.write(bytes);
    socket.flush();
    if (bytes.size() <= 64) socket.disconnectFromServer();
    ASSERT_TRUE(WaitFor([&] {
      socket.waitForBytesWritten(10);
      return socket.state() == QLocalSocket::UnconnectedState;
    })) << "the running copy kept the connection open";
  }

  test_support::TempDir temp_{"tolvane-si-", "/tmp"};  // mode 0700
  std::string dir_ = temp_.path().string();
};

TEST_F(SingleInstanceTest, SecondStartRestoresTheFirstThroughUserOnlyFiles) {
  auto owner = std::make_unique<SingleInstance>(dir_);
  SingleInstance& first = *owner;
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst) << first.problem();
  EXPECT_EQ(first.problem(), "");
  EXPECT_EQ(ModeOf(first.lockPath()), 0600);
  EXPECT_EQ(ModeOf(first.socketPath()), 0600);
  int restored = 0;
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });

  SingleInstance second(dir_);
  EXPECT_EQ(second.Start(), SingleInstance::Role::kSecond);
  EXPECT_TRUE(second.NotifyRunningInstance());
  EXPECT_TRUE(WaitFor([&] { return restored == 1; }));

  // Ending the first copy removes its socket and frees the place for the next one.
  const std::string socket = first.socketPath();
  owner.reset();
  EXPECT_FALSE(fs::exists(socket));
  SingleInstance next(dir_);
  EXPECT_EQ(next.Start(), SingleInstance::Role::kFirst);
}

TEST_F(SingleInstanceTest, RequestsWhileHeldGiveOneRestoreOnRelease) {
  SingleInstance first(dir_);
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  int restored = 0, held = 0;
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });
  QObject::connect(&first, &SingleInstance::heldRequestArrived, [&] { ++held; });

  first.HoldRequests();
  for (int i = 0; i < 2; ++i) {
    SingleInstance second(dir_);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance());
    EXPECT_TRUE(WaitFor([&] { return held == i + 1; }));
  }
  EXPECT_EQ(restored, 0);
  EXPECT_TRUE(first.requestHeld());

  first.ReleaseRequests();
  EXPECT_EQ(restored, 1);
  EXPECT_FALSE(first.requestHeld());
  first.ReleaseRequests();  // nothing left to give
  EXPECT_EQ(restored, 1);

  // Once released, a request restores at once.
  SingleInstance later(dir_);
  ASSERT_EQ(later.Start(), SingleInstance::Role::kSecond);
  ASSERT_TRUE(later.NotifyRunningInstance());
  EXPECT_TRUE(WaitFor([&] { return restored == 2; }));
  EXPECT_EQ(held, 2);
}

TEST_F(SingleInstanceTest, OnlyTheExactMessageRestores) {
  SingleInstance first(dir_);
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  int restored = 0;
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });

  const QByteArray message(SingleInstance::kRestoreMessage.data());
  const QByteArray cases[] = {
      "",
      "tolvane:restore",  // cut short
      "TOLVANE:RESTORE\n",
      "tolvane:restore\n\n",  // anything after it
      "tolvane:restore\nrm -rf ~\n",
      QByteArray(1 << 20, 'x'),  // oversized: the connection is dropped, not read to the end
  };
  for (const QByteArray& bytes : cases) {
    SendRaw(bytes, first);
    QCoreApplication::processEvents();
    EXPECT_EQ(restored, 0) << bytes.left(40).toStdString();
  }

  // A connection that never sends anything is dropped after a while.
  {
    QLocalSocket idle;
    idle.connectToServer(QString::fromStdString(first.socketPath()));
    ASSERT_TRUE(idle.waitForConnected(1000));
    EXPECT_TRUE(WaitFor([&] { return idle.state() == QLocalSocket::UnconnectedState; }, 5000));
  }

  // The channel still works for a real second start.
  SendRaw(message, first);
  EXPECT_TRUE(WaitFor([&] { return restored == 1; }));
}

TEST_F(SingleInstanceTest, AnOpenMessageCarriesOneAbsolutePath) {
  SingleInstance first(dir_);
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  std::vector<std::string> opened;
  int restored = 0;
  QObject::connect(&first, &SingleInstance::openRequested,
                   [&](const std::string& path) { opened.push_back(path); });
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });

  // The longest path the system takes is still sent whole.
  const std::string longest = "/" + std::string(4094, 'm');
  for (const std::string& path : {std::string("/home/me/site a.TOL"), longest}) {
    opened.clear();
    SingleInstance second(dir_);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance(SingleInstance::OpenMessage(path)));
    EXPECT_TRUE(WaitFor([&] { return opened.size() == 1; })) << path.size();
    EXPECT_EQ(opened, std::vector<std::string>{path});
  }
  EXPECT_EQ(restored, 0);

  // Nothing else opens a file, whoever sends it.
  for (const std::string& path : {std::string(), std::string("site.TOL"), longest + "m",
                                  std::string("/a\nb.TOL"), std::string("/a\0b.TOL", 8)}) {
    EXPECT_EQ(SingleInstance::OpenMessage(path), "") << path.size();
  }
  const QByteArray prefix(SingleInstance::kOpenPrefix.data());
  const QByteArray raw[] = {
      prefix + "/site.TOL",   // no line end
      prefix + "site.TOL\n",  // relative: to whose directory?
      prefix + "\n",          // empty
      prefix + "/a\n/b\n",    // two lines
      prefix + "/a" + QByteArray(1, '\0') + "b\n",
      "tolvane:OPEN\n/site.TOL\n",
      prefix + "/" + QByteArray(4095, 'm') + "\n",  // longer than any path
  };
  opened.clear();
  for (const QByteArray& bytes : raw) {
    SendRaw(bytes, first);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(opened, std::vector<std::string>{});
  EXPECT_EQ(restored, 0);
}

TEST_F(SingleInstanceTest, TheActivationTokenFollowsTheRequestOnAConnectionOfItsOwn) {
  // What an older running copy receives: its own messages, byte for byte, and then one more
  // that it drops.
  {
    QLocalServer older;
    ASSERT_TRUE(older.listen(QString::fromStdString(dir_ + "/tolvane.socket")));
    SingleInstance second(dir_);
    const std::string open = SingleInstance::OpenMessage("/home/me/site.TOL");
    ASSERT_TRUE(second.NotifyRunningInstance(open, "kwin-7_TIME42"));
    std::vector<QByteArray> received;
    while (older.waitForNewConnection(200)) {
      QLocalSocket* socket = older.nextPendingConnection();
      socket->waitForReadyRead(100);
      received.push_back(socket->readAll());
      delete socket;
    }
    EXPECT_EQ(received, (std::vector<QByteArray>{QByteArray::fromStdString(open),
                                                 QByteArray("tolvane:activate\nkwin-7_TIME42\n")}));
  }

  SingleInstance first(dir_);
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  std::vector<std::string> events;
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { events.push_back("restore"); });
  QObject::connect(&first, &SingleInstance::openRequested,
                   [&](const std::string& path) { events.push_back("open " + path); });
  QObject::connect(&first, &SingleInstance::activationRequested,
                   [&](const std::string& token) { events.push_back("token " + token); });
  {
    SingleInstance second(dir_);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance(SingleInstance::kRestoreMessage, "x11-startup 1"));
    EXPECT_TRUE(WaitFor([&] { return events.size() == 2; }));
  }
  std::sort(events.begin(), events.end());  // two connections: either may be read first
  EXPECT_EQ(events, (std::vector<std::string>{"restore", "token x11-startup 1"}));

  // Held during a start-up message: the token comes after the model on release.
  events.clear();
  int held = 0;
  QObject::connect(&first, &SingleInstance::heldRequestArrived, [&] { ++held; });
  first.HoldRequests();
  {
    SingleInstance second(dir_);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance(SingleInstance::OpenMessage("/m.TOL"), "t1"));
    EXPECT_TRUE(WaitFor([&] { return held == 2; }));
  }
  EXPECT_TRUE(events.empty());
  first.ReleaseRequests();
  EXPECT_EQ(events, (std::vector<std::string>{"open /m.TOL", "token t1"}));

  // Without a token, or with one no desktop hands out, the request goes alone.
  const std::string longest(SingleInstance::kMaxActivationTokenBytes, 't');
  EXPECT_EQ(SingleInstance::ActivationMessage(longest), "tolvane:activate\n" + longest + "\n");
  for (const std::string& token :
       {std::string(), longest + "t", std::string("a\nb"), std::string("tab\t"),
        std::string("\x7f"), std::string("caf\xc3\xa9"), std::string("a\0b", 3)}) {
    EXPECT_EQ(SingleInstance::ActivationMessage(token), "") << token;
  }
  events.clear();
  const QByteArray prefix(SingleInstance::kActivatePrefix.data());
  for (const QByteArray& bytes : {prefix + "\n", prefix + "a\nb\n", prefix + "t",
                                  prefix + QByteArray(257, 't') + "\n", prefix + "\x01\n"}) {
    SendRaw(bytes, first);
    QCoreApplication::processEvents();
  }
  EXPECT_TRUE(events.empty());
}

// A model opened from the shell whose error message the user leaves open: the connection that
// brought the request is long past its timeout when the message closes.
TEST_F(SingleInstanceTest, AMessageLeftOpenOutlastsTheConnectionThatAskedForIt) {
  SingleInstance first(dir_);
  constexpr int kTimeoutMs = 40;
  first.setConnectionTimeout(kTimeoutMs);
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  // What watches the sockets: the listening one alone, once every connection is gone.
  auto watched = [&first] { return first.findChildren<QSocketNotifier*>().size(); };
  ASSERT_EQ(watched(), 1);
  QtPrompts prompts;
  std::vector<std::string> opened;
  std::vector<bool> upPastTheTimeout;
  QObject::connect(&first, &SingleInstance::openRequested, [&](const std::string& path) {
    opened.push_back(path);
    QElapsedTimer shown;
    shown.start();
    // The user looks at the box for ten times the timeout, then closes it.
    QTimer::singleShot(10 * kTimeoutMs, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      upPastTheTimeout.push_back(box != nullptr && box->isVisible());
      if (box != nullptr) box->button(QMessageBox::Ok)->click();
    });
    prompts.Message(nullptr, QStringLiteral("Tolvane for Windows"),
                    QStringLiteral("Cannot open ") + QString::fromStdString(path),
                    MessageIcon::None);
    EXPECT_GE(shown.elapsed(), 10 * kTimeoutMs);
  });

  for (const char* model : {"/nothere.TOL", "/again.TOL"}) {
    SingleInstance second(dir_);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance(SingleInstance::OpenMessage(model)));
    ASSERT_TRUE(WaitFor([&] {
      return upPastTheTimeout.size() == opened.size() && !opened.empty() && opened.back() == model;
    })) << model;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(watched(), 1) << "a connection was kept";
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"/nothere.TOL", "/again.TOL"}));
  EXPECT_EQ(upPastTheTimeout, (std::vector<bool>{true, true}));
}

TEST_F(SingleInstanceTest, HeldRequestsOpenTheLatestModelOnRelease) {
  SingleInstance first(dir_);
  ASSERT_EQ(first.Start(), SingleInstance::Role::kFirst);
  std::vector<std::string> opened;
  int restored = 0;
  QObject::connect(&first, &SingleInstance::openRequested,
                   [&](const std::string& path) { opened.push_back(path); });
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });
  auto send = [&](std::string_view message) {
    SingleInstance second(dir_);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kSecond);
    ASSERT_TRUE(second.NotifyRunningInstance(message));
  };

  first.HoldRequests();
  send(SingleInstance::OpenMessage("/a.TOL"));
  ASSERT_TRUE(WaitFor([&] { return first.requestHeld(); }));
  send(SingleInstance::OpenMessage("/b.TOL"));
  send(SingleInstance::kRestoreMessage);  // a plain start later does not drop the model
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 300) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(opened, std::vector<std::string>{});
  EXPECT_EQ(restored, 0);

  first.ReleaseRequests();
  EXPECT_EQ(opened, std::vector<std::string>{"/b.TOL"});
  EXPECT_EQ(restored, 0) << "opening brings the window back itself";

  // Held and released again, a plain restore is a restore only.
  first.HoldRequests();
  send(SingleInstance::kRestoreMessage);
  ASSERT_TRUE(WaitFor([&] { return first.requestHeld(); }));
  first.ReleaseRequests();
  EXPECT_EQ(restored, 1);
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(SingleInstanceTest, LeftoversOfAKilledCopyDoNotStopTheNextStart) {
  // What a SIGKILL leaves: the lock file (its lock went with the process) and a socket
  // file nobody listens on.
  const std::string lock = dir_ + "/tolvane.lock";
  const std::string socket = dir_ + "/tolvane.socket";
  std::ofstream{lock};  // NOLINT(bugprone-unused-raii): made and closed, an empty file
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::is_socket(socket));

  SingleInstance next(dir_);
  ASSERT_EQ(next.Start(), SingleInstance::Role::kFirst);
  EXPECT_EQ(next.problem(), "");
  EXPECT_EQ(ModeOf(lock), 0600);  // left by somebody with a looser umask
  int restored = 0;
  QObject::connect(&next, &SingleInstance::restoreRequested, [&] { ++restored; });
  SingleInstance later(dir_);
  ASSERT_EQ(later.Start(), SingleInstance::Role::kSecond);
  EXPECT_TRUE(later.NotifyRunningInstance());
  EXPECT_TRUE(WaitFor([&] { return restored == 1; }));
}

TEST_F(SingleInstanceTest, NotifyingNobodyGivesUpInBoundedTime) {
  SingleInstance lonely(dir_);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(lonely.NotifyRunningInstance());
  EXPECT_LT(clock.elapsed(), 10000);
}

TEST_F(SingleInstanceTest, RuntimeDirectoryIsUsedOnlyWhenPrivate) {
  std::string problem;
  const uid_t me = ::geteuid();
  EXPECT_EQ(PrivateRuntimeDirectory(dir_.c_str(), "/nonexistent", me, &problem), dir_);

  // Unusable XDG_RUNTIME_DIR values fall back to a directory of our own under the base.
  const std::string base = dir_ + "/tmp";
  fs::create_directory(base);
  const std::string open = dir_ + "/open";
  fs::create_directory(open);
  ::chmod(open.c_str(), 0755);
  const std::string fallback = base + "/tolvane-" + std::to_string(me);
  for (const char* xdg :
       {static_cast<const char*>(nullptr), "", "relative/dir", open.c_str(), "/nonexistent"}) {
    fs::remove_all(fallback);
    EXPECT_EQ(PrivateRuntimeDirectory(xdg, base, me, &problem), fallback) << (xdg ? xdg : "null");
    EXPECT_EQ(ModeOf(fallback), 0700);
  }
  // The existing fallback is used again.
  EXPECT_EQ(PrivateRuntimeDirectory(nullptr, base, me, &problem), fallback);
}

TEST_F(SingleInstanceTest, AFallbackDirectoryPlantedByOthersIsRefused) {
  const uid_t me = ::geteuid();
  const std::string fallback = dir_ + "/tolvane-" + std::to_string(me);
  const std::string elsewhere = dir_ + "/elsewhere";
  fs::create_directory(elsewhere);  // private, ours: only the link to it is wrong

  struct Case {
    const char* what;
    void (*plant)(const std::string& fallback, const std::string& elsewhere);
  };
  const Case cases[] = {
      {"open to others",
       [](const std::string& f, const std::string&) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0777);
       }},
      {"group may enter",
       [](const std::string& f, const std::string&) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0710);
       }},
      {"a link",
       [](const std::string& f, const std::string& e) { fs::create_directory_symlink(e, f); }},
      {"a file", [](const std::string& f, const std::string&) { std::ofstream(f).put('x'); }},
  };
  for (const Case& c : cases) {
    fs::remove_all(fallback);
    c.plant(fallback, elsewhere);
    std::string problem;
    EXPECT_EQ(PrivateRuntimeDirectory(nullptr, dir_, me, &problem), "") << c.what;
    EXPECT_NE(problem, "") << c.what;
  }

  // Somebody else's directory, however private.
  fs::remove_all(fallback);
  const std::string theirs = dir_ + "/tolvane-" + std::to_string(me + 1);
  fs::create_directory(theirs);
  ::chmod(theirs.c_str(), 0700);
  std::string problem;
  EXPECT_EQ(PrivateRuntimeDirectory(nullptr, dir_, me + 1, &problem), "");
  EXPECT_NE(problem.find("another user"), std::string::npos) << problem;
}

// The folder lock: a second copy in the same folder, whatever its runtime directory.
class FolderLockTest : public SingleInstanceTest {
 protected:
  void SetUp() override { fs::create_directory(folder_); }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) names.push_back(e.path().filename());
    return names;
  }

  // The folder's channel name, from a copy that held the folder for a moment.
  std::string ChannelName() {
    SingleInstance probe("");
    EXPECT_EQ(probe.LockFolder(folder_), SingleInstance::FolderRole::kOurs);
    return probe.folderChannelName();
  }

  std::string folder_ = dir_ + "/work";
};

TEST_F(FolderLockTest, ASecondCopyInTheFolderHandsOverAcrossRuntimeDirectories) {
  const std::string runtimeA = dir_ + "/runtime-a";
  const std::string runtimeB = dir_ + "/runtime-b";
  fs::create_directory(runtimeA);
  fs::create_directory(runtimeB);
  // The first copy with a runtime directory of its own, or with none at all (somebody
  // planted the fallback): the folder lock holds either way.
  for (const std::string& firstRuntime : {runtimeA, std::string()}) {
    SCOPED_TRACE(firstRuntime.empty() ? "no runtime directory" : "own runtime directory");
    test_support::Put(folder_ + "/tolvane.ini", "111");
    auto owner = std::make_unique<SingleInstance>(firstRuntime);
    SingleInstance& first = *owner;
    first.Start();
    ASSERT_EQ(first.LockFolder(folder_), SingleInstance::FolderRole::kOurs);
    EXPECT_EQ(first.folderProblem(), "");
    EXPECT_EQ(Entries(), std::vector<std::string>{"tolvane.ini"}) << "a file added to the folder";
    int restored = 0;
    QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });

    // The settings file replaced as a save does it: a new file renamed over the old.
    test_support::Put(folder_ + "/new.tmp", "222");
    fs::rename(folder_ + "/new.tmp", folder_ + "/tolvane.ini");

    SingleInstance second(runtimeB);
    ASSERT_EQ(second.Start(), SingleInstance::Role::kFirst);  // a runtime directory of its own
    ASSERT_EQ(second.LockFolder(folder_), SingleInstance::FolderRole::kInUse);
    EXPECT_EQ(second.NotifyFolderHolder(), SingleInstance::Handover::kDelivered);
    EXPECT_TRUE(WaitFor([&] { return restored == 1; }));

    // Another folder is free, and the folder is free again once the first copy ends.
    SingleInstance elsewhere("");
    EXPECT_EQ(elsewhere.LockFolder(dir_), SingleInstance::FolderRole::kOurs);
    owner.reset();
    SingleInstance next("");
    EXPECT_EQ(next.LockFolder(folder_), SingleInstance::FolderRole::kOurs);
  }
}

TEST_F(FolderLockTest, AHolderThatCannotBeReachedStillKeepsTheFolder) {
  // Any program's lock on the folder counts, though nobody listens for the folder.
  {
    UniqueFd holder(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
    SingleInstance second("");
    ASSERT_EQ(second.LockFolder(folder_), SingleInstance::FolderRole::kInUse);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(second.NotifyFolderHolder(), SingleInstance::Handover::kUnreachable);
    EXPECT_LT(clock.elapsed(), 10000);
  }

  // A copy whose channel name is taken still holds the folder, and says why it cannot be
  // reached.
  QLocalServer squatter;
  squatter.setSocketOptions(QLocalServer::AbstractNamespaceOption);
  ASSERT_TRUE(squatter.listen(QString::fromStdString(ChannelName())));
  SingleInstance first("");
  ASSERT_EQ(first.LockFolder(folder_), SingleInstance::FolderRole::kOurs);
  EXPECT_NE(first.folderProblem(), "");
  SingleInstance second("");
  EXPECT_EQ(second.LockFolder(folder_), SingleInstance::FolderRole::kInUse);
}

TEST_F(FolderLockTest, WhatCannotBeLockedIsToldAndNotHeld) {
  test_support::Put(dir_ + "/plain", "x");
  for (const std::string& folder : {dir_ + "/absent", dir_ + "/plain"}) {
    SingleInstance copy("");
    EXPECT_EQ(copy.LockFolder(folder), SingleInstance::FolderRole::kUnlocked) << folder;
    EXPECT_NE(copy.folderProblem(), "") << folder;
    EXPECT_EQ(copy.NotifyFolderHolder(), SingleInstance::Handover::kUnreachable) << folder;
  }
}

// A child as another user that either holds the folder and listens on its channel, or sends
// the restore message to it. It reports the number of bytes it received on report.
pid_t StartStranger(const std::string& folder, const std::string& channel, bool listen, int ready,
                    int report) {
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path + 1, channel.data(), channel.size());  // abstract: leading NUL
  const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + channel.size());

  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (listen && ::flock(directory, LOCK_EX | LOCK_NB) != 0) ::_exit(2);
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  long received = 0;
  if (listen) {
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(s, 4) != 0) {
      ::_exit(4);
    }
    if (::write(ready, "r", 1) != 1) ::_exit(5);
    pollfd wait{s, POLLIN, 0};
    if (::poll(&wait, 1, 10000) == 1) {
      const int c = ::accept(s, nullptr, nullptr);
      char buffer[256];
      pollfd in{c, POLLIN, 0};
      ssize_t n = 0;
      while (::poll(&in, 1, 5000) == 1 && (n = ::read(c, buffer, sizeof buffer)) > 0) received += n;
    }
  } else {
    const std::string_view message = SingleInstance::kRestoreMessage;
    if (::connect(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::write(s, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
      ::_exit(6);
    }
  }
  ::close(s);
  if (::write(report, &received, sizeof received) != sizeof received) ::_exit(7);
  ::_exit(0);
}

TEST_F(FolderLockTest, NothingPassesBetweenUsersOnTheFolderChannel) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  const std::string channel = ChannelName();
  int pipes[2];
  ASSERT_EQ(::pipe(pipes), 0);
  UniqueFd readEnd(pipes[0]), writeEnd(pipes[1]);
  long received = -1;
  int status = 0;

  // Another user's program holds the folder and listens: it is told nothing.
  {
    const pid_t child = StartStranger(folder_, channel, true, writeEnd.get(), writeEnd.get());
    char ready = 0;
    ASSERT_EQ(::read(readEnd.get(), &ready, 1), 1) << "the stranger did not start listening";
    SingleInstance second("");
    ASSERT_EQ(second.LockFolder(folder_), SingleInstance::FolderRole::kInUse);
    EXPECT_EQ(second.NotifyFolderHolder(), SingleInstance::Handover::kOtherUser);
    ASSERT_EQ(::read(readEnd.get(), &received, sizeof received),
              static_cast<ssize_t>(sizeof received));
    EXPECT_EQ(received, 0);
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  // Our copy holds the folder: another user's restore message is not taken, ours is.
  SingleInstance first("");
  ASSERT_EQ(first.LockFolder(folder_), SingleInstance::FolderRole::kOurs);
  int restored = 0;
  QObject::connect(&first, &SingleInstance::restoreRequested, [&] { ++restored; });
  const pid_t child = StartStranger(folder_, channel, false, writeEnd.get(), writeEnd.get());
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  SingleInstance second("");
  ASSERT_EQ(second.LockFolder(folder_), SingleInstance::FolderRole::kInUse);
  EXPECT_EQ(second.NotifyFolderHolder(), SingleInstance::Handover::kDelivered);
  EXPECT_TRUE(WaitFor([&] { return restored >= 1; }));
  // The stranger's connection came first; had it counted, it would have by now.
  WaitFor([] { return false; }, 200);
  EXPECT_EQ(restored, 1);
}

}  // namespace
}  // namespace tolvane
