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
  auto dropToNobody = [] {
    if (::geteuid() != 0) return;
    const passwd* nobody = ::getpwnam("nobody");
    uid_t uid = nobody ? nobody->pw_uid : 65534;
    gid_t gid = nobody ? nobody->pw_gid : 65534;
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(254);
  };
  int code = InChild(dropToNobody, [&] { ReplaceFileAtomically(path, "new"); });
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
