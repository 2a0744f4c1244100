#include "files/save_as_file.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/file_refusals.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Put;
using test_support::Slurp;
using test_support::TempDir;

ModelValues SampleModel() {
  ModelValues m;
  m.distance = "4";
  m.horizontalErp = "100";
  m.verticalErp = "50";
  m.antennaHeight = "10";
  m.antennaType = 0;
  m.antennaName = "Type A";
  m.numberOfElements = "1";
  m.elementSpacing = "1";
  m.onePerMeter = true;
  m.numberOfSamplePoints = 4;
  return m;
}

TEST(SaveAsFile, ModelLinesHeaderAndCurveByteForByte) {
  TempDir dir;
  const std::string chosen = dir.File("site.TOL");
  const std::string curve = dir.File("TOLVANE.OUT");
  Put(chosen, std::string(5000, '#'));  // replaced without a question
  // The last line has no line end; a lone CR and an LF end the others.
  Put(curve, " 0  104.4 \r\n 1  102.8 \n 2  98.1 \r-3 -1.5E-07 ");

  const SaveAsOutcome result = Saved(chosen, SampleModel(), curve, "TOLVANE");
  EXPECT_FALSE(result.modelFailure.has_value());
  EXPECT_FALSE(result.error.has_value());
  EXPECT_EQ(Slurp(chosen),
            "Distance (meters)  = 4\r\n"
            "Horizontal ERP (W) = 100\r\n"
            "Vertical ERP (W)   = 50\r\n"
            "Antenna Height (m) = 10\r\n"
            "Antenna Type       = 1     'Type A\r\n"
            "Number of Elements = 1\r\n"
            "Element Spacing    = 1\r\n"
            "Y-axis (Linear)    = -1\r\n"
            "X-axis Setup       = -1, 4\r\n"
            "\r\n"
            "X (meters)    Y (\xB5W/cm\xB2)\r\n"
            "\r\n"
            " 0  104.4 \r\n"
            " 1  102.8 \r\n"
            " 2  98.1 \r\n"
            "-3 -1.5E-07 \r\n");
}

TEST(SaveAsFile, MissingCurveFileLeavesTheModelLines) {
  TempDir dir;
  const std::string chosen = dir.File("site.TOL");
  const SaveAsOutcome result = Saved(chosen, SampleModel(), dir.File("TOLVANE.OUT"), "TOLVANE");
  EXPECT_FALSE(result.modelFailure.has_value());
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(SaveAsErrorText(*result.error),
            "Save As Error\rOpening: TOLVANE.Out\r53\rFile not found");
  EXPECT_EQ(Slurp(chosen), ModelFileText(SampleModel()));
}

TEST(SaveAsFile, FailuresOpeningTheChosenFile) {
  TempDir dir;
  const std::string curve = dir.File("TOLVANE.OUT");
  Put(curve, " 0  1 \r\n");

  // No such folder: the model write fails first, then the append under the chosen path.
  const std::string nowhere = dir.File("absent/site.TOL");
  SaveAsOutcome result = Saved(nowhere, SampleModel(), curve, "TOLVANE");
  ASSERT_TRUE(result.modelFailure.has_value());
  EXPECT_EQ(result.modelFailure->kind(), FailureKind::PathNotFound);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->step(), "Opening: " + nowhere);
  EXPECT_FALSE(fs::exists(nowhere));

  // Held by another program: both writes refuse and the old file stays whole.
  const std::string held = dir.File("held.TOL");
  Put(held, "old");
  int holder = ::open(held.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  result = Saved(held, SampleModel(), curve, "TOLVANE");
  ::close(holder);
  ASSERT_TRUE(result.modelFailure.has_value());
  EXPECT_EQ(result.modelFailure->kind(), FailureKind::FileInUse);
  ASSERT_TRUE(result.error.has_value());
  EXPECT_EQ(result.error->step(), "Opening: " + held);
  EXPECT_EQ(result.error->kind(), FailureKind::FileInUse);
  EXPECT_EQ(Slurp(held), "old");
}

// The curve is copied a piece at a time; the file must come out as the whole text would,
// also where a line end falls across two pieces.
TEST(SaveAsFile, CopiesTheCurveInPiecesAsTheWholeTextWould) {
  const std::size_t piece = 64 * 1024;
  const std::string filler(piece - 1, '7');
  const struct {
    const char* name;
    std::string curve;
  } cases[] = {
      {"empty", ""},
      {"one line without an end", " 0  1 "},
      {"empty lines", "\r\n\n\r\r\n"},
      {"CR LF across two pieces", filler + "\r\n 1  2 \r\n"},
      {"lone CR at the end of a piece", filler + "\r 1  2 \r\n"},
      {"LF starting a piece", filler + "8\n 1  2 "},
      {"three pieces of short lines",
       [] {
         std::string s;
         while (s.size() < 3 * 64 * 1024) s += " 12.5  0.000123 \r\n";
         return s;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    Put(dir.File("TOLVANE.OUT"), c.curve);
    const SaveAsOutcome result =
        Saved(dir.File("site.TOL"), SampleModel(), dir.File("TOLVANE.OUT"), "TOLVANE");
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(Slurp(dir.File("site.TOL")), ModelFileText(SampleModel()) + SaveAsTailText(c.curve));
  }
}

// Runs body in a forked child after setUp; its exit code is body's, -1 when it died.
int InChild(const std::function<void()>& setUp, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    setUp();
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A Save As that fails part way keeps the old file byte for byte: past a file size limit in
// the model lines or in the curve, also where the file is written in place.
TEST(SaveAsFile, AFailedSaveAsKeepsTheOldFileByteForByte) {
  struct Case {
    const char* name;
    rlim_t limit;
    bool inPlace;  // the folder is not the user's to write in
    bool modelFailure;
    const char* step;
  };
  const Case cases[] = {
      {"model lines past the limit", 100, false, true, "Opening: "},
      {"curve past the limit", 8192, false, false, "Opening: TOLVANE.Out"},
      {"curve past the limit, in place", 8192, true, false, "Opening: TOLVANE.Out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.inPlace && ::geteuid() != 0) continue;  // needs root to hand the file to nobody
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const fs::path folder = dir.path() / "f";
    fs::create_directory(folder);
    const std::string chosen = (folder / "site.TOL").string();
    const std::string old = ModelFileText(SampleModel()) + std::string(3000, '#');
    Put(chosen, old);
    const std::string curve = dir.File("TOLVANE.OUT");
    std::string lines;
    while (lines.size() < 100000) lines += " 12.5  0.000123 \r\n";
    Put(curve, lines);
    const passwd* nobody = ::getpwnam("nobody");
    const uid_t uid = nobody ? nobody->pw_uid : 65534;
    const gid_t gid = nobody ? nobody->pw_gid : 65534;
    if (c.inPlace) {
      ASSERT_EQ(::chown(chosen.c_str(), uid, gid), 0);
      ::chmod(folder.c_str(), 0755);
    }
    struct stat before {};
    ::stat(chosen.c_str(), &before);
    const int code = InChild(
        [&] {
          if (c.inPlace &&
              (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) {
            ::_exit(254);
          }
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit rl{c.limit, c.limit};
          ::setrlimit(RLIMIT_FSIZE, &rl);
        },
        [&] {
          const SaveAsOutcome r = Saved(chosen, SampleModel(), curve, "TOLVANE");
          int wrong = 0;
          if (r.modelFailure.has_value() != c.modelFailure) wrong |= 1;
          if (!r.error || r.error->kind() != FailureKind::DiskFull) wrong |= 2;
          const std::string step = c.modelFailure ? c.step + chosen : c.step;
          if (r.error && r.error->step() != step) wrong |= 4;
          return wrong;
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(Slurp(chosen), old);
    struct stat after {};
    ::stat(chosen.c_str(), &after);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  }
}

// Save As onto the curve file it copies, or onto a link to it, is refused before anything
// is written, in one message that names the chosen file.
TEST(SaveAsFile, OntoTheCurveFileIsRefusedAndKeepsTheCurve) {
  TempDir dir;
  const std::string curve = dir.File("TOLVANE.OUT");
  Put(curve, " 0  1 \r\n");
  fs::create_symlink("TOLVANE.OUT", dir.path() / "link.TOL");
  for (const std::string& chosen : {curve, dir.File("link.TOL")}) {
    SCOPED_TRACE(chosen);
    const SaveAsOutcome result = Saved(chosen, SampleModel(), curve, "TOLVANE");
    EXPECT_FALSE(result.modelFailure.has_value());
    ASSERT_TRUE(result.error.has_value());
    EXPECT_EQ(SaveAsErrorText(*result.error),
              "Save As Error\rOpening: " + chosen + "\r412\rFile is one of the files being read");
    EXPECT_EQ(Slurp(curve), " 0  1 \r\n");
  }
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"TOLVANE.OUT", "link.TOL"}));
}

TEST(SaveAsFile, CancelledDialogMessage) {
  EXPECT_EQ(SaveAsErrorText(CancelledSaveAsError()), "Save As Error\r\r32755\rCancel was selected");
}

}  // namespace
}  // namespace tolvane
