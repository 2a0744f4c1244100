// tolvane-sweep as a shell tool: short options, standard streams, the stored values on the
// command line, several models and the notes on leniently read values. Run as a process.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Put;
using test_support::Slurp;

using Result = test_support::ToolResult;

// The nine lines with the given texts of the six number fields.
std::string ModelText(const std::string& distance, const std::string& herp, const std::string& verp,
                      const std::string& height, const std::string& elements = "1",
                      const std::string& spacing = "1", const std::string& type = "1") {
  // The texts go in unchecked, so a test can pass "5kW" or "abc" where a number belongs. The type
  // line comes before the two element lines although type is the last parameter. The name after
  // the apostrophe stays Unity whatever the type, and the 50 in the last line is the number of
  // points a run has when no -n is given.
  return "Distance (meters)  = " + distance + "\r\nHorizontal ERP (W) = " + herp +
         "\r\nVertical ERP (W)   = " + verp + "\r\nAntenna Height (m) = " + height +
         "\r\nAntenna Type       = " + type + "     'Unity\r\nNumber of Elements = " + elements +
         "\r\nElement Spacing    = " + spacing +
         "\r\nY-axis (Linear)    = -1\r\nX-axis Setup       = 0, 50\r\n";
}

// One station of the Unity type, as a station list holds it.
constexpr const char* kStationList =
    "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements,"
    "spacing_wavelengths,distance_m,points\n"
    "1,A,98,100,100,10,1,1,1,100,50\n";

// Gives each test a folder of its own with a pattern file and two models, and runs the tool there
// as a child process. Because that folder is the working folder, arguments and expected messages
// can use bare file names. Tests add what else they need with Put and compare exit status,
// standard output and standard error.
class ShellTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied under the name the tool looks for in its current folder, so tests need no --patterns.
    // The strong model has twenty times the power of the weak one and so twenty times the density;
    // under the US limits the first exceeds and the second stays within.
    fs::copy_file(std::string(TOLVANE_FIXTURES) + "/model/unity.ANT", dir_ / "tolvane.ANT");
    Put(dir_ / "weak.TOL", ModelText("100", "100", "100", "10"));      // 104 uW/cm^2 at most
    Put(dir_ / "strong.TOL", ModelText("100", "2000", "2000", "10"));  // 2088 uW/cm^2
  }

  // input, when given, is the tool's standard input.
  Result Run(std::vector<std::string> args, const std::string* input = nullptr) {
    // Standard input is a file even when a test gives none. The tool then meets the end of an
    // empty file instead of waiting on the terminal of whoever runs the tests.
    const fs::path inPath = dir_ / ".stdin";
    Put(inPath, input ? *input : "");
    Result r = test_support::RunTool(TOLVANE_SWEEP_TOOL, std::move(args), dir_, {.input = inPath});
    // Removed again so that a test listing the folder finds just the files that it and the tool
    // put there.
    fs::remove(inPath);
    return r;
  }

  // Has to stand before dir_: members are initialized in the order of declaration, and dir_ takes
  // its path from this one.
  test_support::TempDir temp_{"tolvane_shell_"};
  fs::path dir_ = temp_.path();
};

// One plain run sets the expected output, and other spellings of the same request have to match it
// on both streams. The rest covers the output file, a bad model on standard input, the version
// text and the help.
TEST_F(ShellTool, ShortOptionsVersionAndTheStandardStreams) {
  const Result plain = Run({"weak.TOL", "--patterns", "tolvane.ANT", "--points", "20"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // Twenty points and one line more.
  ASSERT_EQ(SplitLines(plain.out).size(), 21u);

  const std::string model = Slurp(dir_ / "weak.TOL");
  // The spellings cover a short option with its value apart and attached, --out - for standard
  // output, and a lone - for the model on standard input. After -- options have ended, yet - still
  // means standard input. Cases without -p rely on the pattern file in the working folder.
  const struct {
    std::vector<std::string> args;
    bool modelOnInput;
  } same[] = {
      {{"-p", "tolvane.ANT", "-n", "20", "weak.TOL"}, false},
      {{"-n20", "weak.TOL", "--out", "-"}, false},
      {{"-", "--points=20"}, true},
      {{"--points", "20", "--", "-"}, true},
  };
  for (const auto& c : same) {
    SCOPED_TRACE(c.args.front());
    const Result r = Run(c.args, c.modelOnInput ? &model : nullptr);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, plain.out);
    // Standard error has to match too, so the notes may not depend on how the options were spelled
    // or where the model came from.
    EXPECT_EQ(r.err, plain.err);
  }

  // -o writes the file; a model on standard input that is no model is the loading error.
  Result r = Run({"-", "-o", "curve.OUT", "-n", "20"}, &model);
  // -o names the place of the curve alone; the file must hold byte for byte what standard output
  // held.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Slurp(dir_ / "curve.OUT"), plain.out);
  const std::string junk = "not a model";
  r = Run({"-"}, &junk);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err,
            "tolvane-sweep: standard input: cannot load the model (step Dist): Input past end of "
            "file\n");

  for (const char* v : {"-V", "--version"}) {
    r = Run({v});
    EXPECT_EQ(r.exitCode, 0);
    // rfind with position 0 can match just at the start, so this and the checks below mean "begins
    // with".
    EXPECT_EQ(r.out.rfind("tolvane-sweep ", 0), 0u) << r.out;
    // Name and version, copyright, licence, and where the pattern file was found.
    const std::vector<std::string> lines = SplitLines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[1].rfind("Copyright (C) ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("License GPL-3.0-or-later", 0), 0u);
    EXPECT_EQ(lines[3].rfind("Pattern file: ", 0), 0u);
    EXPECT_EQ(r.err, "");
  }
  r = Run({"-h"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("  --antenna-height M\n"), std::string::npos);
}

// Each case must end with status 2 and nothing on standard output, with the fault named before the
// hint. The reason is compared as the beginning of the error text, so the words after it may vary.
TEST_F(ShellTool, BadArgumentsAreNamed) {
  // "--lim" begins two option names and is refused with both of them listed, and "-o" is reported
  // by its long name. "5kW" is an error here, while the same text in a model file is read as 5
  // with a note. The later rows are options that are good alone but contradict each other, and a
  // sweep without a model file that leaves values out.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"weak.TOL", "--verbose"}, "unknown option --verbose"},
      {{"weak.TOL", "--verbose=1"}, "unknown option --verbose"},
      {{"weak.TOL", "-x"}, "unknown option -x"},
      {{"weak.TOL", "--lim", "us"}, "option --lim is ambiguous: --limits, --limit-values"},
      {{"weak.TOL", "--csv=yes"}, "option --csv takes no value"},
      {{"weak.TOL", "--out"}, "option --out needs a value"},
      {{"weak.TOL", "-o"}, "option --out needs a value"},
      {{"weak.TOL", "--points", "0"}, "--points takes a number from 1 to 32767, not \"0\""},
      {{"weak.TOL", "--herp", "5kW"}, "--herp takes a number, not \"5kW\""},
      {{"weak.TOL", "--antenna-height", ""}, "--antenna-height takes a number, not \"\""},
      {{"weak.TOL", "--elements", "2.5"}, "--elements takes a whole number, not \"2.5\""},
      {{"-", "-"}, "standard input (-) can be only one MODEL"},
      {{"weak.TOL", "strong.TOL", "-o", "x.OUT"}, "--out takes the curve of one model"},
      {{"weak.TOL", "-o", "x.OUT", "-O", "d"}, "give either --out or --out-dir"},
      {{"weak.TOL", "--out", "-", "--json"}, "--out - and --json would both write"},
      {{"weak.TOL", "strong.TOL", "--height", "1"}, "--height, --average and --map take one MODEL"},
      {{"--site", "s.toml", "--herp", "1"}, "--site takes no stored values"},
      {{"--type", "1", "--distance", "100"},
       "without a MODEL file, give also --herp, --verp, --antenna-height, --elements"},
      {{"--type", "1", "--distance", "9", "--herp", "1", "--verp", "1", "--antenna-height", "9",
        "--elements", "1", "-O", "d"},
       "--out-dir needs MODEL files"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // One line naming the fault, then the hint.
    EXPECT_EQ(r.err.rfind("tolvane-sweep: " + std::string(c.reason), 0), 0u) << r.err;
    EXPECT_THAT(r.err, ::testing::EndsWith("\nTry 'tolvane-sweep --help' for more information.\n"));
    // One line of reason and one of hint; a second complaint or a usage text would raise the
    // count.
    EXPECT_EQ(SplitLines(r.err).size(), 2u) << r.err;
  }
  // Several cases name x.OUT or d as their output. Neither may exist, so a refused command line
  // leaves nothing behind.
  EXPECT_FALSE(fs::exists(dir_ / "x.OUT"));
  EXPECT_FALSE(fs::exists(dir_ / "d"));
}

// Values on the command line must act like the same values in a model file. This is checked by
// comparing curves, with an override over weak.TOL, with no model file at all, and with each
// stored value changed at once.
TEST_F(ShellTool, StoredValuesOnTheCommandLine) {
  const Result strong = Run({"strong.TOL"});
  ASSERT_EQ(strong.exitCode, 0) << strong.err;
  // The values of strong.TOL, for the runs that have no model file. -n 50 stands in for the number
  // of points that the file's last line would give.
  const std::vector<std::string> alone = {
      "--distance",       "100", "--herp",     "2000", "--verp", "2000",
      "--antenna-height", "10",  "--elements", "1",    "-n",     "50"};
  // weak.TOL differs from strong.TOL in the two powers alone, so two overrides are enough, and 2e3
  // shows that exponents are read. The type may be given by number or by name, whatever the case
  // of its letters.
  const struct {
    std::vector<std::string> args;
  } same[] = {
      {{"weak.TOL", "--herp", "2000", "--verp", "2e3"}},
      {{"--type", "1"}},
      {{"--type", "Unity"}},
      {{"--type", "unity"}},
      // The single-element rule: one element makes the spacing 1, as leaving the field does.
      {{"--type", "1", "--spacing", "0"}},
  };
  for (const auto& c : same) {
    std::vector<std::string> args = c.args;
    // Just the runs without a model get the full set. Added to the weak.TOL run, it would hide
    // whether the file's other values are still used.
    if (args.front() != "weak.TOL") args.insert(args.end(), alone.begin(), alone.end());
    SCOPED_TRACE(args[1]);
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, strong.out);
    EXPECT_EQ(r.err, strong.err);
  }

  // Each override reaches the sweep: a model file with the same values gives the same curve.
  Put(dir_ / "other.TOL", ModelText("40", "10", "20", "30", "3", "0.5", "2"));
  // This model differs from weak.TOL in all seven values, so none of them can agree merely because
  // the file's own value was left in place.
  const Result other = Run({"other.TOL"});
  ASSERT_EQ(other.exitCode, 0) << other.err;
  const Result r =
      Run({"weak.TOL", "--distance", "40", "--herp", "10", "--verp", "20", "--antenna-height", "30",
           "--elements", "3", "--spacing", "0.5", "--type", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, other.out);
  // Guards the comparison above: equal curves would prove little if these values gave the same
  // curve as the strong model.
  EXPECT_NE(r.out, strong.out);

  // The pattern file has two types numbered from 1, so 0 and 3 are the nearest numbers outside. An
  // unknown name gets a message of its own. The status is that of a bad command line, although the
  // pattern file has to be read to find the fault.
  const struct {
    const char* type;
    const char* message;
  } bad[] = {
      {"3", "--type 3: the pattern file tolvane.ANT has 2 types"},
      {"0", "--type 0: the pattern file tolvane.ANT has 2 types"},
      {"Yagi", "--type \"Yagi\": no type of the pattern file tolvane.ANT has this name"},
  };
  for (const auto& c : bad) {
    const Result b = Run({"weak.TOL", "--type", c.type});
    EXPECT_EQ(b.exitCode, 2);
    EXPECT_NE(b.err.find(c.message), std::string::npos) << b.err;
    EXPECT_EQ(b.out, "");
  }
}

// With several models the output is a summary line for each instead of a curve. One that fails is
// reported in its place and does not stop those after it.
TEST_F(ShellTool, SeveralModelsGiveOneSummaryEach) {
  // The height must be greater than two meters, so exactly 2 is the largest whole number that is
  // refused.
  Put(dir_ / "low.TOL", ModelText("100", "100", "100", "2"));  // the height check refuses it
  // The failing model stands in the middle, so the third line of output shows that the run went
  // on.
  Result r = Run({"weak.TOL", "low.TOL", "strong.TOL", "--limits", "us"});
  EXPECT_EQ(r.exitCode, 1);
  // The percentages follow from the density: 104.4 is 52.2 % of 200 and 10.4 % of 1000, the two US
  // limits at 98 MHz or so. The failed model keeps its line here so that lines and models stay in
  // step, and its reason goes to standard error.
  EXPECT_EQ(r.out,
            "weak.TOL: 104.405642668283 uW/cm2 at 0 m, 50 points; general public "
            "52.2028213341417 % within; occupational 10.4405642668283 % within\n"
            "low.TOL: failed\n"
            "strong.TOL: 2088.11285336567 uW/cm2 at 0 m, 50 points; general public "
            "1044.05642668283 % exceeds; occupational 208.811285336567 % exceeds\n");
  EXPECT_EQ(r.err,
            "tolvane-sweep: low.TOL: An error occured with the entry of antenna height above the "
            "ground.  Acceptable values for antenna radiation center height above ground level "
            "must be greater than two meters.\n");
  EXPECT_EQ(r.err.find("Max Power Density"), std::string::npos);

  // --check: the exceeded one decides when none failed; the curves only with --out-dir.
  EXPECT_EQ(Run({"weak.TOL", "strong.TOL", "--limits", "us", "--check"}).exitCode, 3);
  // The same model twice is accepted when no curve file is written; with --out-dir two models of
  // one name are refused.
  EXPECT_EQ(Run({"weak.TOL", "weak.TOL", "--limits", "us", "--check"}).exitCode, 0);
  // Lists the whole folder, so a curve file written without being asked for would show up as an
  // extra name.
  EXPECT_EQ(temp_.Entries(),
            (std::vector<std::string>{"low.TOL", "strong.TOL", "tolvane.ANT", "weak.TOL"}));

  // With --json each model gives one object on a line of its own, in the order of the arguments,
  // so a reader can take the output line by line.
  r = Run({"weak.TOL", "strong.TOL", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = SplitLines(r.out);
  ASSERT_EQ(lines.size(), 2u);
  const std::string names[] = {"weak.TOL", "strong.TOL"};
  for (int i = 0; i < 2; ++i) {
    // The ordered type is needed because the default one sorts its keys, and the position of
    // "model" is part of what is checked.
    const nlohmann::ordered_json j = nlohmann::ordered_json::parse(lines[i]);
    EXPECT_EQ(std::next(j.begin(), 2).key(), "model");  // after format and program
    EXPECT_EQ(j.at("model"), names[i]);
    EXPECT_EQ(j.at("n"), 50);
  }
  r = Run({"low.TOL", "--json", "-O", "curves"});
  EXPECT_EQ(r.exitCode, 1);
  // The program value in the JSON is the first line of --version, so it is read from the tool and
  // the test need not change with the version number.
  const std::string program = SplitLines(Run({"--version"}).out).at(0);
  // A failed model still yields a parsable object with its name, so a reader of the lines can tell
  // which one is lacking results. The status stays 1.
  EXPECT_EQ(r.out, "{\"format\":1,\"program\":\"" + program +
                       "\",\"model\":\"low.TOL\",\"failed\":true}\n");
}

// The name of each curve comes from the model's file name without its folder and extension. That
// makes clashes possible, between two models or between a curve and an input, and the second half
// tests that they are refused.
TEST_F(ShellTool, OutDirHoldsACurveForEachModel) {
  fs::create_directory(dir_ / "sub");
  // Same content as weak.TOL under another extension and in a subfolder, so its curve is expected
  // as curves/three.OUT and has to equal the weak one.
  Put(dir_ / "sub" / "three.ini", Slurp(dir_ / "weak.TOL"));
  const Result weak = Run({"weak.TOL"});
  const Result csv = Run({"weak.TOL", "--csv"});
  const std::string model = Slurp(dir_ / "strong.TOL");
  // The folder "curves" does not exist yet; the tool has to create it. The model from standard
  // input has no file name, so its curve goes to stdin.OUT.
  Result r = Run({"weak.TOL", "-", "sub/three.ini", "--out-dir", "curves"}, &model);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(SplitLines(r.out).size(), 3u);
  EXPECT_EQ(r.out.rfind("weak.TOL: 104.405642668283 uW/cm2", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\nstandard input: 2088.11285336567 uW/cm2"), std::string::npos);
  EXPECT_EQ(Slurp(dir_ / "curves" / "weak.OUT"), weak.out);
  EXPECT_EQ(Slurp(dir_ / "curves" / "three.OUT"), weak.out);
  EXPECT_EQ(Slurp(dir_ / "curves" / "stdin.OUT"), Run({"strong.TOL"}).out);

  r = Run({"weak.TOL", "--csv", "-O", "curves"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // --csv changes the extension along with the format, and the file holds what standard output
  // would have held.
  EXPECT_EQ(Slurp(dir_ / "curves" / "weak.csv"), csv.out);

  // Two models of one name would write one file: refused before anything is written.
  Put(dir_ / "sub" / "weak.TOL", Slurp(dir_ / "strong.TOL"));
  // The folder part is dropped from both names, which leaves fresh/weak.OUT twice.
  r = Run({"weak.TOL", "sub/weak.TOL", "-O", "fresh"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--out-dir: weak.TOL and sub/weak.TOL would both write fresh/weak.OUT"),
            std::string::npos)
      << r.err;
  // Not even the folder is made, so the clash is found before any work on the output begins.
  EXPECT_FALSE(fs::exists(dir_ / "fresh"));
  // A curve never replaces a model being read.
  Put(dir_ / "x.OUT", Slurp(dir_ / "weak.TOL"));
  // The model is itself called x.OUT and the curve goes to the same folder, so input and output
  // are one file. The status is 1 here and not the 2 of a bad command line.
  r = Run({"x.OUT", "-O", "."});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("./x.OUT: --out-dir names the input file"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(dir_ / "x.OUT"), Slurp(dir_ / "weak.TOL"));
}

// Model files are read leniently: a number is taken from the beginning of the text and the rest is
// passed over. The run goes on, but a note gives the line, the text and the number used.
TEST_F(ShellTool, ValuesReadOtherThanTheyLookAreNamed) {
  // Blanks around a number and an exponent are read in full, so the first case gets no note. "1,5"
  // becomes 1 because the comma ends the number, and a text without a number at its start becomes
  // 0. The last two models each hold two doubtful values, a negative power and "12 m", and each is
  // searched for a different one of the two notes.
  const struct {
    std::string model;
    std::string note;  // empty: none
  } cases[] = {
      {ModelText("100", " 1e2 ", "100", "10"), ""},
      {ModelText("100", "5kW", "100", "10"),
       "line 2: Horizontal ERP (W) \"5kW\" is read as 5: the reading stops at \"kW\""},
      {ModelText("100", "100", "1,5", "10"),
       "line 3: Vertical ERP (W) \"1,5\" is read as 1: the decimal separator is \".\""},
      {ModelText("abc", "100", "100", "10"),
       "line 1: Distance (meters) \"abc\" is read as 0: it does not begin with a number"},
      {ModelText("100", "100", "100", "10", "2 bays"),
       "line 6: Number of Elements \"2 bays\" is read as 2"},
      {ModelText("100", "100", "100", "10", "2", "0.5 wl"),
       "line 7: Element Spacing \"0.5 wl\" is read as 0.5"},
      {ModelText("100", "-100", "100", "12 m"),
       "line 2: Horizontal ERP (W) \"-100\" is a negative ERP"},
      {ModelText("100", "100", "-1", "12 m"), "line 4: Antenna Height (m) \"12 m\" is read as 12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Put(dir_ / "m.TOL", c.model);
    const Result r = Run({"m.TOL"});
    // Noted only: the status and the curve are those of the number read.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The 50 points of the model and one line more: the doubtful value does not shorten the curve.
    EXPECT_EQ(SplitLines(r.out).size(), 51u);
    if (c.note.empty()) {
      // Looks for the start of such a note and not for an empty text, as a good run writes other
      // notes to standard error.
      EXPECT_EQ(r.err.find("m.TOL line"), std::string::npos) << r.err;
    } else {
      EXPECT_NE(r.err.find("tolvane-sweep: m.TOL " + c.note), std::string::npos) << r.err;
    }
  }
  // An ERP given on the command line is noted the same way, and an override is not noted
  // for the file's text it replaces.
  Put(dir_ / "m.TOL", ModelText("100", "5kW", "100", "10"));
  const Result r = Run({"m.TOL", "--herp", "-5"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("tolvane-sweep: --herp -5 is a negative ERP\n"), std::string::npos);
  EXPECT_EQ(r.err.find("5kW"), std::string::npos) << r.err;
}

// Without --patterns the pattern file is looked for in the current folder, the user's data
// folder, each system data folder and the share folder of the tool's own installation, in
// that order. The tool is copied into a prefix of its own so that the build tree's share
// folder is out of its reach.
TEST(ShellToolLookup, ThePatternFileIsFoundInItsOrder) {
  // The tool runs against a folder tree built for this test, with the user's folder, the two
  // system folders and the installation all below one root. A pattern file installed on the
  // machine therefore cannot decide the result.
  test_support::TempDir temp("tolvane_lookup_");
  const fs::path& root = temp.path();
  const fs::path work = root / "work", tool = root / "prefix/bin/tolvane-sweep";
  fs::create_directories(work);
  fs::create_directories(tool.parent_path());
  // copy_file takes the permissions along, so the copy can be run. Standing in prefix/bin, it
  // looks for its share folder beside bin, in prefix/share.
  fs::copy_file(TOLVANE_SWEEP_TOOL, tool);
  Put(work / "weak.TOL", ModelText("100", "100", "100", "10"));
  const std::string unity = std::string(TOLVANE_FIXTURES) + "/model/unity.ANT";
  // The variables are set in the child alone, so the test process and later tests keep theirs.
  // XDG_DATA_HOME is removed so that the user's data folder falls back to .local/share below HOME,
  // and XDG_DATA_DIRS names two folders whose order matters.
  const auto run = [&](std::vector<std::string> args) {
    const auto env = [&root] {
      ::setenv("HOME", (root / "home").c_str(), 1);
      ::unsetenv("XDG_DATA_HOME");
      ::setenv("XDG_DATA_DIRS", ((root / "one").string() + ":" + (root / "two").string()).c_str(),
               1);
    };
    test_support::ToolRun how;
    how.inChild = env;
    return test_support::RunTool(tool.c_str(), std::move(args), work, how);
  };
  // The help ends with the pattern file it would use, which shows the result of the search without
  // a sweep. Empty output gives an empty string, so the comparison fails instead of reading past a
  // list.
  const auto lastLine = [](const std::string& text) {
    const auto lines = SplitLines(text);
    return lines.empty() ? std::string() : lines.back();
  };

  // Nothing is in place yet, so the message has to list the five places, and their order in the
  // text is the order of the search.
  const Result none = run({"weak.TOL", "--csv"});
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err, "tolvane-sweep: no pattern file found; looked for ./tolvane.ANT, " +
                          (root / "home/.local/share/tolvane/tolvane.ANT").string() + ", " +
                          (root / "one/tolvane/tolvane.ANT").string() + ", " +
                          (root / "two/tolvane/tolvane.ANT").string() + ", " +
                          (root / "prefix/share/tolvane/tolvane.ANT").string() +
                          " (name one with --patterns FILE)\n");
  EXPECT_EQ(lastLine(run({"--help"}).out), "Pattern file: none found");

  // Each file put in place is found before the ones put in place earlier.
  for (const fs::path& place :
       {root / "prefix/share/tolvane/tolvane.ANT", root / "two/tolvane/tolvane.ANT",
        root / "one/tolvane/tolvane.ANT", root / "home/.local/share/tolvane/tolvane.ANT",
        work / "tolvane.ANT"}) {
    // The places are filled from the last one searched to the first, and the earlier files stay.
    // Each new file is found only if its place really comes before the ones already filled.
    fs::create_directories(place.parent_path());
    fs::copy_file(unity, place);
    // The file in the working folder is shown by its bare name, the others with their whole path.
    const std::string shown = place == work / "tolvane.ANT" ? "tolvane.ANT" : place.string();
    const Result help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(lastLine(help.out), "Pattern file: " + shown);
    const Result sweep = run({"weak.TOL", "--csv"});
    EXPECT_EQ(sweep.exitCode, 0) << sweep.err;
    // With --csv the 50 points come with two lines more, not the one of the plain form.
    EXPECT_EQ(SplitLines(sweep.out).size(), 52u) << shown;
  }
  // A named file is the one used, found or not.
  EXPECT_EQ(lastLine(run({"-p", unity, "--help"}).out), "Pattern file: " + unity);
  // By now each of the five places holds a pattern file, so this failure shows that a named file
  // which is missing is not replaced by a found one.
  const Result named = run({"weak.TOL", "-p", "missing.ANT"});
  EXPECT_EQ(named.exitCode, 1);
  EXPECT_EQ(
      named.err,
      "tolvane-sweep: missing.ANT: cannot read the pattern file: No such file or directory\n");
}

// "-" names standard input or output where a file is named; devices are written in place.
TEST_F(ShellTool, DashAndSpecialFilesTakeTheirPlace) {
  // Kept as text so that it can be fed to the tool as standard input for -p -.
  const std::string patterns = Slurp(dir_ / "tolvane.ANT");
  const std::string model = Slurp(dir_ / "weak.TOL");
  Put(dir_ / "list.csv", kStationList);
  const Result plain = Run({"weak.TOL"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // Writes the map to a real file first; its content is what --map - has to print.
  ASSERT_EQ(Run({"weak.TOL", "--map", "map.csv"}).exitCode, 0);
  const Result stations = Run({"--stations", "list.csv"});
  ASSERT_EQ(stations.exitCode, 0) << stations.err;

  // The pattern file may come through standard input while the curve goes to standard output,
  // since these are different streams. /dev/null takes curve and map together without counting as
  // a clash, and /dev/stdout has to give the same text as a plain run.
  const struct {
    std::vector<std::string> args;
    const std::string* input;
    std::string out;
  } same[] = {
      // The map takes standard output from the curve.
      {{"weak.TOL", "--map", "-"}, nullptr, Slurp(dir_ / "map.csv")},
      {{"weak.TOL", "-p", "-"}, &patterns, plain.out},
      {{"weak.TOL", "--patterns=-", "--out", "-"}, &patterns, plain.out},
      {{"--stations", "list.csv", "-p", "-"}, &patterns, stations.out},
      {{"weak.TOL", "--out", "/dev/null", "--map", "/dev/null"}, nullptr, ""},
      {{"weak.TOL", "--out", "/dev/stdout"}, nullptr, plain.out},
      {{"--stations", "list.csv", "--out", "/dev/null"}, nullptr, ""},
  };
  for (const auto& c : same) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const Result r = Run(c.args, c.input);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  // A tool that took "-" for a name would have made a file called that.
  EXPECT_FALSE(fs::exists(dir_ / "-"));
  // The model was the input of most of these runs and must not have been written to.
  EXPECT_EQ(Slurp(dir_ / "weak.TOL"), model);
}

// Two outputs in one file, by any name, or two on standard output, or standard input read
// twice: refused before anything is read or written.
TEST_F(ShellTool, OneFileTakesOneOutput) {
  // The content is a marker: if a refused run had opened the file for writing, the word would be
  // gone at the end.
  Put(dir_ / "a.csv", "earlier");
  fs::create_directory(dir_ / "sub");
  // A second name for a.csv, which a comparison of the path texts would miss.
  fs::create_symlink("a.csv", dir_ / "link.csv");
  // The clash is judged by the file meant, not by its spelling: through "./", a link, a folder and
  // back, and an absolute path. new.csv does not exist, so the check has to work for files still
  // to be made. The rows after those cover two outputs on standard output, plot formats, and two
  // inputs that would share standard input.
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--out", "a.csv", "--map", "./a.csv"}, "--out and --map name the same file"},
      {{"--out", "a.csv", "--map", "link.csv"}, "--out and --map name the same file"},
      {{"--out", "new.csv", "--map", "sub/../new.csv"}, "--out and --map name the same file"},
      {{"--out", (dir_ / "new.csv").string(), "--map", "new.csv"},
       "--out and --map name the same file"},
      {{"--out", "-", "--map", "-"}, "--out - and --map - would both write to standard output"},
      {{"--map", "-", "--json"}, "--map - and --json would both write to standard output"},
      {{"--plot", "-"}, "--plot - needs --format png, svg or pdf"},
      {{"--plot", "p.gif"}, "--plot writes a .png, .svg or .pdf file, not \"p.gif\""},
      {{"--plot", "p.png", "--format", "gif"}, "--format takes png, svg or pdf, not \"gif\""},
      {{"--format", "png"}, "--format goes with --plot"},
      {{"-", "-p", "-"}, "-p - and the MODEL - would both read standard input"},
      {{"--stations", "-", "-p", "-"}, "-p - and --stations - would both read standard input"},
      {{"--site", "s.toml", "-p", "-"}, "-p - goes with a MODEL or --stations, not --site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> args = c.args;
    // Rows that begin with --stations, --site or - bring their own input; the others get weak.TOL
    // in front. A new row whose first option starts with "--s" would not get a model.
    if (!args.front().starts_with("--s") && args.front() != "-") {
      args.insert(args.begin(), "weak.TOL");
    }
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("tolvane-sweep: " + std::string(c.reason), 0), 0u) << r.err;
  }
  EXPECT_EQ(Slurp(dir_ / "a.csv"), "earlier");
  // Two rows name this file, so its absence shows that they were refused before anything was
  // created.
  EXPECT_FALSE(fs::exists(dir_ / "new.csv"));
}

// Standard output that cannot take the text: a full disk, a closed descriptor, a pipe whose
// reader is gone (ended by the signal by default, as a shell pipeline expects).
void FullOutput() { ::dup2(::open("/dev/full", O_WRONLY), 1); }
// With no descriptor 1 a write fails with "Bad file descriptor", unlike /dev/full, which can be
// opened and fails only when written to.
void ClosedOutput() { ::close(1); }
// Closing the reading end makes the first write to the pipe fail. With the default action SIGPIPE
// ends the process; when the signal is ignored the write returns an error that the tool has to
// report itself.
void BrokenPipe(bool signalIgnored) {
  int fds[2];
  // Runs in the child, where a failed assertion would not reach the test. _exit leaves without the
  // exit handlers copied from the parent, and 125 is none of the statuses expected here, so the
  // case fails visibly.
  if (::pipe(fds) != 0) ::_exit(125);
  ::close(fds[0]);
  ::dup2(fds[1], 1);
  // Set in both cases, since an ignored signal stays ignored in a started program and the test may
  // have inherited that itself.
  std::signal(SIGPIPE, signalIgnored ? SIG_IGN : SIG_DFL);
}

// One run and how it must end. An empty inChild leaves the child's streams as they are.
struct Exit {
  std::vector<std::string> args;
  std::function<void()> inChild;
  int exitCode;     // -1: ended by SIGPIPE
  std::string err;  // all of standard error; "..." at the start: a part of it
};

// Runs each case and compares status, signal and standard error, for the sweep tool and the window
// program alike. Standard output is not compared, as several cases have made it unusable.
void ExpectExits(const char* program, const fs::path& dir, const std::vector<Exit>& cases) {
  for (const Exit& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    test_support::ToolRun run;
    run.inChild = c.inChild;
    const Result r = test_support::RunTool(program, c.args, dir, run);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    // Checked in both directions: a run that should exit by itself must not have been ended by a
    // signal.
    EXPECT_EQ(r.signal, c.exitCode == -1 ? SIGPIPE : 0);
    if (c.err.starts_with("...")) {
      // The three dots are a mark in the table and not part of the message, so they are cut off
      // before the search.
      EXPECT_THAT(r.err, ::testing::HasSubstr(c.err.substr(3)));
    } else {
      EXPECT_EQ(r.err, c.err);
    }
  }
}

// Gathers the ways a run can end: 0 for success, 1 for a file or write that failed, 2 for a bad
// command line, 3 for an exceeded limit under --check, and the end by signal.
TEST_F(ShellTool, ExitStatusOfEachEnd) {
  const std::string hint = "Try 'tolvane-sweep --help' for more information.\n";
  const std::string full = "tolvane-sweep: write error: No space left on device\n";
  Put(dir_ / "list.csv", kStationList);
  // Text that cannot be written has to turn an otherwise good run into status 1, for the help and
  // version as well as for curves, JSON and summaries. The station run prints more on standard
  // error, so there the write error is looked for as a part. Closing descriptor 0 makes -p - fail
  // on reading. For the broken pipe the default signal leaves no message, while the ignored one
  // gives "Broken pipe" and status 1.
  ExpectExits(
      TOLVANE_SWEEP_TOOL, dir_,
      {
          {{"weak.TOL"}, {}, 0, "...Note: Graph resolution is 50 points.\n"},
          {{"--version"}, {}, 0, ""},
          {{"missing.TOL"}, {}, 1, "tolvane-sweep: missing.TOL: No such file or directory\n"},
          {{"weak.TOL", "-p", "none.ANT"},
           {},
           1,
           "tolvane-sweep: none.ANT: cannot read the pattern file: No such file or "
           "directory\n"},
          {{"weak.TOL", "-p", "-"},
           [] { ::close(0); },
           1,
           "tolvane-sweep: standard input: cannot read the pattern file: Bad file descriptor\n"},
          {{}, {}, 2, "...\n" + hint},
          {{"weak.TOL", "--bogus"}, {}, 2, "tolvane-sweep: unknown option --bogus\n" + hint},
          {{"weak.TOL", "--type", "9"},
           {},
           2,
           "tolvane-sweep: --type 9: the pattern file tolvane.ANT has 2 types\n" + hint},
          {{"strong.TOL", "--limits", "us", "--check"},
           {},
           3,
           "...The maximum is 1044 % of the limit: exceeds it\n"},
          {{"--help"}, FullOutput, 1, full},
          {{"-V"}, FullOutput, 1, full},
          {{"weak.TOL"}, FullOutput, 1, full},
          {{"weak.TOL", "--json"}, FullOutput, 1, full},
          {{"weak.TOL", "strong.TOL"}, FullOutput, 1, full},
          {{"--stations", "list.csv"}, FullOutput, 1, "..." + full},
          {{"--version"}, ClosedOutput, 1, "tolvane-sweep: write error: Bad file descriptor\n"},
          {{"--help"}, [] { BrokenPipe(false); }, -1, ""},
          {{"weak.TOL"}, [] { BrokenPipe(true); }, 1, "tolvane-sweep: write error: Broken pipe\n"},
      });
}

#ifdef TOLVANE_PROGRAM
// The window's command line ends as the tools do, without a window.
TEST_F(ShellTool, ExitStatusOfTheWindowsCommandLine) {
  // Unlike the sweep tool, this program words an unknown option as "unrecognized option
  // '--bogus'", but the statuses and the write error follow the same pattern.
  ExpectExits(TOLVANE_PROGRAM, dir_,
              {
                  {{"--version"}, {}, 0, ""},
                  {{"--bogus"},
                   {},
                   2,
                   "tolvane: unrecognized option '--bogus'\nTry 'tolvane --help' for more "
                   "information.\n"},
                  {{"--help"}, FullOutput, 1, "tolvane: write error: No space left on device\n"},
                  {{"-V"}, FullOutput, 1, "tolvane: write error: No space left on device\n"},
              });
}
#endif

// The plain sweep is the core alone: no Qt library is loaded.
TEST(ShellToolLinks, NoQt) {
  // Standard error is joined to the output so that a complaint from ldd appears in the failure
  // message.
  std::FILE* ldd = ::popen((std::string("ldd ") + TOLVANE_SWEEP_TOOL + " 2>&1").c_str(), "r");
  ASSERT_NE(ldd, nullptr);
  std::string text;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, ldd)) text.append(buf, n);
  // pclose waits for the command and returns its status, so a missing or failing ldd ends the test
  // here.
  ASSERT_EQ(::pclose(ldd), 0) << text;
  // Shows that the text really is a list of libraries. Without it, an empty list would also pass
  // the check for Qt below.
  EXPECT_NE(text.find("libc.so"), std::string::npos) << text;
  EXPECT_EQ(text.find("libQt"), std::string::npos) << text;
}

}  // namespace
}  // namespace tolvane
