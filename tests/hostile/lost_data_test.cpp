// Nothing the user saved is lost: a writer killed at any moment, or one whose every write
// fails, leaves the settings file and the saved models whole, and no temporary behind.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/failure.hpp"
#include "files/model_file.hpp"
#include "files/save_as_file.hpp"
#include "tests/hostile/hostile_support.hpp"
#include "tests/support/file_refusals.hpp"

namespace tolvane {
namespace {

using namespace hostile;
using Names = std::vector<std::string>;

ModelValues Model(const std::string& distance) {
  ModelValues m;
  m.distance = distance;
  m.horizontalErp = "1000";
  m.verticalErp = "500";
  m.antennaHeight = "30";
  m.antennaType = 1;
  m.antennaName = "Half";
  m.numberOfElements = "4";
  m.elementSpacing = "0.9";
  return m;
}

// Large enough that writing and syncing one version takes a while, so that kills land in
// the middle of writes, not only between them.
ModelValues BigModel(char digit) { return Model(std::string(4u << 20, digit)); }

TEST(LostData, WriterKilledAtARandomMomentLeavesEveryFileWhole) {
  TempDir dir;
  const std::string settings = dir.File("TOLVANE.ini");
  const std::string saved = dir.File("site.TOL");
  WriteModelFile(settings, Model("150"));
  WriteModelFile(saved, Model("75"));
  const std::set<std::string> versions = {ModelFileText(Model("150")), ModelFileText(Model("75")),
                                          ModelFileText(BigModel('1')),
                                          ModelFileText(BigModel('2'))};

  // How long one write takes here, to spread the kills over it.
  const auto start = std::chrono::steady_clock::now();
  WriteModelFile(dir.File("probe.ini"), BigModel('1'));
  const auto oneWrite = std::chrono::steady_clock::now() - start;
  std::filesystem::remove(dir.File("probe.ini"));
  const long spreadUs = std::max<long>(
      2000, 3 * std::chrono::duration_cast<std::chrono::microseconds>(oneWrite).count());

  std::mt19937 random(20251222);
  int killedWithLeftover = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The settings file at exit, and the model lines of a Save As, over and over.
      for (int i = 0;; ++i) {
        try {
          WriteModelFile(i % 2 ? saved : settings, BigModel(i % 4 < 2 ? '1' : '2'));
        } catch (...) {
          ::_exit(1);
        }
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(random() % spreadUs));
    ::kill(pid, SIGKILL);
    const int status = WaitFor(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer failed on its own";

    EXPECT_EQ(versions.count(Slurp(settings)), 1u) << "settings file not whole";
    EXPECT_EQ(versions.count(Slurp(saved)), 1u) << "saved model not whole";
    if (dir.Entries().size() > 2) ++killedWithLeftover;
  }
  // Most kills hit a write in progress; its temporary is what the next write removes.
  EXPECT_GT(killedWithLeftover, 0);

  WriteModelFile(settings, Model("150"));
  WriteModelFile(saved, Model("75"));
  EXPECT_EQ(dir.Entries(), (Names{"TOLVANE.ini", "site.TOL"}));
  EXPECT_EQ(Slurp(settings), ModelFileText(Model("150")));
}

// Runs body in a child under set-up; the child's exit code is body's.
int InChild(const std::function<void()>& setUp, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    setUp();
    int code = 255;
    try {
      code = body();
    } catch (...) {
    }
    ::_exit(code);
  }
  const int status = WaitFor(pid);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void NoFileMayGrow() {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit none{0, 0};
  ::setrlimit(RLIMIT_FSIZE, &none);
}

TEST(LostData, EveryWriteFailingKeepsThePreviousFiles) {
  TempDir dir;
  const std::string settings = dir.File("TOLVANE.ini");
  const std::string saved = dir.File("site.TOL");
  const std::string curve = dir.File("TOLVANE.OUT");
  WriteModelFile(settings, Model("150"));
  ASSERT_FALSE(Saved(saved, Model("75"), (Put(curve, " 0  1 \r\n 1  2 \r\n"), curve), "TOLVANE")
                   .error.has_value());
  const std::string settingsBefore = Slurp(settings);
  const std::string savedBefore = Slurp(saved);
  const std::string curveBefore = Slurp(curve);

  // Each check is one bit of the exit code, so a failure names what went wrong.
  const int code = InChild(NoFileMayGrow, [&] {
    int wrong = 0;
    try {
      WriteModelFile(settings, Model("200"));
      wrong |= 1;
    } catch (const Failure& f) {
      if (f.kind() != FailureKind::DiskFull) wrong |= 1;
      if (DiskErrorText(settings, f) !=
          settings +
              " Disk Error!\r\nDisk full\r\nThe file is not being shared Correctly for "
              "this program.") {
        wrong |= 2;
      }
    }
    const SaveAsOutcome r = Saved(saved, Model("200"), curve, "TOLVANE");
    if (!r.modelFailure || r.modelFailure->kind() != FailureKind::DiskFull) wrong |= 4;
    if (!r.error || r.error->kind() != FailureKind::DiskFull) wrong |= 8;
    const SaveAsOutcome fresh = Saved(dir.File("new.TOL"), Model("200"), curve, "TOLVANE");
    if (!fresh.modelFailure || !fresh.error) wrong |= 16;
    return wrong;
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Slurp(settings), settingsBefore);
  EXPECT_EQ(Slurp(saved), savedBefore);
  EXPECT_EQ(Slurp(curve), curveBefore);
  EXPECT_EQ(dir.Entries(), (Names{"TOLVANE.OUT", "TOLVANE.ini", "site.TOL"}));
}

// A saved model the user may write, in a folder where no new file can be made: the file is
// written in place, and stays the user's file with its inode.
TEST(LostData, SaveAsInAFolderTheUserMayNotWriteInWritesTheFileInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the file to another user";
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;

  TempDir dir;
  const std::string saved = dir.File("site.TOL");
  const std::string curve = dir.File("TOLVANE.OUT");
  Put(curve, " 0  1 \r\n");
  WriteModelFile(saved, Model("75"));
  ASSERT_EQ(::chown(saved.c_str(), uid, gid), 0);
  ::chmod(dir.path().c_str(), 0755);
  struct stat before {};
  ::stat(saved.c_str(), &before);

  const int code = InChild(
      [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
          ::_exit(254);
        }
      },
      [&] {
        const SaveAsOutcome r = Saved(saved, Model("200"), curve, "TOLVANE");
        return (r.modelFailure ? 1 : 0) | (r.error ? 2 : 0);
      });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Slurp(saved), ModelFileText(Model("200")) + SaveAsTailText(" 0  1 \r\n"));
  struct stat after {};
  ::stat(saved.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, uid);
  EXPECT_EQ(dir.Entries(), (Names{"TOLVANE.OUT", "site.TOL"}));
}

// A file the user made read-only is not replaced behind its back, by the settings file at
// exit or by Save As: both report it as the writer's failure.
TEST(LostData, WriteProtectedFilesAreNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand the files to another user";
  const passwd* nobody = ::getpwnam("nobody");
  const uid_t uid = nobody ? nobody->pw_uid : 65534;
  const gid_t gid = nobody ? nobody->pw_gid : 65534;

  TempDir dir;
  const std::string settings = dir.File("TOLVANE.ini");
  const std::string saved = dir.File("site.TOL");
  const std::string curve = dir.File("TOLVANE.OUT");
  WriteModelFile(settings, Model("150"));
  WriteModelFile(saved, Model("75"));
  Put(curve, " 0  1 \r\n");
  for (const std::string& path : {dir.path().string(), settings, saved, curve}) {
    ASSERT_EQ(::chown(path.c_str(), uid, gid), 0);
  }
  ::chmod(settings.c_str(), 0444);
  ::chmod(saved.c_str(), 0444);

  const int code = InChild(
      [&] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) {
          ::_exit(254);
        }
      },
      [&] {
        int wrong = 0;
        try {
          WriteModelFile(settings, Model("200"));
          wrong |= 1;
        } catch (const Failure& f) {
          if (f.kind() != FailureKind::PermissionDenied) wrong |= 2;
        }
        const SaveAsOutcome r = Saved(saved, Model("200"), curve, "TOLVANE");
        if (!r.modelFailure || r.modelFailure->kind() != FailureKind::PermissionDenied) wrong |= 4;
        if (!r.error || r.error->step() != "Opening: " + saved) wrong |= 8;
        return wrong;
      });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Slurp(settings), ModelFileText(Model("150")));
  EXPECT_EQ(Slurp(saved), ModelFileText(Model("75")));
  EXPECT_EQ(dir.Entries(), (Names{"TOLVANE.OUT", "TOLVANE.ini", "site.TOL"}));
}

}  // namespace
}  // namespace tolvane
