// Runs the built tolvane-pattern as a process in a temporary working directory.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "files/pattern_file.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Put;
using test_support::Slurp;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The tool runs in its own temporary folder, where a bare fixture name would not be found, so the
// fixture directory goes in front.
std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/pattern_import/" + name;
}

using Result = test_support::ToolResult;

// Each test gets a new folder in which the tool runs. A test places a pattern file there, calls
// Run, and then checks the status, both outputs and the file's bytes. The loaders from
// files/pattern_file.hpp read back what was appended.
class PatternTool : public ::testing::Test {
 protected:
  // Output and errors are caught beside the folder, so the folder holds only what the tool wrote.
  // inChild runs in the child just before the tool starts (a limit).
  Result Run(std::vector<std::string> args, std::function<void()> inChild = {}) {
    const fs::path beside = temp_.path().parent_path();
    // The capture files take the temporary folder's own name, so they can be told apart from those
    // of another test's folder.
    const std::string name = temp_.path().filename().string();
    return test_support::RunTool(TOLVANE_PATTERN_TOOL, std::move(args), dir_,
                                 {.input = std::nullopt,
                                  .inChild = std::move(inChild),
                                  .outFile = beside / (name + ".o"),
                                  .errFile = beside / (name + ".e")});
  }

  // The shipped pattern file as the working directory's tolvane.ANT.
  std::string UseShippedPatterns() {
    // copy_file reports an error if the target exists, so call this once in a test. The bytes
    // returned are the reference for the later "unchanged" checks.
    fs::copy_file(std::string(TOLVANE_SOURCE_DIR) + "/data/tolvane.ANT", dir_ / "tolvane.ANT");
    return Slurp(dir_ / "tolvane.ANT");
  }

  // Uses EXPECT because an ASSERT can only be used in a function that returns void; a failed load
  // is recorded and the test goes on. The name must be given in the bytes stored in the file, not
  // in UTF-8.
  PatternTable Load(const std::string& file, const std::string& name) {
    PatternTable t;
    EXPECT_TRUE(LoadPatternForType((dir_ / file).string(), name, t)) << name;
    return t;
  }

  // Has to be declared before dir_, which is initialised from it.
  test_support::TempDir temp_{"tolvane_pattern_"};
  fs::path dir_ = temp_.path();
};

TEST_F(PatternTool, AppendsTheMsiTypeToTheWorkingDirectoriesFile) {
  const std::string before = UseShippedPatterns();
  const auto typesBefore = LoadAntennaTypes((dir_ / "tolvane.ANT").string());

  Result r = Run({"--both", Fixture("tilt10.msi")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Types are numbered from 1 in file order, so an appended one gets the old count plus 1.
  const std::string position = std::to_string(typesBefore.size() + 1);
  EXPECT_EQ(r.out, "Appended \"Tilted beam 10\" as type " + position + " to tolvane.ANT\n");
  EXPECT_THAT(r.err, HasSubstr("MSI pattern \"Tilted beam 10\", frequency 100.0 MHz, gain 6.5 "
                               "dBd; 36 VERTICAL points used, the HORIZONTAL block (azimuth "
                               "pattern, 4 points) not used"));

  const std::string after = Slurp(dir_ / "tolvane.ANT");
  // The old content must be an exact prefix of the new: appending may not rewrite, reorder or
  // convert what was there.
  ASSERT_EQ(after.substr(0, before.size()), before);
  auto types = LoadAntennaTypes((dir_ / "tolvane.ANT").string());
  ASSERT_EQ(types.back(), "Tilted beam 10");
  // With the new name taken off, the list must equal the earlier one, so no existing type has
  // changed its number.
  types.pop_back();
  EXPECT_EQ(types, typesBefore);
  const PatternTable t = Load("tolvane.ANT", "Tilted beam 10");
  // The 19 values run from 0 to 90 degrees in steps of 5. The beam tilted by 10 degrees therefore
  // has its peak of 1 at index 2.
  const PatternValues expected{0.5,  0.75, 1,    0.75, 0.5,  0.35, 0.2,  0.15, 0.1, 0.075,
                               0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
  EXPECT_EQ(t.Horizontal, expected);
  EXPECT_EQ(t.Vertical, expected);

  // The same again is refused: the name is taken.
  r = Run({"--both", Fixture("tilt10.msi")});
  // Status 1 means that the arguments were understood but the work could not be done; wrong
  // arguments give 2.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("already has a type named \"Tilted beam 10\""));
  EXPECT_THAT(r.err, HasSubstr("Nothing was written."));
  EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), after);
}

TEST_F(PatternTool, TwoFilesANameAndAnotherTarget) {
  // A file with one type of its own, so the appended one must become type 2.
  Put(dir_ / "site.ANT",
      "[Old]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
      "Vertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
  Result r =
      Run({"--horizontal", Fixture("steps1_db.txt"), "--vertical=" + Fixture("isotropic.msi"),
           "--db", "--name", "Paar \xC3\xA4", "--to", "site.ANT"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The name is printed in UTF-8 as it was typed, although the file holds it as the single byte
  // E4.
  EXPECT_EQ(r.out, "Appended \"Paar \xC3\xA4\" as type 2 to site.ANT\n");
  // The name is stored in the file's own character set.
  EXPECT_EQ(LoadAntennaTypes((dir_ / "site.ANT").string()),
            (std::vector<std::string>{"Old", "Paar \xE4"}));
  const PatternTable t = Load("site.ANT", "Paar \xE4");
  // Fields are stored with four decimals, and decibels are turned into field with a divisor of 20:
  // 10^(-0.5/20) = 0.9441, and 10^(-9/20) = 0.3548.
  EXPECT_EQ(t.Horizontal[1], 0.9441);
  EXPECT_EQ(t.Horizontal[18], 0.3548);
  PatternValues ones;
  ones.fill(1);
  // --db was given for this run, yet the isotropic MSI pattern still comes out as a field of 1
  // throughout.
  EXPECT_EQ(t.Vertical, ones);

  // A table's type is named after its file without the extension.
  r = Run({"--both", Fixture("coarse.csv"), "--to", "site.ANT"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(LoadAntennaTypes((dir_ / "site.ANT").string()).back(), "coarse");
}

TEST_F(PatternTool, DryRunPrintsTheSectionAndWritesNothing) {
  const std::string before = UseShippedPatterns();
  // The count before the run, needed for the number that the dry run announces.
  const std::size_t types = LoadAntennaTypes((dir_ / "tolvane.ANT").string()).size();
  Result r = Run({"--dry-run", "--both", Fixture("coarse.csv"), "--name", "Coarse"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), before);
  EXPECT_THAT(r.out, HasSubstr("\n[Coarse]\nHorizontal Data = 1.0000, 0.9000, 0.8000, 0.7000, "
                               "0.6000, 0.5000, 0.4000, 0.3500, 0.3000, 0.2500, 0.2000, 0.1500, "
                               "0.1000, 0.0833, 0.0667, 0.0500, 0.0333, 0.0167, 0.0000\n"
                               "Vertical Data = 1.0000, 0.9000,"));
  // The section is printed with bare line feeds, even though pattern files may hold CR LF.
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  // The announcement goes to standard error, so standard output carries only the section text.
  EXPECT_THAT(r.err, ::testing::EndsWith("tolvane-pattern: dry run: \"Coarse\" would be type " +
                                         std::to_string(types + 1) + " of tolvane.ANT\n"));
}

TEST_F(PatternTool, NormaliseScalesAFieldAboveOne) {
  UseShippedPatterns();
  // The largest field is 1.25, so scaling divides by it: the factor is 1 / 1.25 = 0.8, and the 0.5
  // at 90 degrees becomes 0.4.
  Put(dir_ / "loud.csv", "angle,field\n0,1.25\n90,0.5\n");
  Result r = Run({"--both", "loud.csv"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("loud.csv: line 2: relative field 1.25 at 0 degrees is above 1"));

  r = Run({"--both", "loud.csv", "--normalise", "--name", "Loud"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("fields scaled by 0.8"));
  const PatternTable t = Load("tolvane.ANT", "Loud");
  EXPECT_EQ(t.Horizontal[0], 1);
  EXPECT_EQ(t.Horizontal[18], 0.4);
}

// One refused call: its arguments, the status expected, and a part of the message that must appear
// on standard error.
struct Failing {
  std::vector<std::string> args;
  int exitCode;
  const char* message;
};

TEST_F(PatternTool, BadArgumentsAndInputsSayWhatIsWrongAndWriteNothing) {
  const std::string before = UseShippedPatterns();
  // The fault is in the fourth line counting the header. It is split at a semicolon, and the text
  // quoted in the message is what follows it.
  Put(dir_ / "bad.csv", "angle,field\n0,1\n90,0.5\n45;zero\n");
  // Every field 0 as the pattern file would hold it: a type that radiates nothing.
  Put(dir_ / "zero.csv", "angle,field\n0,0\n90,0\n");
  // The other two points are far weaker: 200 dB is 1e-10 and 90 dB is about 0.00003, so both round
  // to zero. The point at 90 degrees alone decides whether the table is empty, and 0.1 dB
  // separates this file from the next.
  Put(dir_ / "deaf.csv", "angle,loss\n0,200\n45,90\n90,86.1\n");  // 0.00005 rounds to 0.0000
  Put(dir_ / "faint.csv", "angle,loss\n0,200\n45,90\n90,86\n");   // 0.00005012 to 0.0001
  // A name with an escape sequence: shown, never sent to the terminal.
  std::string msi = Slurp(Fixture("isotropic.msi"));
  // Replaces the first line up to its CR and leaves the line ending in place, so the rest of the
  // MSI file still reads as before.
  msi.replace(0, msi.find('\r'), "NAME Bad\x1b[2Jname");
  Put(dir_ / "escape.msi", msi);
  fs::create_directory(dir_ / "folder");
  // Opening a fifo that has no other end can block, so the tool has to recognise it by its kind
  // and not by trying to open it.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  const std::string tilt = Fixture("tilt10.msi");
  // Status 2 goes with wrong arguments and 1 with input or target files that cannot be used.
  // Messages use the long name of an option even if the short one was typed, as for a lone -b.
  const Failing cases[] = {
      {{"--frobnicate"}, 2, "unknown option --frobnicate"},
      {{"-x"}, 2, "unknown option -x"},
      {{"-b"}, 2, "option --both needs a value"},
      {{"-b", tilt, "--n", "x"}, 2, "option --n is ambiguous: --name, --normalise, --normalize"},
      {{"-b", tilt, "-b", tilt}, 2, "option --both is given twice"},
      {{"-b", tilt, "-t", ""}, 2, "option --to has an empty value"},
      {{"-b", tilt, "--", "--db"}, 2, "unexpected argument \"--db\""},
      {{"--both", tilt, "--dry-run=yes"}, 2, "option --dry-run takes no value"},
      {{"--both"}, 2, "option --both needs a value"},
      {{"--both", tilt, "--to="}, 2, "option --to has an empty value"},
      {{"--both", tilt, "--both", tilt}, 2, "option --both is given twice"},
      {{"--both", tilt, "--vertical", tilt}, 2, "--both cannot be combined"},
      {{"--horizontal", tilt}, 2, "--horizontal needs --vertical"},
      {{"--vertical", tilt}, 2, "--vertical needs --horizontal"},
      {{}, 2, "no pattern given"},
      {{tilt}, 2, "unexpected argument"},
      {{"--both", tilt, "--name", "a]b"}, 2, "--name \"a]b\": a type name cannot contain \"]\""},
      {{"--both", tilt, "--name", "\xE2\x82\xAC\xE2\x98\x83"}, 2, "characters a pattern file"},
      {{"--both", "bad.csv"}, 1, "bad.csv: line 4: relative field \"zero\" is not a number"},
      {{"--both", "escape.msi"}, 1, "MSI pattern \"Bad\\x1b[2Jname\""},
      {{"--both", "missing.msi"}, 1, "missing.msi: "},
      {{"--both", tilt, "--to", "none.ANT"}, 1, "none.ANT: "},
      {{"--both", tilt, "--to", "folder"}, 1, "folder: is a folder, not a pattern file"},
      {{"--both", tilt, "--to", "fifo"}, 1, "fifo: is a device or a fifo, not a pattern file"},
      {{"--both", tilt, "--to", "/dev/full"}, 1, "/dev/full: is a device or a fifo"},
      {{"--both", "zero.csv"}, 1, "zero.csv: every field of both tables is 0"},
      {{"--both", "zero.csv", "--dry-run"}, 1, "zero.csv: every field of both tables is 0"},
      {{"--both", "deaf.csv", "--db"}, 1, "deaf.csv: every field of both tables is 0"},
      {{"--horizontal", "zero.csv", "--vertical", tilt},
       1,
       "zero.csv: every field of the horizontal table is 0"},
      {{"--horizontal", tilt, "--vertical", "deaf.csv", "--db"},
       1,
       "deaf.csv: every field of the vertical table is 0"},
  };
  for (const auto& c : cases) {
    Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_THAT(r.err, StartsWith("tolvane-pattern: ")) << c.message;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    // The escape character must not reach standard error as a raw byte; the name is shown with
    // \x1b spelled out as text.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    // Checked after each case, so a refusal that still touched the file is reported against the
    // case that caused it.
    EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), before) << c.message;
  }
  // A missing target is an error and is not created.
  EXPECT_FALSE(fs::exists(dir_ / "none.ANT"));

  // The faintest field the file can hold is a pattern all the same.
  const Result r = Run({"--both", "faint.csv", "--db", "--dry-run"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The first value rounds to zero, and the last, 10^(-86/20) = 0.0000501, rounds up to 0.0001.
  // That one nonzero value is enough for the table to be accepted.
  EXPECT_THAT(r.out, HasSubstr("Horizontal Data = 0.0000, "));
  EXPECT_THAT(r.out, HasSubstr(", 0.0001\n"));
}

// A measured pattern is an input: appended to itself it would be read as one file and left
// as another. Refused by any path that leads to it, dry run or not, before anything is written.
TEST_F(PatternTool, ThePatternFileMayNotBeOneOfTheInputs) {
  // Copied into the folder, because the test needs a link to it and several paths that lead to it.
  fs::copy_file(Fixture("tilt10.msi"), dir_ / "tilt10.msi");
  fs::create_directory(dir_ / "sub");
  fs::create_symlink("tilt10.msi", dir_ / "link.msi");
  const std::string before = Slurp(dir_ / "tilt10.msi");
  const std::string coarse = Fixture("coarse.csv");
  // The paths differ as text: a symbolic link, a detour through sub/.. and an absolute path.
  // Comparing the names as typed would miss these, so the check has to find out whether they are
  // the same file.
  const std::vector<std::string> cases[] = {
      {"--both", "tilt10.msi", "--to", "tilt10.msi"},
      {"--both", "tilt10.msi", "--to", "tilt10.msi", "--dry-run"},
      {"--both", "tilt10.msi", "--to", "link.msi"},
      {"--both", "link.msi", "--to", "sub/../tilt10.msi"},
      {"--horizontal", coarse, "--vertical", "tilt10.msi", "--to", (dir_ / "tilt10.msi").string()},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.back());
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_THAT(r.err, HasSubstr("is the measured pattern being imported"));
    EXPECT_THAT(r.err, HasSubstr("Nothing was written."));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Slurp(dir_ / "tilt10.msi"), before);
  }
  // The listing also shows that no temporary file was left behind by the refused runs.
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"link.msi", "sub", "tilt10.msi"}));
}

// A pattern file that cannot be written says why in the system's words, and stays as it was.
TEST_F(PatternTool, AFailedWriteGivesTheSystemsReason) {
  const std::string before = UseShippedPatterns();
  const Result r = Run({"--both", Fixture("tilt10.msi")}, [] {
    // Going over the file size limit raises SIGXFSZ, which by default ends the process. Ignored,
    // it lets the write fail with "File too large", so the tool can report the reason itself.
    std::signal(SIGXFSZ, SIG_IGN);
    // Set in the child only, so the test program can still write files of its own.
    const rlimit rl{1024, 1024};  // well below the file's size
    ::setrlimit(RLIMIT_FSIZE, &rl);
  });
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_THAT(r.err, HasSubstr("tolvane-pattern: tolvane.ANT: cannot be written: File too large; "
                               "the file is unchanged\nNothing was written.\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), before);
  // Nothing may remain beside the pattern file, such as a half-written copy.
  EXPECT_EQ(temp_.Entries(), std::vector<std::string>{"tolvane.ANT"});
}

// Short options, bundles, "=" forms, abbreviations and "--" all give the long form's result.
TEST_F(PatternTool, TheOptionsTakeTheirShellForms) {
  UseShippedPatterns();
  Put(dir_ / "loud.csv", "angle,loss\n0,0\n45,3\n90,6\n");
  // The run that the others are measured against. It is a dry run, so the same name can be used
  // again and again without being refused as taken.
  const Result longForm =
      Run({"--both", "loud.csv", "--db", "--normalise", "--name", "Loud", "--dry-run"});
  ASSERT_EQ(longForm.exitCode, 0) << longForm.err;
  ASSERT_THAT(longForm.out, HasSubstr("[Loud]\n"));
  // In a bundle, the first option that takes a value takes the rest of the word, so -dNbloud.csv
  // is -d -N -b loud.csv. An abbreviation needs enough letters to be unique: --na will do, while
  // --n is refused as ambiguous in the test of bad arguments.
  const std::vector<std::string> same[] = {
      {"-b", "loud.csv", "-d", "-N", "-n", "Loud", "--dry-run"},
      {"-dNbloud.csv", "-nLoud", "--dry"},
      {"--both=loud.csv", "--db", "--normalize", "--na=Loud", "--dry-run"},
      {"-H", "loud.csv", "-v", "loud.csv", "-dN", "--name", "Loud", "--dry-run"},
      {"--dry-run", "-dN", "-n", "Loud", "-b", "loud.csv", "--"},
  };
  for (const auto& args : same) {
    SCOPED_TRACE(args.front() + " " + args[1]);
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, longForm.out);
  }
  // -t names the file to append to.
  fs::copy_file(dir_ / "tolvane.ANT", dir_ / "site.ANT");
  // Here the bundle ends in -n, so its value is the next argument. This run is not a dry run and
  // really appends.
  const Result r = Run({"-t", "site.ANT", "-b", "loud.csv", "-dNn", "Loud"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("to site.ANT\n"));
  EXPECT_EQ(LoadAntennaTypes((dir_ / "site.ANT").string()).back(), "Loud");
}

// Every way the tool ends: its status, and standard output that cannot take the text.
TEST_F(PatternTool, ExitStatusOfEachEnd) {
  UseShippedPatterns();
  // Writing to /dev/full fails with "No space left on device". The replacement is made in the
  // child, so the test's own output is left alone.
  const auto fullOutput = [] { ::dup2(::open("/dev/full", O_WRONLY), 1); };
  // With descriptor 1 closed, a write fails with "Bad file descriptor".
  const auto closedOutput = [] { ::close(1); };
  const auto brokenPipe = [] {
    int fds[2];
    // _exit leaves the child at once, without running exit handlers copied from the test program.
    // 125 is a status that no case expects, so a failure of the setup shows up as such.
    if (::pipe(fds) != 0) ::_exit(125);
    ::close(fds[0]);
    ::dup2(fds[1], 1);
    // With the read end closed, a write would raise SIGPIPE and end the process without a word.
    // Ignoring the signal turns that into the "Broken pipe" error that the tool has to report.
    std::signal(SIGPIPE, SIG_IGN);
  };
  const std::string hint = "Try 'tolvane-pattern --help' for more information.\n";
  const struct {
    std::vector<std::string> args;
    std::function<void()> inChild;
    int exitCode;
    std::string err;  // all of standard error, or its start when it ends with "..."
  } cases[] = {
      {{"--version"}, {}, 0, ""},
      {{"-h"}, {}, 0, ""},
      {{"--both", Fixture("coarse.csv"), "--dry-run"}, {}, 0, "tolvane-pattern: ..."},
      {{"--both", "missing.csv"},
       {},
       1,
       "tolvane-pattern: missing.csv: No such file or directory\nNothing was written.\n"},
      {{"--bogus"}, {}, 2, "tolvane-pattern: unknown option --bogus\n" + hint},
      {{"--help"}, fullOutput, 1, "tolvane-pattern: write error: No space left on device\n"},
      {{"-V"}, fullOutput, 1, "tolvane-pattern: write error: No space left on device\n"},
      {{"--both", Fixture("coarse.csv"), "--dry-run"},
       fullOutput,
       1,
       "...tolvane-pattern: write error: No space left on device\n"},
      {{"--version"}, closedOutput, 1, "tolvane-pattern: write error: Bad file descriptor\n"},
      {{"--version"}, brokenPipe, 1, "tolvane-pattern: write error: Broken pipe\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.front() + (c.inChild ? " (output refused)" : ""));
    const Result r = Run(c.args, c.inChild);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Leading dots mean that only the end is compared, needed where a dry run writes its notes
    // before the write error. Trailing dots mean that only the start is compared.
    if (c.err.starts_with("...")) {
      EXPECT_THAT(r.err, ::testing::EndsWith(c.err.substr(3)));
    } else if (c.err.ends_with("...")) {
      EXPECT_THAT(r.err, StartsWith(c.err.substr(0, c.err.size() - 3)));
    } else {
      // Without dots the whole text must match, so an empty string demands that standard error
      // stays silent.
      EXPECT_EQ(r.err, c.err);
    }
  }
}

TEST_F(PatternTool, HelpAndVersion) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_THAT(r.out, StartsWith("Usage: tolvane-pattern --both FILE [OPTION]...\n"
                                "   or: tolvane-pattern --horizontal FILE --vertical FILE "
                                "[OPTION]...\n"));
  EXPECT_THAT(r.out, HasSubstr("  -N, --normalise "));
  r = Run({"--version"});
  EXPECT_EQ(r.exitCode, 0);
  // The version is a string literal set by the build and joined to its neighbours by the compiler,
  // so the test follows a version change.
  EXPECT_EQ(r.out, "tolvane-pattern " TOLVANE_VERSION "\n");
}

}  // namespace
}  // namespace tolvane
