// tolvane-sweep's heights, sites and maps, run as a process in a temporary directory.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Slurp;

constexpr double kPi = 3.14159265358979;

// The fixture directory is a macro set by the build; wrapping it in std::string first lets + join
// the pieces.
std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/model/" + name;
}

// The example model: an isotropic element 10 m up, both ERPs 100 W, 100 m in 100 intervals.
double Isotropic(double x, double h) {
  // Power density in uW/cm^2 at horizontal distance x and height h, falling with the squared slant
  // distance from the element at 10 m. At x = 0, h = 2 it is 6681.96 / 64 = 104.4056, the figure
  // that recurs in the tests below. The point x = 0, h = 10 is the element itself and would divide
  // by zero.
  return 256.0 * (2 * 164.0) / (4 * kPi) / ((10 - h) * (10 - h) + x * x);
}

using Result = test_support::ToolResult;

// The CSV's second column.
std::vector<double> Densities(const std::string& csv) {
  // Skips the header line and reads from behind the first comma of each other line, where strtod
  // stops by itself at the end of the number. Empty text gives an empty vector, which the callers'
  // size checks catch.
  std::vector<double> values;
  const auto lines = SplitLines(csv);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    values.push_back(std::strtod(lines[i].c_str() + lines[i].find(',') + 1, nullptr));
  }
  return values;
}

// Gives each test its own directory with the example model and a pattern file, and runs the tool
// there, so relative names in arguments and site files refer to these copies.
class SiteTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests pass no pattern option; the tool reads tolvane.ANT from the working directory
    // unasked, so the copy has to bear this name.
    fs::copy_file(Fixture("unity.ANT"), dir_ / "tolvane.ANT");
    fs::copy_file(Fixture("sweep_example.tol"), dir_ / "a.TOL");
  }

  Result Run(std::vector<std::string> args) {
    return test_support::RunTool(TOLVANE_SWEEP_TOOL, std::move(args), dir_);
  }

  // Replaces any earlier site file. The temporary stream is closed at the end of the statement, so
  // the text is on disk before the next Run.
  void WriteSite(const std::string& text) { std::ofstream(dir_ / "site.toml") << text; }

  // Must stay declared before dir_, which is initialised from it; members are constructed in order
  // of declaration.
  test_support::TempDir temp_{"tolvane_site_"};
  fs::path dir_ = temp_.path();
};

// The example model once from its file and once inline: twice the one antenna.
constexpr const char* kTwinSite = R"(distance = 100
points = 100
[[antenna]]
name = "from the model"
frequency = 98.1
model = "a.TOL"
[[antenna]]
name = "inline"
frequency = 101.5
horizontal_erp = 100
vertical_erp = 100
height = 10
type = 1
)";

// Two metres is the default height, so naming it must leave both output streams identical. Other
// heights are held against the closed form instead.
TEST_F(SiteTool, HeightTwoIsTheUsualCurveAndOtherHeightsFollowTheClosedForm) {
  const Result plain = Run({"a.TOL"});
  const Result two = Run({"a.TOL", "--height", "2"});
  ASSERT_EQ(two.exitCode, 0) << two.err;
  EXPECT_EQ(two.out, plain.out);
  EXPECT_EQ(two.err, plain.err);

  // All three heights lie below the element at 10 m, which the tool requires. Right under the
  // element, 7.5 m gives 6681.96 / 6.25, about 1069 uW/cm^2.
  for (const char* h : {"0", "1", "7.5"}) {
    const Result r = Run({"a.TOL", "--csv", "--height", h});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto p = Densities(r.out);
    // 100 intervals have 101 end points, one for each metre, so the index below is also the
    // distance in metres.
    ASSERT_EQ(p.size(), 101u);
    for (int i = 0; i <= 100; i += 25) {
      EXPECT_NEAR(p[i], Isotropic(i, std::atof(h)), 1e-12 * p[i]) << h << " " << i;
    }
  }
}

// The averaged curve is the plain mean of the power densities at each distance. The first case
// gives no heights and so pins the default range, ten heights from 0.2 to 2 m.
TEST_F(SiteTool, AverageOverTheHeights) {
  const struct {
    std::vector<std::string> extra;
    std::vector<double> heights;
  } cases[] = {
      {{}, {0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 1.6, 1.8, 2.0}},
      {{"--heights", "0:0.5:1.5"}, {0, 0.5, 1.0, 1.5}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"a.TOL", "--csv", "--average"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto p = Densities(r.out);
    ASSERT_EQ(p.size(), 101u);
    for (int i : {0, 40, 100}) {
      double sum = 0;
      // For the range 0:0.5:1.5 at distance 0 the terms are 66.8, 74.0, 82.5 and 92.5, with a mean
      // of 79.0.
      for (double h : c.heights) sum += Isotropic(i, h);
      EXPECT_NEAR(p[i], sum / c.heights.size(), 1e-12 * p[i]) << i;
    }
    const std::string worst = "m above ground.";
    EXPECT_NE(r.err.find("The worst height gives "), std::string::npos) << r.err;
    // The worst height is the topmost, being nearest to the element, and the worst distance is 0:
    // hence 2 m for the default heights and 1.5 m for the given ones.
    EXPECT_NE(
        r.err.find(" at 0 meters, " + std::string(c.extra.empty() ? "2" : "1.5") + " " + worst),
        std::string::npos)
        << r.err;
  }
}

// The maximum and the percentages must come from the mean over the heights, while the worst single
// height is reported separately under evaluation.
TEST_F(SiteTool, JsonSummaryIsOfTheAveragedCurveAndNamesItsHeights) {
  const Result r = Run({"a.TOL", "--average", "--heights", "1:0.5:2", "--json", "--limits", "us"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  // 82.5, 92.5 and 104.4 average to 93.1 uW/cm^2; taking the worst height instead would give
  // 104.4.
  const double mean = (Isotropic(0, 1) + Isotropic(0, 1.5) + Isotropic(0, 2)) / 3;
  EXPECT_NEAR(doc["maximum"]["power_density_uW_per_cm2"].get<double>(), mean, 1e-12 * mean);
  // The US general public limit here is 200 uW/cm^2, so the percentage is 100 * mean / 200, or
  // mean / 2: about 46.6.
  EXPECT_NEAR(doc["limits"]["general_public"]["percent_of_limit"].get<double>(), mean / 2,
              1e-12 * mean);
  EXPECT_EQ(doc["evaluation"]["evaluation_heights_m"], nlohmann::json::array({1, 1.5, 2}));
  EXPECT_EQ(doc["evaluation"]["worst"]["height_m"], 2);
  EXPECT_EQ(doc["evaluation"]["worst"]["distance_m"], 0);
  // Without heights the summary is as it always was.
  EXPECT_FALSE(nlohmann::json::parse(Run({"a.TOL", "--json"}).out).contains("evaluation"));
}

// One antenna comes from a model file and the other is spelled out in the site file. A sum of
// exactly twice the single curve shows that both ways of describing it lead to the same antenna.
TEST_F(SiteTool, SiteOfTwoIdenticalAntennasIsTwiceOne) {
  WriteSite(kTwinSite);
  const Result one = Run({"a.TOL", "--csv"});
  const Result site = Run({"--site", "site.toml", "--csv"});
  ASSERT_EQ(site.exitCode, 0) << site.err;
  const auto p1 = Densities(one.out);
  const auto p2 = Densities(site.out);
  ASSERT_EQ(p2.size(), p1.size());
  for (std::size_t i = 0; i < p1.size(); ++i) EXPECT_NEAR(p2[i], 2 * p1[i], 1e-13 * p2[i]) << i;
  // The figure is one antenna's density at distance 0 and 2 m height, 6681.96 / 64. The escapes
  // are the UTF-8 bytes of the micro sign and the superscript two.
  EXPECT_NE(site.err.find("inline: 104.405642668283 \xC2\xB5W/cm\xC2\xB2 (50 % of the site)"),
            std::string::npos)
      << site.err;
}

// A name from the site file is shown on the terminal with its control characters escaped.
TEST_F(SiteTool, AntennaNamesReachTheTerminalWithoutTheirControlCharacters) {
  std::string site = kTwinSite;
  site.replace(site.find("\"inline\""), 8, "\"in\\u001b[2Jline\"");
  WriteSite(site);
  const Result r = Run({"--site", "site.toml", "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  // The escaped form must appear in place of the character, so a name that was merely stripped of
  // it would fail here.
  EXPECT_NE(r.err.find("in\\x1b[2Jline: 104.405642668283"), std::string::npos) << r.err;
}

// As a percent of the general public limit each antenna counts against its own limit at its own
// frequency, whatever --frequency says; a site on one frequency keeps the curve's own percent.
TEST_F(SiteTool, PercentCurveTakesEachAntennaAtItsOwnFrequency) {
  // Shared by the runs of the site in this test, so what varies between them is the site file and,
  // later, the added --frequency.
  const std::vector<std::string> percent = {"--site",  "site.toml", "--csv", "--units",
                                            "percent", "--limits",  "us"};
  std::string one = kTwinSite;
  // Cuts from the second antenna to the end of the text, leaving a site with just the model at
  // 98.1 MHz.
  one.erase(one.find("[[antenna]]\nname = \"inline\""));
  WriteSite(one);
  const Result single = Run(percent);
  ASSERT_EQ(single.exitCode, 0) << single.err;
  const Result model = Run({"a.TOL", "--csv", "--units", "percent", "--limits", "us"});
  // Compared as text, not within a tolerance: a site of one antenna must print the very bytes that
  // its model prints alone.
  EXPECT_EQ(single.out, model.out);
  EXPECT_EQ(single.out.substr(0, single.out.find('\n')),
            "distance_m,percent_of_general_public_limit");

  // Twice one antenna, both with the FM band's 200 uW/cm^2.
  WriteSite(kTwinSite);
  const auto twin = Densities(Run(percent).out);
  const auto p1 = Densities(model.out);
  ASSERT_EQ(twin.size(), p1.size());
  for (std::size_t i = 0; i < p1.size(); ++i) EXPECT_NEAR(twin[i], 2 * p1[i], 1e-12 * twin[i]);

  // At 600 MHz the general public limit is 400 uW/cm^2: that antenna counts half as much.
  std::string mixed = kTwinSite;
  // The number is the length of the replaced text, 12 characters up to the value and 5 for it; a
  // changed frequency in kTwinSite needs both adjusted.
  mixed.replace(mixed.find("frequency = 101.5"), 17, "frequency = 600");
  WriteSite(mixed);
  // The expected factor is 1 + 200 / 400 = 1.5 for both options. If --frequency were applied to
  // both antennas, 98 would give 2 and 600 would give 1, so either mistake shows.
  for (const char* frequency : {"98", "600"}) {
    std::vector<std::string> args = percent;
    args.insert(args.end(), {"--frequency", frequency});
    const Result r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto p = Densities(r.out);
    ASSERT_EQ(p.size(), p1.size());
    for (std::size_t i = 0; i < p1.size(); ++i) {
      EXPECT_NEAR(p[i], 1.5 * p1[i], 1e-12 * p[i]) << frequency << " " << i;
    }
  }

  // The US limits end at 100 GHz: an antenna above has none, so there is no percent to give.
  mixed.replace(mixed.find("frequency = 600"), 15, "frequency = 200000");
  // Frequencies are in MHz, so 200000 is 200 GHz, beyond the end of the limits for one of the two
  // antennas.
  WriteSite(mixed);
  const Result none = Run(percent);
  EXPECT_EQ(none.exitCode, 1);
  // The refusal has to come before any output: not even the CSV header may be printed.
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("needs a general public limit at the frequency of every antenna"),
            std::string::npos)
      << none.err;
}

// Checks one site above the general public limit and, with every ERP halved, below it. The
// verdict, the exit status and the list of responsible antennas have to change together.
TEST_F(SiteTool, SiteJsonNamesTheSharesAndTheResponsibleAntennas) {
  // 208.8 uW/cm^2 below the tower: above the US 200, each antenna 52 % of it.
  WriteSite(kTwinSite);
  const Result r = Run({"--site", "site.toml", "--json", "--limits", "us", "--check"});
  ASSERT_EQ(r.exitCode, 3) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  EXPECT_EQ(doc["points"], 101);
  EXPECT_NEAR(doc["maximum"]["power_density_uW_per_cm2"].get<double>(), 2 * Isotropic(0, 2), 1e-9);
  ASSERT_EQ(doc["antennas"].size(), 2u);
  for (const auto& a : doc["antennas"]) {
    EXPECT_EQ(a["share_percent"], 50);
    // 104.4056 of 200 uW/cm^2.
    EXPECT_NEAR(a["general_public"]["percent_of_limit"].get<double>(), 52.2028, 1e-4);
    // Neither antenna passes the limit alone; both are responsible because their sum does. Against
    // the occupational 1000 uW/cm^2 the same sum is about 21 %, so nobody is.
    EXPECT_EQ(a["general_public"]["responsible"], true);
    EXPECT_EQ(a["occupational"]["responsible"], false);
  }
  EXPECT_EQ(doc["antennas"][1]["horizontal_erp_w"], 100);
  EXPECT_EQ(doc["limits"]["general_public"]["verdict"], "exceeds");
  EXPECT_EQ(doc["limits"]["general_public"]["responsible"],
            nlohmann::json::array({"from the model", "inline"}));
  EXPECT_EQ(doc["limits"]["occupational"]["verdict"], "within");
  // The one answer is the sum's, and the conditions say each antenna had its own frequency.
  EXPECT_EQ(doc["answer"]["within"], false);
  EXPECT_NEAR(doc["answer"]["general_public"]["worst_percent"].get<double>(), 2 * 52.2028, 1e-3);
  EXPECT_EQ(doc["answer"]["general_public"]["at_m"], 0);
  // By the closed form the sum falls to 200 uW/cm^2 where 64 + x^2 = 66.8, about 1.7 m out. The
  // occupational limit is not reached at any distance, which gives 0.
  EXPECT_GT(doc["answer"]["general_public"]["clear_beyond_m"].get<double>(), 0);
  EXPECT_EQ(doc["answer"]["occupational"]["clear_beyond_m"], 0);
  EXPECT_EQ(doc["conditions"]["each_antenna_at_its_own_frequency"], true);
  // With 98.1 and 101.5 MHz in one site there is no single frequency to state, so the field is
  // null.
  EXPECT_TRUE(doc["conditions"]["frequency_MHz"].is_null());

  // Half the ERP each: 104 uW/cm^2 in all, within the limit; nobody is responsible.
  std::string half = kTwinSite;
  // Writes the first antenna out inline with 50 W. The two replacements after it search for 100
  // and therefore find the second antenna, since the first now holds 50.
  half.replace(half.find("model = \"a.TOL\""), 15,
               "horizontal_erp = 50\nvertical_erp = 50\nheight = 10\ntype = 1");
  half.replace(half.find("horizontal_erp = 100"), 20, "horizontal_erp = 50");
  half.replace(half.find("vertical_erp = 100"), 18, "vertical_erp = 50");
  WriteSite(half);
  const Result within = Run({"--site", "site.toml", "--json", "--limits", "us", "--check"});
  ASSERT_EQ(within.exitCode, 0) << within.err;
  const auto doc2 = nlohmann::json::parse(within.out);
  EXPECT_EQ(doc2["limits"]["general_public"]["verdict"], "within");
  EXPECT_TRUE(doc2["limits"]["general_public"]["responsible"].empty());
}

// Inputs must be recognised by the file they lead to, not by spelling: the cases reach them
// through a detour in the path, a hard link and a symbolic link, for the curve, the map and the
// plot.
TEST_F(SiteTool, NoOutputMayBeAFileTheSiteReads) {
  // The site names a model under a picture's name, so that every output can be aimed at it.
  WriteSite(R"(distance = 100
points = 10
[[antenna]]
name = "model"
frequency = 98
model = "sub/../m.pdf"
[[antenna]]
name = "inline"
frequency = 98
horizontal_erp = -1
vertical_erp = 1
height = 10
type = 1
)");
  // The directory has to exist for sub/../m.pdf to resolve at all.
  fs::create_directory(dir_ / "sub");
  fs::copy_file(dir_ / "a.TOL", dir_ / "m.pdf");
  // A hard link has no target to follow: its path looks unrelated to site.toml, and just the
  // identity of the file reveals it.
  fs::create_hard_link(dir_ / "site.toml", dir_ / "hard.OUT");
  fs::create_symlink("m.pdf", dir_ / "link.pdf");
  const std::string site = Slurp(dir_ / "site.toml");
  const std::string model = Slurp(dir_ / "m.pdf");
  const std::string patterns = Slurp(dir_ / "tolvane.ANT");
  const struct {
    std::vector<std::string> outputs;
    std::string refused;  // path and option as said
    std::string input;
  } cases[] = {
      {{"-o", "site.toml"}, "site.toml: --out", "site.toml"},
      {{"-o", "hard.OUT"}, "hard.OUT: --out", "site.toml"},
      {{"-o", "./sub/../m.pdf"}, "./sub/../m.pdf: --out", "sub/../m.pdf"},
      {{"-o", "tolvane.ANT"}, "tolvane.ANT: --out", "tolvane.ANT"},
      // Refused before the curve, which is fine, is written.
      {{"-o", "fresh.OUT", "--map", "m.pdf"}, "m.pdf: --map", "sub/../m.pdf"},
      {{"-o", "fresh.OUT", "--map", "hard.OUT"}, "hard.OUT: --map", "site.toml"},
      {{"-o", "fresh.OUT", "--plot", "link.pdf"}, "link.pdf: --plot", "sub/../m.pdf"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--site", "site.toml"};
    args.insert(args.end(), c.outputs.begin(), c.outputs.end());
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1) << c.refused << "\n" << r.err;
    // The message quotes the output as typed on the command line and the input as the site file
    // spells it, so the two can look different though they are one file.
    EXPECT_NE(r.err.find(c.refused + " names the input file " + c.input + "; nothing was written"),
              std::string::npos)
        << r.err;
    // All three inputs are compared after each case, so a refusal that had already truncated one
    // would be caught at the case that did it.
    EXPECT_EQ(Slurp(dir_ / "site.toml"), site);
    EXPECT_EQ(Slurp(dir_ / "m.pdf"), model);
    EXPECT_EQ(Slurp(dir_ / "tolvane.ANT"), patterns);
    // In the cases with two outputs the first is acceptable. Its absence shows that all targets
    // are checked before any is written.
    EXPECT_FALSE(fs::exists(dir_ / "fresh.OUT")) << c.refused;
  }
  // The inline antenna's negative ERP is said as in a model file; the run goes on.
  const Result fine = Run({"--site", "site.toml", "-o", "fresh.OUT"});
  // The same -o fresh.OUT succeeds by itself, so the refusals above came from the second output.
  EXPECT_EQ(fine.exitCode, 0) << fine.err;
  EXPECT_NE(fine.err.find("tolvane-sweep: site.toml:7: antenna \"inline\": Horizontal ERP (W) "
                          "\"-1\" is a negative ERP\n"),
            std::string::npos)
      << fine.err;
  EXPECT_TRUE(fs::exists(dir_ / "fresh.OUT"));
}

TEST_F(SiteTool, MapHoldsEveryDistanceAtEveryHeight) {
  // --points replaces the model's 100 intervals with 10 over the same 100 m, which gives 11
  // distances, 10 m apart, at each of the 5 heights from 0 to 2.
  const Result r = Run({"a.TOL", "--map", "map.csv", "--map-heights", "0:0.5:2", "--points", "10"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto lines = SplitLines(Slurp(dir_ / "map.csv"));
  ASSERT_EQ(lines.size(), 1u + 5 * 11);
  EXPECT_EQ(lines[0], "distance_m,height_m,power_density_uW_per_cm2");
  for (std::size_t i = 1; i < lines.size(); ++i) {
    double x = 0, y = 0, s = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf,%lf,%lf", &x, &y, &s), 3) << lines[i];
    EXPECT_EQ(x, 10.0 * ((i - 1) % 11)) << lines[i];
    const std::size_t row = (i - 1) / 11;
    EXPECT_EQ(y, 0.5 * static_cast<double>(row)) << lines[i];
    EXPECT_NEAR(s, Isotropic(x, y), 1e-13 * s) << lines[i];
  }
  // The curve itself is unchanged by the map.
  EXPECT_EQ(r.out, Run({"a.TOL", "--points", "10"}).out);

  WriteSite(kTwinSite);
  // Without --map-heights the map uses its default range, and 4 intervals give 5 distances for
  // each height.
  const Result site = Run({"--site", "site.toml", "--map", "site.csv", "--points", "4"});
  ASSERT_EQ(site.exitCode, 0) << site.err;
  EXPECT_EQ(SplitLines(Slurp(dir_ / "site.csv")).size(), 1u + 21 * 5);  // 0:0.1:2
}

// In these cases status 2 stands for options that are malformed or contradict each other, and
// status 1 for a well-formed command that fails on its files, values or size.
TEST_F(SiteTool, RefusesWhatMakesNoSense) {
  WriteSite(kTwinSite);
  std::ofstream(dir_ / "bad.toml") << "distance = 100\n[[antenna]]\nname = \"x\"\n"
                                      "frequency = 98\nmodel = \"a.TOL\"\nheight = 3\n";
  std::ofstream(dir_ / "huge.toml") << "distance = 100\n[[antenna]]\nname = \"h\"\n"
                                       "frequency = 98\nhorizontal_erp = 1.5e308\n"
                                       "vertical_erp = 1\nheight = 10\ntype = 1\n"
                                       "elements = 1\nspacing = 1\n";
  std::ofstream(dir_ / "missing.toml") << "distance = 100\n[[antenna]]\nname = \"x\"\n"
                                          "frequency = 98\nmodel = \"nothing.TOL\"\n";
  // Ranges are written first:step:last. 0:0.001:9 makes 9001 heights, and times 32768 points that
  // is about 295 million values; the map's 901 heights make about 29.5 million. The range 5:5:10
  // ends at 10 m, the height of the antenna itself.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  } cases[] = {
      {{"a.TOL", "--height", "-1"}, 2, "--height takes a number of metres"},
      {{"a.TOL", "--height", "2m"}, 2, "--height takes a number of metres"},
      {{"a.TOL", "--heights", "0:1:2"}, 2, "--heights are the heights of --average"},
      {{"a.TOL", "--average", "--heights", "2:1:0"}, 2, "below the first"},
      {{"a.TOL", "--average", "--height", "1"}, 2, "give one or the other"},
      {{"a.TOL", "--site", "site.toml"}, 2, "--site takes the place of MODEL"},
      {{"a.TOL", "--map-heights", "0:1:2"}, 2, "--map-heights are the heights of --map"},
      {{"a.TOL", "--height", "10"}, 1, "evaluation height of 10 meters"},
      {{"a.TOL", "--map", "m.csv", "--map-heights", "0:5:15"}, 1, "evaluation height of 15"},
      // A typo in a range must not take all memory.
      {{"a.TOL", "--average", "--heights", "0:0.001:9", "--points", "32767"},
       1,
       "9001 heights x 1 antennas x 32768 points are more than 16777216 values"},
      {{"a.TOL", "--map", "m.csv", "--map-heights", "0:0.01:9", "--points", "32767"},
       1,
       "a map of 901 heights x 32768 points is more than 16777216 values"},
      {{"--site", "bad.toml"}, 1, "bad.toml:6: antenna 1 names a model file and gives values"},
      {{"--site", "missing.toml"},
       1,
       "tolvane-sweep: missing.toml:5: the model file nothing.TOL of antenna \"x\": No such file "
       "or directory\n"},
      {{"--site", "none.toml"}, 1, "none.toml: cannot be read: No such file or directory\n"},
      {{"--site", "huge.toml"}, 1, "huge.toml:2: antenna \"h\": Number too large (overflow)\n"},
      {{"--site", "site.toml", "--average", "--heights", "5:5:10"},
       1,
       "antenna \"from the model\""},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Two of the cases ask for this map; a refused command must not leave a file behind, not even
    // an empty one.
    EXPECT_FALSE(fs::exists(dir_ / "m.csv"));
  }
  // At 2 m the window's own message.
  const Result low = Run({Fixture("sweep_height_two.tol"), "--average"});
  // The default averaging heights end at 2 m, and a conflict at that height keeps its own wording,
  // unlike the "evaluation height of" message expected for other heights above.
  EXPECT_EQ(low.exitCode, 1);
  EXPECT_NE(low.err.find("must be greater than two meters."), std::string::npos) << low.err;
}

}  // namespace
}  // namespace tolvane
