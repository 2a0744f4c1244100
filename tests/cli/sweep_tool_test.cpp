// Runs the built tolvane-sweep as a process in a temporary working directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "calc/parallel_sweep.hpp"
#include "cli/stations.hpp"
#include "cli/sweep_output.hpp"
#include "common/text_lines.hpp"
#include "files/safe_write.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

using test_support::Slurp;

std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/model/" + name;
}

using Result = test_support::ToolResult;

class SweepTool : public ::testing::Test {
 protected:
  // inChild runs in the child just before the tool starts (a limit, a signal's disposition).
  Result Run(std::vector<std::string> args, const std::function<void()>& inChild = {}) {
    return test_support::RunTool(TOLVANE_SWEEP_TOOL, std::move(args), dir_, {.inChild = inChild});
  }

  void UseDefaultPatterns() { fs::copy_file(Fixture("unity.ANT"), dir_ / "tolvane.ANT"); }

  // The example model with its type line's number replaced, written as name.
  std::string ExampleWithType(const std::string& name, const std::string& type) {
    std::string text = Slurp(Fixture("sweep_example.tol"));
    const std::size_t at = text.find("= 1     'Unity");
    text.replace(at + 2, 1, type);
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return name;
  }

  test_support::TempDir temp_{"tolvane_cli_"};
  fs::path dir_ = temp_.path();
};

const char kExampleMaximum[] =
    "The Max Power Density was found to be 104.405642668283 \xC2\xB5W/cm\xC2\xB2 at 0 meters.\n"
    "Note: Graph resolution is 100 points.\n";

TEST_F(SweepTool, WritesTheCurveInEachFormat) {
  UseDefaultPatterns();
  Result r = Run({Fixture("sweep_example.tol")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(r.out.rfind(" 0  104.405642668283 \r\n 1  102.799402011848 \r\n", 0), 0u);
  EXPECT_EQ(lines.back().substr(0, 6), " 100  ");
  EXPECT_EQ(r.err, kExampleMaximum);
  const std::string curve = r.out;

  r = Run({"--csv", Fixture("sweep_example.tol")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out.rfind(
                "distance_m,power_density_uW_per_cm2\n0,104.405642668283\n1,102.799402011848\n", 0),
            0u);
  EXPECT_EQ(SplitLines(r.out).size(), 102u);

  // --out replaces the file and prints nothing on standard output.
  std::ofstream(dir_ / "curve.OUT") << "old contents that are longer than nothing";
  r = Run({Fixture("sweep_example.tol"), "--out", "curve.OUT", "--patterns=tolvane.ANT"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Slurp(dir_ / "curve.OUT"), curve);
  EXPECT_EQ(r.err, kExampleMaximum);
}

// A long curve is computed on several threads; its bytes and the maximum are the same on any
// number of them, in both formats, to standard output and with --out.
TEST_F(SweepTool, TheSameCurveOnOneTwoAndEightThreads) {
  UseDefaultPatterns();
  const std::string model = Fixture("sweep_example.tol");
  for (const bool csv : {false, true}) {
    SCOPED_TRACE(csv);
    std::vector<std::string> base = {model, "--points", "32767"};
    if (csv) base.push_back("--csv");
    const Result one = Run([&] {
      auto args = base;
      args.insert(args.end(), {"--threads", "1"});
      return args;
    }());
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(SplitLines(one.out).size(), csv ? 32769u : 32768u);
    // With --out the lines are written while they are computed, on one thread too.
    for (const char* threads : {"1", "2", "8"}) {
      auto args = base;
      args.insert(args.end(), {"--threads", threads, "--out", "curve.OUT"});
      const Result r = Run(args);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      EXPECT_TRUE(Slurp(dir_ / "curve.OUT") == one.out) << threads;
      EXPECT_EQ(r.err, one.err) << threads;
    }
    // Every core, the default.
    const Result all = Run(base);
    EXPECT_TRUE(all.out == one.out);
  }
}

// The site reader is compiled in: the shared toml++ would be one more library to load at
// every start of the tool.
TEST(SweepToolBinary, NeedsNoSharedTomlLibrary) {
  const std::string command = std::string("readelf -d ") + TOLVANE_SWEEP_TOOL;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string needed;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) needed.append(buf, n);
  ASSERT_EQ(::pclose(pipe), 0);
  EXPECT_NE(needed.find("(NEEDED)"), std::string::npos) << needed;
  EXPECT_EQ(needed.find("libtomlplusplus"), std::string::npos) << needed;
}

TEST_F(SweepTool, CountFollowsTheWindowsRulesAndPointsOverridesIt) {
  // One per metre with a distance of 4 stores the count 4, which the reader replaces by 500,
  // exactly as the window does.
  Result r = Run({Fixture("sweep_one_per_metre.tol"), "--patterns", Fixture("unity.ANT")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out).size(), 501u);
  EXPECT_NE(r.err.find("Note: Graph resolution is 500 points."), std::string::npos);

  r = Run(
      {Fixture("sweep_one_per_metre.tol"), "--patterns", Fixture("unity.ANT"), "--points", "4"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(lines[i].substr(0, 4), " " + std::to_string(i) + "  ");
  EXPECT_NE(r.err.find("Note: Graph resolution is 4 points."), std::string::npos);
}

TEST_F(SweepTool, FailuresExitWithTheirMessage) {
  struct Case {
    std::vector<std::string> args;
    bool defaultPatterns;
    std::string message;  // expected part of standard error
  };
  const std::string model = Fixture("sweep_example.tol");
  const Case cases[] = {
      {{model, "--patterns", "tolvane.ANT"},
       false,
       "tolvane-sweep: tolvane.ANT: cannot read the pattern file: No such file or directory\n"},
      {{"missing.TOL"}, true, "tolvane-sweep: missing.TOL: No such file or directory\n"},
      {{Fixture("type_past_end_of_list.tol")},
       true,
       "type_past_end_of_list.tol: type position 4 is not in the pattern file tolvane.ANT, "
       "which has 2 types\n"},
      {{Fixture("sweep_height_two.tol")},
       true,
       "sweep_height_two.tol: An error occured with the entry of antenna height above the "
       "ground.  Acceptable values for antenna radiation center height above ground level must "
       "be greater than two meters.\n"},
      {{Fixture("sweep_no_elements.tol"), "--out", "kept.OUT"},
       true,
       "sweep_no_elements.tol: the sweep failed: Division by zero\n"},
      {{Fixture("sweep_no_elements.tol")}, true, "the sweep failed: Division by zero\n"},
      {{model, "--out", "no/such/dir/x.OUT"},
       true,
       "tolvane-sweep: no/such/dir/x.OUT: cannot write (--out): No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    fs::remove(dir_ / "tolvane.ANT");
    if (c.defaultPatterns) UseDefaultPatterns();
    std::ofstream(dir_ / "kept.OUT") << "previous";
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(SplitLines(r.err).size(), 1u) << r.err;  // one line a failure
    EXPECT_EQ(Slurp(dir_ / "kept.OUT"), "previous");
  }
  // The tool never writes a settings file.
  EXPECT_FALSE(fs::exists(dir_ / "tolvane.ini"));
}

// A curve with no point above 0 has no maximum to place: said so, not "at  meters".
TEST_F(SweepTool, ACurveWithNoPointAboveZeroSaysItHasNoMaximum) {
  UseDefaultPatterns();
  std::ofstream(dir_ / "zero.ANT", std::ios::binary)
      << "[Zero]\r\nHorizontal Data = 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
         "Vertical Data = 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n";
  const std::vector<std::string> station = {"--type",           "1",  "--distance", "100",
                                            "--antenna-height", "10", "--elements", "1",
                                            "--points",         "50"};
  const struct {
    const char* what;
    std::vector<std::string> args;
  } cases[] = {
      {"no power", {"--herp", "0", "--verp", "0"}},
      {"negative power", {"--herp", "-100", "--verp", "-100"}},
      {"a pattern of zeros", {"--herp", "100000", "--verp", "100000", "--patterns", "zero.ANT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = station;
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(SplitLines(r.out).size(), 51u);
    EXPECT_NE(r.err.find("No point of the curve is above 0 \xC2\xB5W/cm\xC2\xB2: there is no "
                         "maximum to place.\nNote: Graph resolution is 50 points.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("meters"), std::string::npos) << r.err;
  }
}

TEST_F(SweepTool, Arguments) {
  Result r = Run({});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.err,
            "tolvane-sweep: no MODEL given (a model file, - for standard input, --site, "
            "--stations or the stored values)\n"
            "Try 'tolvane-sweep --help' for more information.\n");
  EXPECT_EQ(Run({"a.TOL", "b.TOL", "--out", "c.OUT"}).exitCode, 2);  // one --out, two curves
  EXPECT_EQ(Run({"a.TOL", "--verbose"}).exitCode, 2);
  EXPECT_EQ(Run({"a.TOL", "--out"}).exitCode, 2);
  // --points takes 1 to 32767; any other count is a bad argument, never cut or wrapped.
  UseDefaultPatterns();
  const struct {
    const char* points;
    int exitCode;
    std::size_t lines;
  } counts[] = {{"0", 2, 0},     {"1", 0, 2},  {"32767", 0, 32768}, {"32768", 2, 0},
                {"65537", 2, 0}, {"-1", 2, 0}, {"1e3", 2, 0},       {"", 2, 0}};
  for (const auto& c : counts) {
    r = Run({Fixture("sweep_example.tol"), "--points", c.points});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.points << ": " << r.err;
    EXPECT_EQ(SplitLines(r.out).size(), c.lines) << c.points;
    if (c.exitCode == 2) {
      EXPECT_EQ(r.err.rfind("tolvane-sweep: --points takes a number from 1 to 32767", 0), 0u)
          << r.err;
    }
  }
  // --threads takes 1 to 1024.
  for (const char* threads : {"0", "1025", "-1", "2x", ""}) {
    r = Run({Fixture("sweep_example.tol"), "--threads", threads});
    EXPECT_EQ(r.exitCode, 2) << threads;
    EXPECT_EQ(r.out, "") << threads;
  }
  r = Run({"--help"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.rfind("Usage: tolvane-sweep MODEL", 0), 0u);
  EXPECT_EQ(r.err, "");
}

TEST_F(SweepTool, AModelWithoutAPatternToSweepIsAFailure) {
  // Every value would be 0 and the maximum "at  meters": nothing a user could rely on.
  std::ofstream(dir_ / "noVertical.ANT", std::ios::binary)
      << "[Unity]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n";
  const struct {
    std::string model;
    std::string patterns;
    std::string message;  // expected part of standard error
  } cases[] = {
      {ExampleWithType("none.TOL", "0"), Fixture("unity.ANT"),
       "no antenna type is selected: type position 0 in none.TOL; the pattern file " +
           Fixture("unity.ANT") + " has 2 types\n"},
      {ExampleWithType("past.TOL", "3"), Fixture("unity.ANT"),
       "past.TOL: type position 3 is not in the pattern file " + Fixture("unity.ANT") +
           ", which has 2 types\n"},
      {ExampleWithType("first.TOL", "1"), "noVertical.ANT",
       "the pattern of type position 1 (\"Unity\") could not be loaded completely from the "
       "pattern file noVertical.ANT\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    const Result r = Run({c.model, "--patterns", c.patterns, "--out", "curve.OUT"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Max Power Density"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "curve.OUT"));
  }
}

TEST_F(SweepTool, PatternLinesCutShortWarnAndFailWithStrict) {
  const std::string v18 = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,";
  const struct {
    const char* what;
    std::string bytes;
    std::string warning;  // empty: none
  } cases[] = {
      {"whole", "[Unity]\r\nHorizontal Data = " + v18 + "1\r\nVertical Data = " + v18 + "1\r\n",
       ""},
      {"cut in the last number",
       "[Unity]\r\nHorizontal Data = " + v18 + "1\r\nVertical Data = " + v18 + "0.",
       "tolvane-sweep: line 3 of the pattern file cut.ANT (type position 1 (\"Unity\")) does not "
       "end with a complete number followed by a line end\n"},
      {"no line end", "[Unity]\r\nHorizontal Data = " + v18 + "1\r\nVertical Data = " + v18 + "1",
       "line 3 of the pattern file cut.ANT"},
      {"cut exponent in the first line",
       "[Unity]\r\nHorizontal Data = " + v18 + "1e\r\nVertical Data = " + v18 + "1\r\n",
       "line 2 of the pattern file cut.ANT"},
  };
  const std::string model = Fixture("sweep_example.tol");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(dir_ / "cut.ANT", std::ios::binary) << c.bytes;
    Result r = Run({model, "--patterns", "cut.ANT"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(SplitLines(r.out).size(), 101u);
    if (c.warning.empty()) {
      EXPECT_EQ(r.err, kExampleMaximum);
    } else {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    }

    r = Run({model, "--patterns", "cut.ANT", "--strict", "--out", "strict.OUT"});
    EXPECT_EQ(r.exitCode, c.warning.empty() ? 0 : 1) << r.err;
    EXPECT_EQ(fs::exists(dir_ / "strict.OUT"), c.warning.empty());
    fs::remove(dir_ / "strict.OUT");
  }
}

// --out never replaces an input, and follows only links the kernel would follow for it;
// each refusal names the file and what is wrong, and writes nothing.
TEST_F(SweepTool, OutputOntoAnInputOrThroughABadLinkIsRefused) {
  UseDefaultPatterns();
  fs::copy_file(Fixture("sweep_example.tol"), dir_ / "m.TOL");
  fs::create_symlink("m.TOL", dir_ / "link.TOL");
  fs::create_symlink("gone/x.OUT", dir_ / "dangling.OUT");
  const bool root = ::geteuid() == 0;
  if (root) {
    // Another user's link in a sticky folder all may write in, to a private file.
    fs::create_directory(dir_ / "shared");
    ::chmod((dir_ / "shared").c_str(), 01777);
    std::ofstream(dir_ / "private.ini") << "private";
    fs::create_symlink(dir_ / "private.ini", dir_ / "shared" / "out.OUT");
    ASSERT_EQ(::lchown((dir_ / "shared" / "out.OUT").c_str(), 4321, 4321), 0);
  }
  struct Case {
    const char* out;
    std::string message;
  };
  const Case cases[] = {
      {"m.TOL", "m.TOL: --out names the input file m.TOL; nothing was written\n"},
      {"tolvane.ANT", "tolvane.ANT: --out names the input file tolvane.ANT; nothing was written\n"},
      {"link.TOL", "link.TOL: --out names the input file m.TOL; nothing was written\n"},
      {"dangling.OUT", "dangling.OUT: cannot write (--out): Link points to no existing file\n"},
      {"shared/out.OUT",
       "shared/out.OUT: cannot write (--out): Link owned by another user in a shared folder\n"},
  };
  const std::string model = Slurp(dir_ / "m.TOL");
  const std::string patterns = Slurp(dir_ / "tolvane.ANT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    if (!root && std::string_view(c.out).starts_with("shared")) continue;
    const Result r = Run({"m.TOL", "--out", c.out});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Disk Error"), std::string::npos) << r.err;
    EXPECT_EQ(Slurp(dir_ / "m.TOL"), model);
    EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), patterns);
  }
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
  if (root) {
    EXPECT_EQ(Slurp(dir_ / "private.ini"), "private");
  }
}

// An output that cannot be written names the file and the system's reason, whether the curve
// is written while it is computed (--out) or at the end (--map), and leaves nothing behind.
TEST_F(SweepTool, AnOutputThatCannotBeWrittenSaysWhy) {
  UseDefaultPatterns();
  fs::copy_file(Fixture("sweep_example.tol"), dir_ / "m.TOL");
  fs::create_directory(dir_ / "folder.OUT");
  ASSERT_EQ(::mkfifo((dir_ / "unread.OUT").c_str(), 0600), 0);
  ::chmod((dir_ / "unread.OUT").c_str(), 0666);
  std::ofstream(dir_ / "readonly.OUT") << "previous";
  ::chmod((dir_ / "readonly.OUT").c_str(), 0444);
  ::chmod(dir_.c_str(), 0755);
  // Root may write any file: the read-only one is tried as nobody.
  const auto asNobody = [] {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(125);
  };
  const struct {
    const char* target;
    const char* reason;
  } cases[] = {
      {"folder.OUT", "Is a directory"},
      {"unread.OUT", "No such device or address (no program reads the fifo)"},  // no wait
      {"/dev/full", "No space left on device"},
      {"readonly.OUT", "Permission denied"},
  };
  for (const auto& c : cases) {
    for (const char* option : {"--out", "--map"}) {
      SCOPED_TRACE(std::string(option) + " " + c.target);
      const Result r = Run({"m.TOL", option, c.target}, asNobody);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find(std::string("tolvane-sweep: ") + c.target + ": cannot write (" + option +
                           "): " + c.reason + "\n"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(r.err.find("Disk Error"), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(Slurp(dir_ / "readonly.OUT"), "previous");
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"folder.OUT", "m.TOL", "readonly.OUT",
                                                       "tolvane.ANT", "unread.OUT"}));
}

// A device or a fifo the kernel lets the user write takes the output where it is: nothing can
// be renamed over it.
TEST_F(SweepTool, DevicesAndFifosTakeTheOutputInPlace) {
  UseDefaultPatterns();
  const std::string model = Fixture("sweep_example.tol");
  const std::string curve = Run({model}).out;
  ASSERT_EQ(SplitLines(curve).size(), 101u);

  for (const char* option : {"--out", "--map"}) {
    SCOPED_TRACE(option);
    const Result r = Run({model, option, "/dev/null"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(kExampleMaximum), std::string::npos) << r.err;
  }

  // A fifo with a reader, standard output that is a pipe, and standard output that a shell
  // opened to append to a log. The pipes hold a whole curve.
  {
    std::string text = Slurp(Fixture("unity.ANT"));
    text.replace(text.find("= 1,"), 4, "= 1e200,");  // the last tenth of a sweep overflows
    std::ofstream(dir_ / "steep.ANT", std::ios::binary) << text;
  }
  std::ofstream(dir_ / "log.txt") << "log\n";
  ASSERT_EQ(::mkfifo((dir_ / "fifo.OUT").c_str(), 0600), 0);
  const int fifo = ::open((dir_ / "fifo.OUT").c_str(), O_RDONLY | O_NONBLOCK);
  ::fcntl(fifo, F_SETPIPE_SZ, 1 << 20);
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);  // read below until it is empty
  const int pipeWrite = pipe[1];
  const std::string log = (dir_ / "log.txt").string();
  const struct {
    const char* out;
    int readEnd;  // -1: the log
    std::function<void()> inChild;
    std::vector<std::string> more;
    int exitCode;
    std::string expected;
  } cases[] = {
      {"fifo.OUT", fifo, {}, {}, 0, curve},
      {"/dev/stdout", pipe[0], [pipeWrite] { ::dup2(pipeWrite, 1); }, {}, 0, curve},
      {"/dev/stdout",
       -1,
       [log] { ::dup2(::open(log.c_str(), O_WRONLY | O_APPEND), 1); },
       {},
       0,
       "log\n" + curve},
      // A sweep that fails late writes nothing, as to a file.
      {"fifo.OUT", fifo, {}, {"--patterns", "steep.ANT", "--points", "16384"}, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.out) + (c.exitCode ? ", failing" : ""));
    std::vector<std::string> args = {model, "--out", c.out};
    args.insert(args.end(), c.more.begin(), c.more.end());
    const Result r = Run(args, c.inChild);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    std::string got;
    char buf[65536];
    for (ssize_t n; c.readEnd >= 0 && (n = ::read(c.readEnd, buf, sizeof buf)) > 0;) {
      got.append(buf, n);
    }
    if (c.readEnd < 0) got = Slurp(log);
    EXPECT_TRUE(got == c.expected) << got.size() << " bytes";
  }
  ::close(fifo);
  ::close(pipe[0]);
  ::close(pipe[1]);
  EXPECT_EQ(temp_.Entries(),
            (std::vector<std::string>{"fifo.OUT", "log.txt", "steep.ANT", "tolvane.ANT"}));
}

// Names as long as a file system allows take a temporary beside them all the same.
TEST_F(SweepTool, OutputWithTheLongestNames) {
  UseDefaultPatterns();
  for (const std::size_t length : {240u, 255u}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 4, 'c') + ".OUT";
    for (int time = 0; time < 2; ++time) {  // a new file, then replacing it
      const Result r = Run({Fixture("sweep_example.tol"), "--out", name});
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(SplitLines(Slurp(dir_ / name)).size(), 101u);
    }
    EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{name, "tolvane.ANT"}));
    fs::remove(dir_ / name);
  }
}

// The curve goes to its file while it is computed: a sweep that fails in its last points
// still writes nothing and says so, whatever else is wrong with the target, and a disk that
// fills part-way keeps the previous file and says that.
TEST_F(SweepTool, ALateFailureOfTheSweepOrOfTheDiskKeepsThePreviousFile) {
  UseDefaultPatterns();
  {
    // Below 5 degrees every point overflows: the last tenth of this sweep.
    std::string text = Slurp(Fixture("unity.ANT"));
    text.replace(text.find("= 1,"), 4, "= 1e200,");
    std::ofstream(dir_ / "steep.ANT", std::ios::binary) << text;
  }
  const std::string overflow = "sweep_example.tol: the sweep failed: Number too large (overflow)\n";
  const std::string diskFull = "tolvane-sweep: kept.OUT: cannot write (--out): File too large\n";
  const struct {
    const char* what;
    const char* patterns;
    const char* out;
    rlim_t fileSize;  // 0: no limit
    const std::string& message;
  } cases[] = {
      {"sweep fails", "steep.ANT", "kept.OUT", 0, overflow},
      {"sweep fails, disk full first", "steep.ANT", "kept.OUT", 65536, overflow},
      {"sweep fails, no folder", "steep.ANT", "no/such/dir/x.OUT", 0, overflow},
      {"sweep fails, onto its input", "steep.ANT", "steep.ANT", 0, overflow},
      {"disk fills part-way", "tolvane.ANT", "kept.OUT", 400000, diskFull},
  };
  const std::string steep = Slurp(dir_ / "steep.ANT");
  for (const auto& c : cases) {
    for (const char* threads : {"1", "8"}) {
      SCOPED_TRACE(std::string(c.what) + ", threads " + threads);
      std::ofstream(dir_ / "kept.OUT") << "previous";
      const rlim_t fileSize = c.fileSize;
      const Result r = Run({Fixture("sweep_example.tol"), "--patterns", c.patterns, "--points",
                            "32767", "--threads", threads, "--out", c.out},
                           [fileSize] {
                             if (fileSize == 0) return;
                             std::signal(SIGXFSZ, SIG_DFL);
                             rlimit rl{fileSize, fileSize};
                             ::setrlimit(RLIMIT_FSIZE, &rl);
                           });
      EXPECT_EQ(r.signal, 0);
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.err.find(&c.message == &overflow ? "cannot write" : "sweep failed"),
                std::string::npos)
          << r.err;
      EXPECT_EQ(Slurp(dir_ / "kept.OUT"), "previous");
      EXPECT_TRUE(Slurp(dir_ / "steep.ANT") == steep);
      EXPECT_EQ(temp_.Entries(),
                (std::vector<std::string>{"kept.OUT", "steep.ANT", "tolvane.ANT"}));
    }
  }
}

TEST_F(SweepTool, LimitsOfTheMachineAreFailuresWithTheirMessage) {
  UseDefaultPatterns();
  const std::string model = Fixture("sweep_example.tol");

  // A write past the file size limit fails like a full disk: message, old file, no temporary.
  std::ofstream(dir_ / "kept.OUT") << "previous";
  Result r = Run({model, "--points", "32767", "--out", "kept.OUT"}, [] {
    std::signal(SIGXFSZ, SIG_DFL);  // the test runner may ignore it, and children inherit that
    rlimit rl{65536, 65536};
    ::setrlimit(RLIMIT_FSIZE, &rl);
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("tolvane-sweep: kept.OUT: cannot write (--out): File too large\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Slurp(dir_ / "kept.OUT"), "previous");
  EXPECT_EQ(temp_.Entries(), (std::vector<std::string>{"kept.OUT", "tolvane.ANT"}));

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)  // sanitizers map past 512 MB
  // A pattern file of 2 GB under an address-space limit of 512 MB.
  const fs::path big = dir_ / "big.ANT";
  fs::copy_file(Fixture("unity.ANT"), big);
  fs::resize_file(big, std::uintmax_t{2} << 30);
  r = Run({model, "--patterns", "big.ANT"}, [] {
    rlimit rl{512u << 20, 512u << 20};
    ::setrlimit(RLIMIT_AS, &rl);
  });
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "tolvane-sweep: big.ANT: cannot read the pattern file: Out of memory: larger than 16 "
            "MiB\n");
  EXPECT_EQ(r.out, "");
#endif
}

// Another writer takes a new file's name just before it is put in place, the first time.
class NameTakenOnce : public SyncCalls {
 public:
  int Rename(int dirFd, const char* from, const char* to, bool noReplace) override {
    ++renames;
    if (noReplace && renames == 1) {
      ::close(::openat(dirFd, to, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));  // the other writer's
      errno = EEXIST;
      return -1;
    }
    return SyncCalls::Rename(dirFd, from, to, noReplace);
  }
  int renames = 0;
};

// When another writer takes a new curve file's name while it is written, the curve is written
// again from the lines at hand, header first.
TEST(SweepOutput, ACurveWrittenAgainAfterItsNameWasTakenKeepsItsHeader) {
  NameTakenOnce calls;
  test_support::TempDir dir;
  const std::string path = dir.File("curve.csv");
  const std::string header = "distance_m,power_density_uW_per_cm2\n";
  SweepInputs in;
  in.H = 10;
  in.Eh = in.Ev = 164;
  in.D = 100;
  in.S = 1;
  in.M = 1;
  in.N = 50;
  PatternTable unity;
  unity.Horizontal.fill(1);
  unity.Vertical.fill(1);
  const CsvLineFormat format(DensityUnit::MicrowattsPerCm2, std::nullopt);
  ParallelSweep lines(1);
  bool written = false;
  {
    const ScopedSyncCalls scoped(calls);
    written = WriteSweptCurve("--out", path, "", header, lines,
                              [&](LineStream* stream) {
                                SweepMaximum maximum;
                                lines.Run(in, unity, format, nullptr, maximum, stream);
                              },
                              {});
  }
  EXPECT_TRUE(written);
  EXPECT_EQ(calls.renames, 2);
  std::string expected = header;
  for (std::string_view piece : lines.lines()) expected += piece;
  EXPECT_EQ(SplitLines(expected).size(), 52u);
  EXPECT_EQ(Slurp(path), expected);
  EXPECT_EQ(dir.Entries(), std::vector<std::string>{"curve.csv"});
}

// A screen reads its list once and keeps no rows: when its new file's name was taken, it fails
// and leaves the other writer's file, rather than write that file again with the header alone.
TEST(StationsOutput, AScreenWhoseFileNameWasTakenFailsAndWritesNothing) {
  NameTakenOnce calls;
  test_support::TempDir dir;
  test_support::Put(
      dir.File("list.csv"),
      "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,"
      "elements,spacing_wavelengths,distance_m,points\nA1,First,98,1000,0,30,1,1,,,\n");
  StationsOptions options;
  options.list = dir.File("list.csv");
  options.patterns = std::string(TOLVANE_SOURCE_DIR) + "/data/tolvane.ANT";
  options.out = dir.File("rows.csv");
  int status = 0;
  {
    const ScopedSyncCalls scoped(calls);
    status = RunStations(options);
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(calls.renames, 1);
  EXPECT_EQ(Slurp(*options.out), "");
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"list.csv", "rows.csv"}));
}

}  // namespace
}  // namespace tolvane
