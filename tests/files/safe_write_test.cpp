#include "files/safe_write.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/failure.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Put;
using test_support::Slurp;
using test_support::TempDir;

// Runs body in a forked child; returns its exit code (the failure number it caught, 0 when
// nothing failed), or -1 when it died.
int InChild(const std::function<void()>& setUp, const std::function<void()>& body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    setUp();
    int code = 0;
    try {
      body();
    } catch (const Failure& f) {
      code = f.number() & 0xFF;
    } catch (...) {
      code = 255;
    }
    ::_exit(code);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For a child that must not have root's power over permission bits.
void DropToNobody() {
  if (::geteuid() != 0) return;
  const passwd* nobody = ::getpwnam("nobody");
  uid_t uid = nobody ? nobody->pw_uid : 65534;
  gid_t gid = nobody ? nobody->pw_gid : 65534;
  if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(254);
}

FailureKind KindOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const Failure& f) {
    return f.kind();
  }
  ADD_FAILURE() << "no failure";
  return FailureKind::ArgumentOutOfRange;
}

TEST(ReplaceFileAtomically, ReplacesKeepingModeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  Put(path, std::string(1000, 'x'));
  ::chmod(path.c_str(), 0640);
  ReplaceFileAtomically(path, "new\r\n");
  EXPECT_EQ(Slurp(path), "new\r\n");
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.TOL"});

  const std::string fresh = dir.File("fresh.ini");
  ReplaceFileAtomically(fresh, "");
  EXPECT_TRUE(fs::is_regular_file(fresh));
  EXPECT_EQ(fs::file_size(fresh), 0u);
}

TEST(ReplaceFileAtomically, FollowsASymbolicLink) {
  TempDir dir;
  Put(dir.File("real.ini"), "old");
  fs::create_symlink("real.ini", dir.path() / "link.ini");
  ReplaceFileAtomically(dir.File("link.ini"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(Slurp(dir.File("real.ini")), "new");
}

TEST(ReplaceFileAtomically, LockHeldElsewhereIsFileInUse) {
  TempDir dir;
  const std::string path = dir.File("tolvane.ini");
  Put(path, "previous");
  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(path, "new"); }), FailureKind::FileInUse);
  EXPECT_EQ(KindOf([&] { LockedAppendFile append(path); }), FailureKind::FileInUse);
  ::close(holder);
  EXPECT_EQ(Slurp(path), "previous");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"tolvane.ini"});
}

TEST(ReplaceFileAtomically, PathThroughARegularFileFails) {
  TempDir dir;
  Put(dir.File("plain"), "x");
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.File("plain/model.TOL"), "new"); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.File("absent/model.TOL"), "new"); }),
            FailureKind::PathNotFound);
  EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(dir.path().string(), "new"); }),
            FailureKind::BadFileName);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"plain"});
}

TEST(ReplaceFileAtomically, ReadOnlyDirectoryKeepsThePreviousFile) {
  // Root ignores permission bits, so the write runs as nobody when the test runs as root.
  TempDir dir;
  const fs::path sub = dir.path() / "ro";
  fs::create_directory(sub);
  const std::string path = (sub / "model.TOL").string();
  Put(path, "previous");
  ::chmod(path.c_str(), 0666);
  ::chmod(sub.c_str(), 0555);
  ::chmod(dir.path().c_str(), 0755);
  int code = InChild(DropToNobody, [&] { ReplaceFileAtomically(path, "new"); });
  EXPECT_EQ(code, FailureNumber(FailureKind::PermissionDenied));
  EXPECT_EQ(Slurp(path), "previous");
  EXPECT_EQ(fs::directory_iterator(sub)->path().filename(), "model.TOL");
}

TEST(ReplaceFileAtomically, FileSizeLimitKeepsThePreviousFile) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  Put(path, "previous contents");
  auto limit = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit rl{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &rl);
  };
  int code = InChild(limit, [&] { ReplaceFileAtomically(path, std::string(100000, 'y')); });
  EXPECT_EQ(code, FailureNumber(FailureKind::DiskFull));
  EXPECT_EQ(Slurp(path), "previous contents");
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"model.TOL"});

  // A new file that cannot be written completely is not left behind empty.
  const std::string fresh = dir.File("fresh.TOL");
  code = InChild(limit, [&] { ReplaceFileAtomically(fresh, std::string(100000, 'y')); });
  EXPECT_EQ(code, FailureNumber(FailureKind::DiskFull));
  EXPECT_FALSE(fs::exists(fresh));
}

// A temporary's name with its random tag shown as "#".
std::string Tagless(std::string name) {
  const std::size_t tag = name.find(".tmp");
  if (tag == std::string::npos) return name;
  const std::size_t digits = tag + 4;
  name.replace(digits, name.find_first_not_of("0123456789", digits) - digits, "#");
  return name;
}

// What fd is open on: a folder's name and "/", or a file's name and its size then, so that the
// log shows what was on disk when each call came.
std::string Described(int fd) {
  char link[PATH_MAX] = {};
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), link, sizeof link);
  const std::string name = Tagless(fs::path(std::string(link, n > 0 ? n : 0)).filename());
  struct stat st {};
  ::fstat(fd, &st);
  return S_ISDIR(st.st_mode) ? name + "/" : name + " " + std::to_string(st.st_size);
}

// Records the sync calls in order and passes them on, or fails the rename with renameError.
class RecordingSyncCalls : public SyncCalls {
 public:
  int Fsync(int fd) override {
    log.push_back("fsync " + Described(fd));
    return SyncCalls::Fsync(fd);
  }
  int Rename(const char* from, const char* to) override {
    log.push_back("rename " + Tagless(fs::path(from).filename()) + " -> " +
                  fs::path(to).filename().string());
    if (renameError != 0) {
      errno = renameError;
      return -1;
    }
    return SyncCalls::Rename(from, to);
  }
  std::vector<std::string> log;
  int renameError = 0;
};

TEST(ReplaceFileAtomically, SyncsTheWholeFileThenRenamesThenSyncsTheFolder) {
  TempDir dir;
  const std::string path = dir.File("model.TOL");
  Put(path, "previous");
  RecordingSyncCalls calls;
  {
    const ScopedSyncCalls scoped(calls);
    ReplaceFileAtomically(path, "new\r\n");
  }
  const std::string folder = dir.path().filename().string() + "/";
  EXPECT_EQ(calls.log,
            (std::vector<std::string>{"fsync .model.TOL.tmp# 5",
                                      "rename .model.TOL.tmp# -> model.TOL", "fsync " + folder}));
  EXPECT_EQ(Slurp(path), "new\r\n");

  calls.log.clear();
  {
    const ScopedSyncCalls scoped(calls);
    LockedAppendFile out(path);
    out.Append("tail\r\n");
    out.Close();
  }
  EXPECT_EQ(calls.log, std::vector<std::string>{"fsync model.TOL 11"});
}

TEST(ReplaceFileAtomically, AFailedRenameIsAFailureThatKeepsTheOldFile) {
  struct Case {
    const char* name;
    bool exists;
  } cases[] = {{"existing file", true}, {"new file", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("model.TOL");
    if (c.exists) Put(path, "previous");
    RecordingSyncCalls calls;
    calls.renameError = EIO;
    const ScopedSyncCalls scoped(calls);
    EXPECT_EQ(KindOf([&] { ReplaceFileAtomically(path, "new"); }), FailureKind::DeviceIoError);
    ASSERT_FALSE(calls.log.empty());
    EXPECT_EQ(calls.log.back(), "rename .model.TOL.tmp# -> model.TOL");  // the folder is not synced
    EXPECT_EQ(dir.Entries(),
              c.exists ? std::vector<std::string>{"model.TOL"} : std::vector<std::string>{});
    if (c.exists) {
      EXPECT_EQ(Slurp(path), "previous");
    }
  }
}

// Every check passes (the file is world-writable, the folder open to all), yet a sticky folder
// lets only the file's owner replace it: the rename itself is refused with EPERM.
TEST(ReplaceFileAtomically, RenameRefusedInAStickyFolderKeepsTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a file owned by another user";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const fs::path sticky = dir.path() / "shared";
  fs::create_directory(sticky);
  ::chmod(sticky.c_str(), 01777);
  const std::string path = (sticky / "model.TOL").string();
  Put(path, "previous");
  ::chmod(path.c_str(), 0666);
  const int code = InChild(DropToNobody, [&] { ReplaceFileAtomically(path, "new"); });
  EXPECT_EQ(code, FailureNumber(FailureKind::PermissionDenied));
  EXPECT_EQ(Slurp(path), "previous");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(sticky)) names.push_back(e.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"model.TOL"});
}

TEST(LockedAppendFile, AppendsToAnExistingFileOnly) {
  TempDir dir;
  const std::string path = dir.File("saved.TOL");
  Put(path, "head\r\n");
  {
    LockedAppendFile out(path);
    out.Append("tail\r\n");
    out.Close();
  }
  EXPECT_EQ(Slurp(path), "head\r\ntail\r\n");
  EXPECT_EQ(KindOf([&] { LockedAppendFile out(dir.File("absent.TOL")); }),
            FailureKind::FileNotFound);
  EXPECT_FALSE(fs::exists(dir.File("absent.TOL")));
}

TEST(ReadFileLocked, ReadsWholeFileAndRefusesWhileLocked) {
  TempDir dir;
  const std::string path = dir.File("TOLVANE.OUT");
  const std::string big(200000, 'z');
  Put(path, big);
  EXPECT_EQ(ReadFileLocked(path), big);
  int holder = ::open(path.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(KindOf([&] { ReadFileLocked(path); }), FailureKind::FileInUse);
  ::close(holder);
  EXPECT_EQ(KindOf([&] { ReadFileLocked(dir.File("missing.OUT")); }), FailureKind::FileNotFound);
}

}  // namespace
}  // namespace tolvane
