// tolvane-sweep --stations, run as a process in a temporary directory on synthetic and
// hand-written station lists.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "common/control_chars.hpp"
#include "common/text_lines.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::Put;
using test_support::Slurp;

// The tests index a split row in this column order: 2 is the frequency, 3 and 4 the two ERPs, 5
// the height, 6 the antenna type, 7 the elements and 8 the spacing. A row must have all eleven
// fields, though spacing, distance and points may be left empty.
constexpr const char* kHeader =
    "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements,"
    "spacing_wavelengths,distance_m,points";

// The shipped pattern file's types in file order.
const char* const kTypes[] = {
    "Isotropic (conservative)",
    "Vertical half-wave dipole",
    "Horizontal half-wave dipole, broadside",
    "Horizontal loop",
    "Circularly polarised (loop + vertical dipole)",
    "Short vertical dipole",
};

using Result = test_support::ToolResult;

std::vector<std::string> Lines(const std::string& text) { return SplitLines(text); }

// A name as the list holds it inside quotes, as it is read: "" is one quote.
std::string AsUtf8Name(std::string quoted) {
  // Stepping on by one after the erase passes the quote that was kept, so four quotes become two:
  // the first pass leaves three, the second starts at index 1 and leaves two, and the third finds
  // no pair.
  for (std::size_t at = 0; (at = quoted.find("\"\"", at)) != std::string::npos; ++at) {
    quoted.erase(at, 1);
  }
  return quoted;
}

// Gives each test a temporary directory with its own copy of the pattern file. Generate() and
// Put() place a list there, Run() screens it in that directory, and the tests compare the exit
// code, the two outputs and the files left behind.
class StationsTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // A copy, because tests append a type to this file and name it as the output; the shipped one
    // in the source tree must stay as it is.
    fs::copy_file(std::string(TOLVANE_SOURCE_DIR) + "/data/tolvane.ANT", dir_ / "tolvane.ANT");
  }

  // Runs a program in the directory; stdin from a file when given; standard error on a
  // terminal of its own when terminal is set (its output comes back in err).
  Result RunProgram(const char* program, std::vector<std::string> args,
                    const std::optional<fs::path>& stdinFile = {}, bool terminal = false) {
    // Without an input file the tool reads /dev/null, so it meets the end of input at once and
    // cannot wait for whatever the test runner has as standard input.
    return test_support::RunTool(
        program, std::move(args), dir_,
        {.input = stdinFile.value_or("/dev/null"), .errOnTerminal = terminal});
  }

  Result Run(std::vector<std::string> args, const std::optional<fs::path>& stdinFile = {}) {
    return RunProgram(TOLVANE_SWEEP_TOOL, std::move(args), stdinFile);
  }

  // The synthetic list of count stations.
  std::string Generate(int count, int seed, const std::string& name) {
    const Result r = RunProgram(TOLVANE_MAKE_STATIONS,
                                {std::to_string(count), std::to_string(seed), "--out", name});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return Slurp(dir_ / name);
  }

  // Has to stay declared before dir_, which is initialised from it: members are built in the order
  // of declaration.
  test_support::TempDir temp_{"tolvane_stations_"};
  fs::path dir_ = temp_.path();
};

// The fields of a row as the generator writes them: quoted only where a comma is inside.
std::vector<std::string> Fields(const std::string& row) {
  // Begins with one empty field and adds one at each comma outside quotes, so ten such commas give
  // eleven fields and a trailing comma gives an empty last one. For example 1,"a,b", gives 1, then
  // a,b, then an empty field; the quotes themselves are dropped.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : row) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The rows of the list that hold a station, with their 1-based line numbers.
std::vector<std::pair<std::size_t, std::string>> StationRows(const std::string& list) {
  std::vector<std::pair<std::size_t, std::string>> rows;
  const auto lines = Lines(list);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Skipped lines still advance i, so the number stored is the line's place in the file, as the
    // tool's output names it, and not the count of stations so far.
    if (lines[i].empty() || lines[i][0] == '#' || lines[i].rfind("id,", 0) == 0) continue;
    rows.emplace_back(i + 1, lines[i]);
  }
  return rows;
}

// The same list for the same seed, with every value in the range FM stations have.
TEST_F(StationsTool, TheSyntheticListIsFixedByItsSeedAndRealistic) {
  const std::string list = Generate(500, 1, "a.csv");
  EXPECT_EQ(Generate(500, 1, "b.csv"), list);
  EXPECT_NE(Generate(500, 2, "c.csv"), list);
  const auto rows = StationRows(list);
  ASSERT_EQ(rows.size(), 500u);
  int byName = 0;
  for (const auto& [line, row] : rows) {
    SCOPED_TRACE(row);
    const std::vector<std::string> f = Fields(row);
    ASSERT_EQ(f.size(), 11u);
    const double mhz = std::stod(f[2]);
    EXPECT_GE(mhz, 87.5);
    EXPECT_LE(mhz, 108.0);
    const double erp = std::max(std::stod(f[3]), std::stod(f[4]));
    EXPECT_GE(erp, 50);
    EXPECT_LE(erp, 100000);
    EXPECT_GE(std::stod(f[5]), 12);
    EXPECT_LE(std::stod(f[5]), 300);
    const int bays = std::stoi(f[7]);
    EXPECT_GE(bays, 1);
    EXPECT_LE(bays, 12);
    // The spacing is read only with more than one bay: the field may be empty otherwise, and
    // std::stod throws on an empty string.
    if (bays > 1) {
      EXPECT_GE(std::stod(f[8]), 0.5);
      EXPECT_LE(std::stod(f[8]), 1.0);
    }
    // A type is written either as a name or as its number in the pattern file, and a leading
    // letter tells a name. The cast is needed because std::isalpha is undefined for a negative
    // char.
    byName += std::isalpha(static_cast<unsigned char>(f[6][0])) != 0;
  }
  // Both ways of naming a type occur.
  EXPECT_GT(byName, 250);
  EXPECT_LT(byName, 500);
  const Result r = Run({"--stations", "a.csv", "--limits", "us"});
  EXPECT_EQ(r.exitCode, 0) << r.err;  // every row is read
}

TEST_F(StationsTool, TheScreenGivesEachStationTheRowItGetsAlone) {
  const std::string list = Generate(40, 7, "list.csv");
  const auto rows = StationRows(list);
  ASSERT_EQ(rows.size(), 40u);
  for (const bool asJson : {true, false}) {
    SCOPED_TRACE(asJson ? "JSON lines" : "CSV");
    std::vector<std::string> args = {"--stations", "list.csv", "--limits", "us"};
    if (asJson) args.push_back("--json");
    // The whole list is screened with the number of threads left to the tool and the single rows
    // with one thread, so equal rows also show that neither the threads nor the neighbouring
    // stations change a result.
    const Result all = Run(args);
    ASSERT_EQ(all.exitCode, 0) << all.err;
    auto screened = Lines(all.out);
    if (!asJson) screened.erase(screened.begin());  // the header
    ASSERT_EQ(screened.size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      // Comment lines keep the row on its own line number, which the output names.
      std::string alone = std::string(kHeader) + "\n";
      for (std::size_t l = 2; l < rows[k].first; ++l) alone += "#\n";
      Put(dir_ / "alone.csv", alone + rows[k].second + "\n");
      args[1] = "alone.csv";
      args.push_back("--threads=1");
      const Result one = Run(args);
      args.pop_back();
      ASSERT_EQ(one.exitCode, 0) << one.err;
      const auto lines = Lines(one.out);
      ASSERT_EQ(lines.size(), asJson ? 1u : 2u);
      EXPECT_EQ(lines.back(), screened[k]) << rows[k].second;
    }
  }
}

// Every station as a model of its own through the single-model tool: the same maximum, its
// distance and each tier's percent, to the last bit.
TEST_F(StationsTool, MatchesTheModelToolStationByStation) {
  const std::string list = Generate(12, 11, "list.csv");
  const Result screen = Run({"--stations", "list.csv", "--limits", "us", "--json"});
  ASSERT_EQ(screen.exitCode, 0) << screen.err;
  const auto rows = Lines(screen.out);
  ASSERT_EQ(rows.size(), 12u);
  const auto stations = StationRows(list);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(stations[k].second);
    const json row = json::parse(rows[k]);
    const std::vector<std::string> f = Fields(stations[k].second);
    ASSERT_EQ(f.size(), 11u);
    int position = 0;
    // A name is turned into its 1-based position, the form the model file takes; 0 means that no
    // name matched, and the field must then already be that number.
    for (int t = 0; t < 6; ++t) {
      if (f[6] == kTypes[t]) position = t + 1;
    }
    if (!position) position = std::stoi(f[6]);
    const std::string& elements = f[7];
    const std::string spacing = f[8].empty() ? "1" : f[8];
    const std::vector<std::string>& head = f;
    char distance[32];
    // The distance comes from the screen's own answer, so both tools sweep the same reach. 17
    // significant digits bring a double back exactly; fewer could shift the sweep's points and
    // break the comparison to the last bit.
    std::snprintf(distance, sizeof distance, "%.17g", row.at("distance_m").get<double>());
    Put(dir_ / "one.TOL",
        std::string("Distance (meters)  = ") + distance + "\r\nHorizontal ERP (W) = " + head[3] +
            "\r\nVertical ERP (W)   = " + head[4] + "\r\nAntenna Height (m) = " + head[5] +
            "\r\nAntenna Type       = " + std::to_string(position) +
            "     'x\r\nNumber of Elements = " + elements + "\r\nElement Spacing    = " + spacing +
            "\r\nY-axis (Linear)    = -1\r\nX-axis Setup       = 0, 500\r\n");
    // The model file written above holds neither the frequency nor the number of points, so they
    // go in as options, the points as the screen reports them.
    const Result model = Run({"one.TOL", "--json", "--limits", "us", "--frequency", head[2],
                              "--points", std::to_string(row.at("n").get<int>())});
    ASSERT_EQ(model.exitCode, 0) << model.err;
    const json m = json::parse(model.out);
    EXPECT_EQ(row.at("maximum"), m.at("maximum"));
    EXPECT_EQ(row.at("too_coarse"), m.at("resolution").at("too_coarse"));
    const json& gp = m.at("limits").at("general_public");
    EXPECT_EQ(row.at("general_public").at("percent_of_limit"), gp.at("percent_of_limit"));
    EXPECT_EQ(row.at("general_public").at("verdict"), gp.at("verdict"));
    EXPECT_EQ(row.at("occupational").at("percent_of_limit"),
              m.at("limits").at("occupational").at("percent_of_limit"));
    EXPECT_EQ(row.at("general_public").at("clear_beyond_m"),
              m.at("answer").at("general_public").at("clear_beyond_m"));
    const json& ranges = gp.at("exceedance_ranges");
    // The same distance must come out of the exceedance ranges: the end of the last one, or 0
    // where there is none because the limit is not exceeded.
    EXPECT_EQ(row.at("general_public").at("clear_beyond_m"),
              ranges.empty() ? json(0) : ranges.back().at("to_m"));
  }
}

// A hand-made list: two good rows around every kind of bad one, CR LF line ends.
TEST_F(StationsTool, BadRowsAreNamedByLineAndSkipped) {
  const std::string list = std::string("# stations\r\n") + kHeader +
                           "\r\n"
                           "A1,First,98,1000,0,30,1,1,,,\r\n"
                           "\r\n"
                           "A2,Typo,98,1O00,0,30,1,1,,,\r\n"
                           "A3,Short,98,1000,0,30,1,1\r\n"
                           "A4,Low,98,1000,0,1.5,1,1,,,\r\n"
                           "A5,Huge,98,1e308,0,30,1,1,,,\r\n"
                           "A6,\"Open,98,1000,0,30,1,1,,,\r\n"
                           "A7,Type,98,1000,0,30,Yagi,1,,,\r\n"
                           "A8,Last,98,1000,0,30,Horizontal loop,2,0.9,50,100";  // no line end
  Put(dir_ / "list.csv", list);
  const Result r = Run({"--stations", "list.csv"});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 3u) << r.out;
  // The leading 3 is the line in the list; 300 is the distance used where the row leaves its field
  // empty, while A8 gives its own 50 m and 100 points.
  EXPECT_EQ(out[1].substr(0, 14), "3,A1,First,300");
  EXPECT_EQ(out[2].substr(0, 18), "11,A8,Last,50,100,");
  EXPECT_EQ(r.err,
            "tolvane-sweep: list.csv: line 5: horizontal_erp_w \"1O00\" is not a number; the row "
            "is skipped\n"
            "tolvane-sweep: list.csv: line 6: the row has 8 fields where the header has 11; the "
            "row is skipped\n"
            "tolvane-sweep: list.csv: line 7: height_m \"1.5\" is not above 2 m, the height of "
            "the field point; the row is skipped\n"
            "tolvane-sweep: list.csv: line 8: station A5: the sweep failed (Number too large "
            "(overflow)); the row is skipped\n"
            "tolvane-sweep: list.csv: line 9: the quote at column 4 is not closed; the row is "
            "skipped\n"
            "tolvane-sweep: list.csv: line 10: antenna_type \"Yagi\" is not a type of the "
            "pattern file; the row is skipped\n"
            "tolvane-sweep: screened 2 stations, skipped 6 rows\n");
}

TEST_F(StationsTool, AListThatCannotBeScreenedWritesNothing) {
  fs::create_directory(dir_ / "folder");
  // Opening a fifo for reading normally blocks until a writer comes, and none does here, so a
  // plain open by the tool would hang the test.
  ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  // A case with content is first written as a file; one without leaves the path as it is: absent,
  // a folder, a fifo or a device. An empty string is content, so empty.csv exists with no bytes.
  const struct {
    const char* file;
    std::optional<std::string> content;
    const char* message;
    const char* input = nullptr;  // standard input
  } cases[] = {
      {"empty.csv", "", "empty.csv: the station list has no header line; it starts with id,"},
      {"comments.csv", "# nothing\n\n", "comments.csv: the station list has no header line"},
      {"semicolons.csv", "id;name;frequency_mhz\n",
       "semicolons.csv: line 1: the header has no column \"id;name;frequency_mhz\""},
      {"missing.csv", {}, "missing.csv: cannot open the station list: No such file or directory\n"},
      {"folder", {}, "folder: the station list is a folder"},
      // None of these is waited on or read for ever.
      {"fifo", {}, "fifo: the station list is not a regular file"},
      {"/dev/zero", {}, "/dev/zero: the station list is not a regular file"},
      {"-", {}, "standard input: the station list is a device, not a file", "/dev/zero"},
      {"long.csv", "# a\n" + std::string(kHeader) + std::string(70000, ' ') + "\n",
       "long.csv: line 2: the line is too long for a header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    if (c.content) Put(dir_ / c.file, *c.content);
    const Result r =
        c.input ? Run({"--stations", c.file}, fs::path(c.input)) : Run({"--stations", c.file});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string("tolvane-sweep: ") + c.message, 0), 0u) << r.err;
  }
}

// However long a line or a field, only its start is held: the row is named and skipped, and
// the lines after it keep their numbers.
TEST_F(StationsTool, LongLinesAndFieldsAreSkipped) {
  const std::string tail = "\",98,1000,0,30,1,1,,,";
  const auto row = [&](const std::string& id, const std::string& name) {
    return id + ",\"" + name + tail + "\r\n";
  };
  // A row whose line, without its end, has exactly so many bytes.
  const auto rowOf = [&](const std::string& id, char fill, std::size_t bytes) {
    // Takes off the id, the comma and opening quote, and the 21 bytes of tail: for A2 that leaves
    // a name of 65537 - 2 - 2 - 21 = 65512 bytes. The CR LF is outside the count.
    return row(id, std::string(bytes - id.size() - 2 - tail.size(), fill));
  };
  Put(dir_ / "list.csv", std::string(kHeader) + "\r\n" + row("A1", "First") +
                             rowOf("A2", 'x', 65537) + rowOf("A3", 'y', 65536) +
                             row("A4", std::string(1024, 'z')) + "#" + std::string(100000, '#') +
                             "\r\n" + row("A5", "Fifth") + "A6," + std::string(200000, 'w'));
  const Result r = Run({"--stations", "list.csv"});
  EXPECT_EQ(r.exitCode, 1);
  const auto out = Lines(r.out);
  ASSERT_EQ(out.size(), 4u) << r.err;
  EXPECT_EQ(out[1].substr(0, 14), "2,A1,First,300");
  EXPECT_EQ(out[2], "5,A4," + std::string(1024, 'z') + out[2].substr(out[2].find(",300,")));
  EXPECT_EQ(out[3].substr(0, 14), "7,A5,Fifth,300");
  EXPECT_EQ(r.err,
            "tolvane-sweep: list.csv: line 3: the line is longer than 65536 bytes; the row is "
            "skipped\n"
            "tolvane-sweep: list.csv: line 4: name \"" +
                std::string(40, 'y') +
                "...\" is longer than 1024 bytes; the row is skipped\n"
                "tolvane-sweep: list.csv: line 8: the line is longer than 65536 bytes; the row "
                "is skipped\n"
                "tolvane-sweep: screened 3 stations, skipped 3 rows\n");
}

// Names from the list reach a spreadsheet and a terminal: the CSV keeps a formula from being
// one and shows control characters as "\x1b"; JSON escapes them by its own rules; the
// messages and the table on standard error never hold one raw.
TEST_F(StationsTool, NamesAreSafeInEveryOutput) {
  // Two of the names need care in the source: the one with a NUL gives its length, 8, because a
  // plain literal would end at the NUL, and the Csi literal is split because \x9B followed by 2
  // would be read as one longer hex escape. C2 9B is the UTF-8 form of the control character
  // U+009B.
  const struct {
    std::string name;  // as the list holds it, quoted
    std::string csv;
    std::string json;  // the string as the JSON line writes it
  } cases[] = {
      {"Radio \"\"One\"\", FM", "\"Radio \"\"One\"\", FM\"", "\"Radio \\\"One\\\", FM\""},
      {"=HYPERLINK(\"\"http://x\"\",\"\"y\"\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\"",
       "\"=HYPERLINK(\\\"http://x\\\",\\\"y\\\")\""},
      {"+cmd|' /C calc'!A0", "'+cmd|' /C calc'!A0", "\"+cmd|' /C calc'!A0\""},
      {"-2+3", "'-2+3", "\"-2+3\""},
      {"@SUM(A1)", "'@SUM(A1)", "\"@SUM(A1)\""},
      {"\tTab", "'\\x09Tab", "\"\\tTab\""},
      {"North = 1", "North = 1", "\"North = 1\""},
      {"Red\x1b[31m", "Red\\x1b[31m", "\"Red\\u001b[31m\""},
      {std::string("Nul\0Byte", 8), "Nul\\x00Byte", "\"Nul\\u0000Byte\""},
      {"Del\x7f", "Del\\x7f", "\"Del\\u007f\""},
      {"Csi\xC2\x9B"
       "2J",
       "Csi\\u009b2J", "\"Csi\\u009b2J\""},
      {"M\xC3\xBCnchen", "M\xC3\xBCnchen", "\"M\xC3\xBCnchen\""},
  };
  std::string list = std::string(kHeader) + "\n";
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    list += "T" + std::to_string(k) + ",\"" + cases[k].name + "\",98,1000,0,30,1,1,,,\n";
  }
  list += "E\x1b]0;owned\x07,R,98,1e308,0,30,1,1,,,\n";  // a sweep that fails names its id
  // A pattern file's type name reaches the messages too.
  list += "P,R,98,1000,0,30,7,1,,,\n";
  Put(dir_ / "list.csv", list);
  // The copied file has six types, so the appended one is number 7, which row P asks for. Slurp()
  // has returned the old text before Put() replaces the file.
  Put(dir_ / "tolvane.ANT",
      Slurp(dir_ / "tolvane.ANT") + "[Bad\x1b[2J]\r\nHorizontal Data = 1.0000,\r\n");
  // 20 is more than the stations screened, so the table on standard error has room for them all,
  // the awkward names included.
  const Result csv = Run({"--stations", "list.csv", "--top", "20"});
  // This variable hides the type json, but json::parse below still finds the type, because the
  // lookup of a name in front of :: passes over variables.
  const Result json = Run({"--stations", "list.csv", "--json"});
  ASSERT_EQ(csv.exitCode, 1) << csv.err;
  const auto rows = Lines(csv.out);
  const auto objects = Lines(json.out);
  ASSERT_EQ(rows.size(), std::size(cases) + 1);
  ASSERT_EQ(objects.size(), std::size(cases));
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].csv);
    const std::string lead = std::to_string(k + 2) + ",T" + std::to_string(k) + ",";
    EXPECT_EQ(rows[k + 1].substr(0, lead.size() + cases[k].csv.size() + 1),
              lead + cases[k].csv + ",");
    EXPECT_NE(objects[k].find("\"name\":" + cases[k].json + ","), std::string::npos) << objects[k];
    EXPECT_EQ(json::parse(objects[k]).at("name"), AsUtf8Name(cases[k].name));
  }
  EXPECT_NE(csv.err.find("line 14: station E\\x1b]0;owned\\x07: the sweep failed"),
            std::string::npos)
      << csv.err;
  EXPECT_NE(csv.err.find("line 15: the pattern of antenna type 7 (\"Bad\\x1b[2J\")"),
            std::string::npos)
      << csv.err;
  EXPECT_NE(csv.err.find("  Red\\x1b[31m  "), std::string::npos) << csv.err;
  for (const Result* r : {&csv, &json}) {
    for (const std::string* text : {&r->out, &r->err}) {
      EXPECT_EQ(std::count_if(text->begin(), text->end(),
                              [](char c) { return c != '\n' && IsControlByte(c); }),
                0)
          << *text;
    }
  }
}

// --check counts a station over either tier's limit.
TEST_F(StationsTool, CheckCountsEitherTier) {
  // An isotropic element 10 m up, 100 W each way: 104 uW/cm^2 straight below.
  Put(dir_ / "list.csv", std::string(kHeader) + "\nA1,One,98,100,100,10,1,1,,100,\n");
  // About 104 lies far above 1 and far below 1000000, so each of the first two cases exceeds
  // exactly one tier's limit, and the third neither.
  const struct {
    const char* limits;
    int exitCode;
    const char* summary;
  } cases[] = {
      {"1000000,1", 3, "screened 1 station; 1 exceeds a limit\n"},
      {"1,1000000", 3, "screened 1 station; 1 exceeds a limit\n"},
      {"1000000,1000000", 0, "screened 1 station; 0 exceed a limit\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limits);
    const Result r = Run({"--stations", "list.csv", "--limit-values", c.limits, "--check"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.err, std::string("tolvane-sweep: ") + c.summary);
  }
}

// No model.TOL is created, so the cases that name it also show that the options are judged before
// a missing model is reported.
TEST_F(StationsTool, OptionsThatDoNotGoWithAList) {
  Put(dir_ / "list.csv", std::string(kHeader) + "\nA1,First,98,1000,0,30,1,1,,,\n");
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--stations", "list.csv", "model.TOL"}, "--stations takes no a model"},
      {{"--stations", "list.csv", "--csv"}, "--stations takes no --csv"},
      {{"--stations", "list.csv", "--points", "10"}, "--stations takes no --points"},
      {{"--stations", "list.csv", "--limits", "us", "--frequency", "98"},
       "--stations takes no --frequency"},
      {{"--stations", "list.csv", "--check"}, "--check needs --limits or --limit-values"},
      {{"--stations", "list.csv", "--top", "0"}, "--top takes a number of stations"},
      {{"--stations", "list.csv", "--threads", "x"}, "--threads takes a number from 1 to 1024"},
      {{"model.TOL", "--top", "3"}, "--top goes with --stations"},
      {{"--stations", "list.csv", "--json", "--curve"}, "--curve goes with a MODEL or --site"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(std::string("tolvane-sweep: ") + c.reason, 0), 0u) << r.err;
  }
}

// Isotropic elements 10 m up: the maximum is straight below, K / 64 with K the ERP's share.
TEST_F(StationsTool, TheWorstStationsInATable) {
  // The strong stations give 2088 uW/cm^2 below the antenna: 1044 % of 200 for the general public
  // and 208.8 % of 1000 for occupational. W1 has a twentieth of that ERP, so 104 uW/cm^2 or 52 %;
  // three of the four therefore exceed a limit, and W1 falls outside the table.
  Put(dir_ / "list.csv", std::string(kHeader) +
                             "\n"
                             "W1,Weak,98,100,100,10,1,1,,100,\n"
                             "S1,Strong,98,2000,2000,10,1,1,,100,\n"
                             "F1,Far off the band,5000,2000,2000,10,1,1,,100,\n"
                             "S2,Strong again,98,2000,2000,10,1,1,,100,\n");
  Result r = Run({"--stations", "list.csv", "--limits", "us", "--top", "3", "--check"});
  EXPECT_EQ(r.exitCode, 3);
  // At 5 GHz the US general-public limit is 1000 uW/cm^2, so F1 is less far above it.
  EXPECT_NE(r.err.find("screened 4 stations; 3 exceed a limit\n"
                       "The 3 worst of 4 stations, by the percent of the general public limit:\n"
                       "rank  line  id  name              max µW/cm²  at m  general public %  "
                       "occupational %  verdict\n"
                       "   1     3  S1  Strong                  2088     0              1044  "
                       "         208.8  exceeds\n"
                       "   2     5  S2  Strong again            2088     0              1044  "
                       "         208.8  exceeds\n"
                       "   3     4  F1  Far off the band        2088     0             208.8  "
                       "         41.76  exceeds\n"),
            std::string::npos)
      << r.err;

  r = Run({"--stations", "list.csv", "--top", "2"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto err = Lines(r.err);
  ASSERT_EQ(err.size(), 5u) << r.err;
  EXPECT_EQ(err[1], "The 2 worst of 4 stations, by the maximum power density:");
  EXPECT_EQ(err[3].substr(0, 16), "   1     3  S1  ");
  EXPECT_EQ(err[4].substr(0, 16), "   2     4  F1  ");
}

TEST_F(StationsTool, StandardInputAndAFileReplacedAtTheEnd) {
  Generate(30, 5, "list.csv");
  const Result plain = Run({"--stations", "list.csv"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  Put(dir_ / "screen.csv", "the previous screen\n");
  const Result r = Run({"--stations", "-", "--out", "screen.csv"}, dir_ / "list.csv");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Slurp(dir_ / "screen.csv"), plain.out);

  // Neither the list nor the pattern file is ever the output.
  const std::string list = Slurp(dir_ / "list.csv");
  const std::string patterns = Slurp(dir_ / "tolvane.ANT");
  for (const char* target : {"list.csv", "tolvane.ANT"}) {
    SCOPED_TRACE(target);
    const Result refused = Run({"--stations", "list.csv", "--out", target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find(target + std::string(": --out names the input file")),
              std::string::npos)
        << refused.err;
    // A refusal that came after the output had been opened for writing could already have emptied
    // the file, so the contents are compared and not just the message.
    EXPECT_EQ(Slurp(dir_ / "list.csv"), list);
    EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), patterns);
  }
}

TEST_F(StationsTool, AProgressLineOnlyOnATerminal) {
  Generate(600, 9, "list.csv");
  const Result pipe = Run({"--stations", "list.csv", "--threads=1"});
  ASSERT_EQ(pipe.exitCode, 0) << pipe.err;
  EXPECT_EQ(pipe.err.find('\r'), std::string::npos) << pipe.err;

  int master = -1;
  int slave = -1;
  // Only asks whether the system can give a terminal; the pair is closed again, as RunProgram() is
  // told to use one of its own. Without one the rest is skipped, after the part without a terminal
  // has been checked.
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    GTEST_SKIP() << "no terminal can be opened here";
  }
  ::close(master);
  ::close(slave);
  const Result tty =
      RunProgram(TOLVANE_SWEEP_TOOL, {"--stations", "list.csv", "--threads=1"}, {}, true);
  ASSERT_EQ(tty.exitCode, 0) << tty.err;
  EXPECT_NE(tty.err.find("\r["), std::string::npos) << tty.err;
  EXPECT_NE(tty.err.find("100%  600 stations"), std::string::npos) << tty.err;
  EXPECT_NE(tty.err.find("left"), std::string::npos) << tty.err;
  // The progress must not reach standard output, so the rows are the same with and without it.
  EXPECT_EQ(tty.out, pipe.out);
}

}  // namespace
}  // namespace tolvane
