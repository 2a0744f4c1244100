// The batch tool's exposure-limit options, run as a process in a temporary directory.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/support/run_tool.hpp"
#include "tests/support/test_files.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test_support::Put;
using test_support::Slurp;

// Enough digits for the tightest check here, a relative 1e-12. A rounder value such as 3.1416, off
// by about 2 parts in a million, would fail it.
constexpr double kPi = 3.14159265358979;

using Result = test_support::ToolResult;

// A model of one isotropic element 10 m up with ERP watts in each polarisation, swept over
// 100 m. Its curve is S(x) = K / (64 + x^2), K = 256 * 2 * 1.64 * ERP / (4 pi).
std::string IsotropicModel(int erp) {
  // The same whole number of watts goes into both polarisations, so K() can count the ERP twice.
  const std::string e = std::to_string(erp);
  // This first line is exactly 26 characters long with its CR and LF. OpenRangeAndUndefinedTiers
  // cuts it off by that length to put in another distance, so a change in its width has to be made
  // in that test too.
  return "Distance (meters)  = 100\r\n"
         "Horizontal ERP (W) = " +
         e +
         "\r\n"
         "Vertical ERP (W)   = " +
         e +
         "\r\n"
         "Antenna Height (m) = 10\r\n"
         "Antenna Type       = 1     'Unity\r\n"
         "Number of Elements = 1\r\n"
         "Element Spacing    = 1\r\n"
         "Y-axis (Linear)    = -1\r\n"
         "X-axis Setup       = 0, 1000\r\n";
}
// Expected values come from this closed form, not from the tool. 1.64 turns ERP into isotropic
// power, and 256 is the reflection factor 2.56 times 100, the step from W/m^2 to uW/cm^2. The 64
// that goes with it is the squared height difference, (10 - 2)^2, for the default evaluation
// height of 2 m. K(100) is about 6682, so the peak is 6682 / 64 = 104.4.
double K(int erp) { return 256 * (2 * 1.64 * erp) / (4 * kPi); }
// Solves K / (64 + x^2) = limit for x. The limit must lie below the peak K / 64, or the root is of
// a negative number and gives NaN. For 2000 W, a limit of 200 gives sqrt(668.2 - 64) = 24.58 m and
// a limit of 1000 gives 8.345 m.
double Crossing(int erp, double limit) { return std::sqrt(K(erp) / limit - 64); }

// GoogleTest builds a new fixture object for each test, so files one test writes are not seen by
// another. SetUp fills the folder, Run starts the tool in it, and the tests compare exit status,
// output and written files with values from K() and Crossing().
class ComplianceTool : public ::testing::Test {
 protected:
  // The models name antenna type 1, 'Unity, so a pattern file has to be in the working directory
  // as tolvane.ANT before the tool runs. With its flat pattern the curve depends on distance
  // alone, which is what makes the closed form hold.
  void SetUp() override {
    fs::copy_file(std::string(TOLVANE_FIXTURES) + "/model/unity.ANT", dir_ / "tolvane.ANT");
    Put(dir_ / "weak.TOL", IsotropicModel(100));     // 104 uW/cm^2 at most
    Put(dir_ / "strong.TOL", IsotropicModel(2000));  // 2088 uW/cm^2 at most
  }

  // The tool runs in dir_, so the bare file names in the arguments, such as weak.TOL, are the
  // files the test has put there.
  Result Run(std::vector<std::string> args) {
    return test_support::RunTool(TOLVANE_SWEEP_TOOL, std::move(args), dir_);
  }

  // Must stay declared before dir_: members are initialised in the order of declaration, and dir_
  // takes its value from this one.
  test_support::TempDir temp_{"tolvane_compliance_"};
  fs::path dir_ = temp_.path();
};

// Every number in the text is the shortest that reads back to its double, in one form for
// its magnitude.
void ExpectShortestNumbers(const std::string& text) {
  // Takes a number only straight after a colon and space, an opening bracket or a comma and space.
  // A quoted value does not match there, because its quote comes first. The first group holds the
  // number without what precedes it.
  static const std::regex number(R"((?:: |\[|, )(-?[0-9][0-9.eE+-]*))");
  int seen = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it) {
    const std::string token = (*it)[1];
    const double v = std::strtod(token.c_str(), nullptr);
    // Plain decimals from 1e-05 to below 1e+15, an exponent beyond; "0" for zero.
    const double m = std::fabs(v);
    char buf[400];
    // Without a precision, to_chars writes the fewest digits that read back to the same double. A
    // token such as 0.10 therefore fails, since 0.1 is shorter, and so does 1000000000000000,
    // which has reached 1e15 and must be written 1e+15.
    const auto r = std::to_chars(buf, buf + sizeof buf, v,
                                 m == 0 || (m >= 1e-5 && m < 1e15) ? std::chars_format::fixed
                                                                   : std::chars_format::scientific);
    // to_chars writes no terminating zero, so the string is built up to r.ptr. A token of -0
    // passes this check, because the sign is kept on reading and on writing;
    // JsonWritesNoNegativeZero looks for that case itself.
    EXPECT_EQ(std::string(buf, r.ptr), token);
    ++seen;
  }
  // Guards against an empty pass: if the expression stopped matching the writer's layout, the loop
  // would compare nothing and still succeed.
  EXPECT_GT(seen, 10);
}

TEST_F(ComplianceTool, JsonSummaryWithTheUsLimits) {
  // There is no --points or --frequency here, so the checks below also pin what the tool uses
  // without them: the model's own 1000 steps and 98 MHz.
  const Result r = Run({"strong.TOL", "--limits", "us", "--json"});
  // An assertion that ends the test, so that a failed run shows the tool's error text and not a
  // parse exception on empty output.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectShortestNumbers(r.out);
  const json j = json::parse(r.out);

  const json& in = j.at("inputs");
  EXPECT_EQ(in.at("distance_m"), 100);
  EXPECT_EQ(in.at("horizontal_erp_w"), 2000);
  EXPECT_EQ(in.at("vertical_erp_w"), 2000);
  EXPECT_EQ(in.at("antenna_height_m"), 10);
  EXPECT_EQ(in.at("antenna_type"), 1);
  EXPECT_EQ(in.at("antenna_type_name"), "Unity");
  EXPECT_EQ(in.at("number_of_elements"), 1);
  EXPECT_EQ(in.at("element_spacing_wavelengths"), 1);
  // The model's -1 for the linear Y-axis is reported as true. The first value of its X-axis setup,
  // 0, gives the false of the next check, and the second gives the 1000 sample points.
  EXPECT_EQ(in.at("y_axis_linear"), true);
  EXPECT_EQ(in.at("one_per_metre"), false);
  EXPECT_EQ(in.at("sample_points"), 1000);
  EXPECT_EQ(j.at("n"), 1000);
  // One more than n, because the sweep of 1000 steps has a sample at both ends, 0 m and 100 m.
  EXPECT_EQ(j.at("points"), 1001);

  // The curve falls as x grows, so the maximum is at x = 0: 133639 / 64, about 2088.1 uW/cm^2.
  const double peak = K(2000) / 64;
  EXPECT_NEAR(j.at("maximum").at("power_density_uW_per_cm2").get<double>(), peak, 1e-12 * peak);
  EXPECT_EQ(j.at("maximum").at("distance_m"), 0);
  // 100 m in 1000 steps is a sample each 0.1 m, finer than the 0.8 m that other tests here expect
  // as the trusted spacing for this geometry.
  EXPECT_EQ(j.at("resolution").at("too_coarse"), false);
  EXPECT_TRUE(j.at("resolution").at("warning").is_null());

  const json& limits = j.at("limits");
  EXPECT_EQ(limits.at("standard"), "us");
  EXPECT_EQ(limits.at("standard_name"), "US 47 CFR 1.1310");
  EXPECT_EQ(limits.at("frequency_MHz"), 98);
  EXPECT_EQ(limits.at("any_exceeded"), true);
  // The first element spells out std::pair and so fixes the list's type; the second can then be
  // written in bare braces.
  for (auto [key, limit] : {std::pair{"general_public", 200.0}, {"occupational", 1000.0}}) {
    SCOPED_TRACE(key);
    const json& tier = limits.at(key);
    EXPECT_EQ(tier.at("limit_uW_per_cm2"), limit);
    // About 1044 % for the general public and 208.8 % for the occupational tier.
    EXPECT_NEAR(tier.at("percent_of_limit").get<double>(), 100 * peak / limit, 1e-9);
    EXPECT_EQ(tier.at("verdict"), "exceeds");
    // Ends the test if the array is empty, before its first element is read. There is one range,
    // since a falling curve crosses each limit once.
    ASSERT_EQ(tier.at("exceedance_ranges").size(), 1u);
    const json& range = tier.at("exceedance_ranges")[0];
    EXPECT_EQ(range.at("from_m"), 0);
    // The samples are 0.1 m apart and the true crossings, 24.580 m and 8.345 m, lie between them.
    // A tolerance of 1 mm therefore needs an interpolated crossing; the nearest sample would fail.
    EXPECT_NEAR(range.at("to_m").get<double>(), Crossing(2000, limit), 1e-3);
  }
  // The summary replaces the curve on standard output; the maximum is still on standard error.
  EXPECT_NE(r.err.find("The Max Power Density was found to be"), std::string::npos);
}

// The one answer and the conditions, beside the verdicts they sum up.
TEST_F(ComplianceTool, JsonAnswerAndConditions) {
  // The frequency is given here, unlike in the summary test, so that the conditions have to show
  // the chosen 100 MHz. The expected limits are still 200 and 1000.
  Result r = Run({"strong.TOL", "--limits", "us", "--frequency", "100", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  ExpectShortestNumbers(r.out);
  json j = json::parse(r.out);
  const json& answer = j.at("answer");
  EXPECT_EQ(answer.at("within"), false);
  const double peak = K(2000) / 64;
  for (auto [key, limit] : {std::pair{"general_public", 200.0}, {"occupational", 1000.0}}) {
    SCOPED_TRACE(key);
    const json& tier = answer.at(key);
    EXPECT_NEAR(tier.at("worst_percent").get<double>(), 100 * peak / limit, 1e-9);
    EXPECT_EQ(tier.at("at_m"), 0);
    // Where the tier's exceedance range ends, its clear distance begins, so this is the same
    // crossing that the summary test expects as to_m.
    EXPECT_NEAR(tier.at("clear_beyond_m").get<double>(), Crossing(2000, limit), 1e-3);
  }
  const json& c = j.at("conditions");
  // No height was given, so this is the default of 2 m that the 64 in the closed form rests on.
  EXPECT_EQ(c.at("evaluation_heights_m"), json::array({2}));
  EXPECT_EQ(c.at("average"), false);
  EXPECT_EQ(c.at("standard"), "us");
  EXPECT_EQ(c.at("tiers"), json::array({"general_public", "occupational"}));
  EXPECT_EQ(c.at("frequency_MHz"), 100);
  EXPECT_EQ(c.at("each_antenna_at_its_own_frequency"), false);
  EXPECT_EQ(c.at("units"), "uW/cm2");
  EXPECT_EQ(c.at("ground_reflection_field"), 1.6);
  // The square of the field factor, 1.6 * 1.6 = 2.56, as power density goes with the square of the
  // field.
  EXPECT_EQ(c.at("ground_reflection_power_density"), 2.56);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". What
  // follows the program's name is left open.
  EXPECT_EQ(c.at("program").get<std::string>().rfind("tolvane ", 0), 0u);
  EXPECT_EQ(c.at("text").get<std::string>().rfind(
                "Computed for 2 m above ground; limits: US 47 CFR 1.1310, general public and "
                "occupational tiers; 100 MHz; units: ",
                0),
            0u);

  // Within both, the weak model is clear from the first sample on; without limits, no answer.
  r = Run({"weak.TOL", "--average", "--limits", "icnirp2020", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Assigning to j replaces the document that answer and c refer into, so from here on values are
  // read through j again.
  j = json::parse(r.out);
  EXPECT_EQ(j.at("answer").at("within"), true);
  EXPECT_EQ(j.at("answer").at("general_public").at("clear_beyond_m"), 0);
  EXPECT_EQ(j.at("conditions").at("average"), true);
  // With --average the evaluation covers ten heights in place of the single one, and the
  // conditions list them all.
  EXPECT_EQ(j.at("conditions").at("evaluation_heights_m").size(), 10u);
  r = Run({"weak.TOL", "--json"});
  j = json::parse(r.out);
  EXPECT_TRUE(j.at("answer").is_null());
  // Without limits no frequency plays a part, so it is null and not the default of 98, and the
  // list of tiers is empty but present.
  EXPECT_TRUE(j.at("conditions").at("frequency_MHz").is_null());
  EXPECT_EQ(j.at("conditions").at("tiers"), json::array());
}

// The CSV's bytes stay as they are; --comments puts its conditions in front as # lines.
TEST_F(ComplianceTool, CsvCommentsComeOnlyWhenAsked) {
  const Result plain = Run({"weak.TOL", "--csv", "--units", "W/m2"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  // Without --comments the header is the very first thing in the output.
  ASSERT_EQ(plain.out.rfind("distance_m,", 0), 0u);
  const Result commented =
      Run({"weak.TOL", "--csv", "--units", "W/m2", "--comments", "--height", "1.5"});
  ASSERT_EQ(commented.exitCode, 0) << commented.err;
  // The expected text stops after the program's name, so a new version number does not break the
  // test. The unit typed as W/m2 is shown with a superscript two.
  const std::string comments =
      "# evaluation: 1.5 m above ground\n"
      "# limits: no exposure limits\n"
      "# frequency: not used\n"
      "# units: W/m\u00B2\n"
      "# ground reflection: 1.6 in field strength (2.56 in power density)\n"
      "# program: tolvane ";
  ASSERT_EQ(commented.out.rfind(comments, 0), 0u) << commented.out.substr(0, 400);
  const std::size_t header = commented.out.find("distance_m,");
  ASSERT_NE(header, std::string::npos);
  // Below the comments, the header and lines of the CSV at its own height.
  const Result atHeight = Run({"weak.TOL", "--csv", "--units", "W/m2", "--height", "1.5"});
  // The comparison is with a run at the same 1.5 m. The plain run above was made at the default
  // height, so its values differ.
  EXPECT_EQ(commented.out.substr(header), atHeight.out);

  const Result refused = Run({"weak.TOL", "--comments"});
  EXPECT_EQ(refused.exitCode, 2);
  EXPECT_NE(refused.err.find("--comments goes with --csv"), std::string::npos) << refused.err;
  // No s.csv is put in the folder, yet the expected complaint is about the option.
  const Result stations = Run({"--stations", "s.csv", "--comments"});
  EXPECT_EQ(stations.exitCode, 2);
  EXPECT_NE(stations.err.find("--stations takes no --comments"), std::string::npos) << stations.err;
}

TEST_F(ComplianceTool, JsonWithoutLimitsAndWithACurveFile) {
  // With --out the curve goes to its own file, and standard output still has to be one JSON
  // document, as the parse below takes it whole.
  const Result r = Run({"weak.TOL", "--json", "--points", "50", "--out", "curve.OUT"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const json j = json::parse(r.out);
  EXPECT_TRUE(j.at("limits").is_null());
  EXPECT_EQ(j.at("inputs").at("sample_points"), 1000);  // the model's, as read
  EXPECT_EQ(j.at("n"), 50);                             // the one swept
  // 100 m in 50 steps gives 2 m between samples. That is above the trusted 0.8 m, so the result is
  // marked too coarse and the warning names the spacing.
  EXPECT_EQ(j.at("resolution").at("sample_spacing_m"), 2);
  EXPECT_EQ(j.at("resolution").at("trusted_spacing_m"), 0.8);
  EXPECT_EQ(j.at("resolution").at("too_coarse"), true);
  EXPECT_NE(j.at("resolution").at("warning").get<std::string>().find("2 m apart"),
            std::string::npos);
  // 50 steps make 51 samples, one to a line, so the curve file has no header line.
  EXPECT_EQ(SplitLines(Slurp(dir_ / "curve.OUT")).size(), 51u);
}

// Every JSON output, whichever mode writes it, names its format and program first, so a
// reader can tell one version's keys from another's.
TEST_F(ComplianceTool, EveryJsonOutputBeginsWithFormatAndProgram) {
  Put(dir_ / "site.toml",
      "distance = 50\npoints = 20\n[[antenna]]\nname = \"A\"\nfrequency = 98\n"
      "horizontal_erp = 100\nvertical_erp = 100\nheight = 10\ntype = 1\n"
      "[[receptor]]\nname = \"Gate\"\nx = 5\ny = 0\n");
  // The last column, the spacing, is left empty in both rows; with a single element each row is
  // still expected to give a result.
  Put(dir_ / "list.csv",
      "id,name,frequency_mhz,horizontal_erp_w,vertical_erp_w,height_m,antenna_type,elements,"
      "spacing_wavelengths\nS1,One,98,100,100,10,1,1,\nS2,Two,98,2000,2000,10,1,1,\n");
  // The expected program value is taken from the tool's own --version line, so the test follows a
  // version change. The check after the loop makes sure that this line is not empty or something
  // else.
  const std::string program = SplitLines(Run({"--version"}).out).at(0);
  const struct {
    const char* mode;
    std::vector<std::string> args;
    // How many JSON objects the run must write. A model that cannot be read, gone.TOL, counts as
    // well: it still gets an object with the same two leading keys.
    std::size_t objects;
  } cases[] = {
      {"a model", {"weak.TOL", "--json", "--limits", "us"}, 1},
      {"the stored values",
       {"--type", "1", "--distance", "20", "--herp", "1", "--verp", "1", "--antenna-height", "10",
        "--elements", "1", "--json"},
       1},
      {"several models", {"weak.TOL", "strong.TOL", "--json"}, 2},
      {"a model that fails among several", {"weak.TOL", "gone.TOL", "--json"}, 2},
      {"a site with a receptor", {"--site", "site.toml", "--json", "--limits", "us"}, 1},
      {"a station list", {"--stations", "list.csv", "--json", "--limits", "us"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // The exit status is not compared, because one of the cases holds a model that does not exist.
    const Result r = Run(c.args);
    const std::vector<std::string> lines = SplitLines(r.out);
    // One object a line where there are several; else one document.
    const std::vector<std::string> objects = c.objects > 1 ? lines : std::vector{r.out};
    ASSERT_EQ(objects.size(), c.objects) << r.out << r.err;
    for (const std::string& text : objects) {
      // ordered_json keeps the keys in the order of the text. Plain json sorts them by name, which
      // would hide the order this test is about.
      const nlohmann::ordered_json j = nlohmann::ordered_json::parse(text);
      // Makes sure that the second key exists before it is read, and that the object holds
      // something besides the format and the program.
      ASSERT_GE(j.size(), 3u) << text;
      EXPECT_EQ(j.begin().key(), "format");
      EXPECT_EQ(j.begin().value(), 1);
      EXPECT_EQ(std::next(j.begin()).key(), "program");
      EXPECT_EQ(std::next(j.begin()).value(), program);
    }
  }
  EXPECT_EQ(program.rfind("tolvane-sweep ", 0), 0u);
}

// --digits rounds every number of the summary to that many significant digits, through the
// same writer; --curve adds the sample points, which are absent without it.
TEST_F(ComplianceTool, JsonDigitsAndCurve) {
  const Result full = Run({"strong.TOL", "--json", "--limits", "us", "--points", "4"});
  const Result three =
      Run({"strong.TOL", "--json", "--limits", "us", "--points", "4", "--digits", "3"});
  ASSERT_EQ(three.exitCode, 0) << three.err;
  const json f = json::parse(full.out), t = json::parse(three.out);
  // The expected rounding, made through text: "%.*e" prints one digit before the point, so digits
  // - 1 decimals give the wanted count. 2088.1 at 3 digits becomes 2.09e+03, which reads back as
  // 2090.
  const auto rounded = [](double v, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", digits - 1, v);
    return std::strtod(text, nullptr);
  };
  for (const char* tier : {"general_public", "occupational"}) {
    const double percent = f["limits"][tier]["percent_of_limit"].get<double>();
    // Exact equality is right here, as both sides are the double nearest to the same short
    // decimal: 1040 for the general public and 209 for the occupational tier.
    EXPECT_EQ(t["limits"][tier]["percent_of_limit"].get<double>(), rounded(percent, 3)) << tier;
  }
  EXPECT_EQ(t["maximum"]["power_density_uW_per_cm2"], 2090);  // 2088.1...
  EXPECT_EQ(t["resolution"]["sample_spacing_m"], 25);         // exact values stay as they are
  // Looks at the text itself, because a padded 0.800 would parse to the same value.
  EXPECT_NE(three.out.find("\"trusted_spacing_m\": 0.8,"), std::string::npos) << three.out;
  EXPECT_FALSE(f.contains("curve"));

  const Result one = Run({"strong.TOL", "--json", "--points", "4", "--digits", "1"});
  // One digit is the smallest count allowed, and 2088.1 becomes 2000.
  EXPECT_EQ(json::parse(one.out)["maximum"]["power_density_uW_per_cm2"], 2000);

  const Result curve = Run({"strong.TOL", "--json", "--points", "4", "--curve"});
  ASSERT_EQ(curve.exitCode, 0) << curve.err;
  const nlohmann::ordered_json c = nlohmann::ordered_json::parse(curve.out);
  // The curve comes last, so the short summary stays together ahead of the sample points.
  EXPECT_EQ(std::prev(c.end()).key(), "curve");
  const nlohmann::ordered_json& points = c["curve"];
  ASSERT_EQ(points.size(), 5u);
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double x = 25.0 * static_cast<double>(i);
    EXPECT_EQ(points[i]["distance_m"], x);
    // For example, at 25 m this is 133639 / (64 + 625), about 194 uW/cm^2.
    const double expected = K(2000) / (64 + x * x);
    EXPECT_NEAR(points[i]["power_density_uW_per_cm2"].get<double>(), expected, 1e-9 * expected);
  }
  // Compared exactly: the maximum is the first sample itself, not a value computed a second time
  // by another route.
  EXPECT_EQ(points[0]["power_density_uW_per_cm2"], c["maximum"]["power_density_uW_per_cm2"]);

  // The same ERP, height, antenna type and sweep as strong.TOL with four points, written as a
  // site.
  Put(dir_ / "site.toml",
      "distance = 100\npoints = 4\n[[antenna]]\nname = \"A\"\nfrequency = 98\n"
      "horizontal_erp = 2000\nvertical_erp = 2000\nheight = 10\ntype = 1\n");
  const Result site = Run({"--site", "site.toml", "--json", "--curve"});
  ASSERT_EQ(site.exitCode, 0) << site.err;
  EXPECT_EQ(nlohmann::ordered_json::parse(site.out)["curve"],
            points);  // one antenna: the model's curve
  EXPECT_FALSE(json::parse(Run({"--site", "site.toml", "--json"}).out).contains("curve"));
}

// A height typed as -0 is the ground: the summary says 0, as a reader expects.
TEST_F(ComplianceTool, JsonWritesNoNegativeZero) {
  const Result r = Run({"weak.TOL", "--height", "-0", "--limits", "us", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Finds a -0 that stands alone. The lookahead lets through numbers such as -0.5 and the exponent
  // in 1e-05.
  EXPECT_FALSE(std::regex_search(r.out, std::regex(R"(-0(?![.0-9eE]))"))) << r.out;
  const json j = json::parse(r.out);
  // This cannot replace the text search above, since a parsed -0.0 compares equal to 0.
  EXPECT_EQ(j.at("evaluation").at("evaluation_heights_m"), json::array({0}));
}

TEST_F(ComplianceTool, OpenRangeAndUndefinedTiers) {
  // 15 m of ground: the general-public limit is still exceeded at the last sample.
  Put(dir_ / "short.TOL", "Distance (meters)  = 15\r\n" + IsotropicModel(2000).substr(26));
  Result r = Run({"short.TOL", "--limits=icnirp2020", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  json j = json::parse(r.out);
  const json& range = j.at("limits").at("general_public").at("exceedance_ranges").at(0);
  EXPECT_EQ(range.at("from_m"), 0);
  // At 15 m the density is still 133639 / (64 + 225), about 462 uW/cm^2. No crossing lies within
  // the sweep, so the end is null and not the last distance.
  EXPECT_TRUE(range.at("to_m").is_null());

  r = Run({"strong.TOL", "--limits", "icnirp2020", "--frequency", "10", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The reference range points into the old document and must not be used after this assignment.
  j = json::parse(r.out);
  EXPECT_EQ(j.at("limits").at("frequency_MHz"), 10);
  for (const char* key : {"general_public", "occupational"}) {
    const json& tier = j.at("limits").at(key);
    EXPECT_TRUE(tier.at("limit_uW_per_cm2").is_null());
    EXPECT_TRUE(tier.at("percent_of_limit").is_null());
    EXPECT_EQ(tier.at("verdict"), "not defined");
  }
  // A tier without a limit counts as not exceeded in a report. With --check such a request is
  // refused instead, as BadOptionsAreRefusedWithTheReason shows.
  EXPECT_EQ(j.at("limits").at("any_exceeded"), false);
}

TEST_F(ComplianceTool, CheckGatesOnTheVerdict) {
  const struct {
    std::vector<std::string> args;
    // Status 3 is kept for an exceeded limit under --check. The weak model peaks at 104.4, so a
    // limit of 104.5 just passes and 50 fails; the strong one peaks at 2088, just under 2100.
    int exitCode;
  } cases[] = {
      {{"weak.TOL", "--limits", "us", "--check"}, 0},
      {{"weak.TOL", "--limits", "icnirp2020", "--check", "--json"}, 0},
      {{"strong.TOL", "--limits", "us", "--check"}, 3},
      {{"strong.TOL", "--limits", "us"}, 0},  // without --check the verdict is only reported
      {{"weak.TOL", "--limit-values", "50,1000", "--check"}, 3},  // one tier is enough
      {{"weak.TOL", "--limit-values", "104.5,1000", "--check"}, 0},
      {{"strong.TOL", "--limit-values", "2100,2100", "--check"}, 0},
      // At 5 GHz the US limits are 1000 and 5000 uW/cm^2.
      {{"strong.TOL", "--limits", "us", "--frequency", "5000", "--check"}, 3},
      {{"strong.TOL", "--limit-values", "2100,5000", "--frequency", "5000", "--check"}, 0},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    // The message reads the second and third argument, so each case needs at least three.
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args[2] << " " << c.args[1] << ": " << r.err;
  }
}

TEST_F(ComplianceTool, ReportOnStandardErrorKeepsTheCurve) {
  const Result plain = Run({"weak.TOL"});
  const Result r = Run({"weak.TOL", "--limit-values", "50,100"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, plain.out);  // the curve-file format is untouched
  // The report is added after what the tool writes to standard error without limits; that part
  // must stay the same.
  EXPECT_EQ(r.err.rfind(plain.err, 0), 0u);
  // 6682 / 64 = 104.405, shown with four significant digits.
  EXPECT_NE(r.err.find("\nStandard: Custom\nMaximum: 104.4 \u00B5W/cm\u00B2 at 0 m\n"),
            std::string::npos)
      << r.err;
  // 104.405 is 208.8 % of 50, and the crossing is sqrt(133.64 - 64) = 8.345 m. It equals the
  // strong model's occupational crossing, because 20 times the power meets 20 times the limit.
  EXPECT_NE(r.err.find("The maximum is 208.8 % of the limit: exceeds it\nAbove the limit from 0 m "
                       "to 8.345 m\n"),
            std::string::npos)
      << r.err;
}

TEST_F(ComplianceTool, CsvInEachUnit) {
  // About 104.4 uW/cm^2. Each expected value below is derived from it: dividing by 100 gives
  // W/m^2, and the field is the root of 377 ohms times that, about 19.8 V/m. Percent refers to the
  // general-public tier, so limits of 200 and 50 give 52.2 and 208.8.
  const double first = K(100) / 64;  // at x = 0
  const struct {
    std::vector<std::string> extra;
    const char* header;
    double value;
  } cases[] = {
      {{}, "distance_m,power_density_uW_per_cm2", first},
      {{"--units", "uW/cm2"}, "distance_m,power_density_uW_per_cm2", first},
      {{"--units", "W/m2"}, "distance_m,power_density_W_per_m2", first / 100},
      {{"--units=mW/cm2"}, "distance_m,power_density_mW_per_cm2", first / 1000},
      {{"--units", "V/m"}, "distance_m,electric_field_V_per_m", std::sqrt(377 * first / 100)},
      {{"--units", "percent", "--limits", "us"},
       "distance_m,percent_of_general_public_limit",
       first / 2},
      {{"--units", "percent", "--limit-values", "50,100"},
       "distance_m,percent_of_general_public_limit",
       first * 2},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"weak.TOL", "--csv"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const Result r = Run(args);
    ASSERT_EQ(r.exitCode, 0) << c.header << ": " << r.err;
    const auto lines = SplitLines(r.out);
    // The header and 1001 samples.
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[0], c.header);
    ASSERT_EQ(lines[1].substr(0, 2), "0,");
    // The two characters skipped are the "0," just checked, so the number read is the second
    // column.
    EXPECT_NEAR(std::strtod(lines[1].c_str() + 2, nullptr), c.value, 1e-12 * c.value) << c.header;
  }
}

// The values include ones just outside a range, such as 0.29 and 300001, numbers with trailing
// text, nan, and 1e999, which is too large for a double.
TEST_F(ComplianceTool, BadOptionsAreRefusedWithTheReason) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--limits", "fcc"}, "--limits takes us, icnirp2020 or none, not \"fcc\""},
      {{"--limits", "custom"}, "--limits takes us, icnirp2020 or none"},
      {{"--limits"}, "--limits needs a value"},
      {{"--limit-values", "50"}, "--limit-values takes two numbers above 0"},
      {{"--limit-values", "0,100"}, "--limit-values takes two numbers above 0"},
      {{"--limit-values", "50,1e999"}, "--limit-values takes two numbers above 0"},
      {{"--limit-values", "50,100,200"}, "--limit-values takes two numbers above 0"},
      {{"--limit-values", "50 ,100"}, "--limit-values takes two numbers above 0"},
      {{"--frequency", "0.29"}, "--frequency takes a number of MHz from 0.3 to 300000"},
      {{"--frequency", "300001"}, "--frequency takes a number of MHz"},
      {{"--frequency", "98MHz"}, "--frequency takes a number of MHz"},
      {{"--frequency", "nan"}, "--frequency takes a number of MHz"},
      {{"--units", "dBm"}, "--units takes uW/cm2, W/m2, mW/cm2, V/m or percent"},
      {{"--units", "V/m"}, "--units applies to the --csv curve"},
      {{"--csv", "--units", "percent"}, "--units percent needs --limits or --limit-values"},
      {{"--csv", "--units", "percent", "--limits", "icnirp2020", "--frequency", "1"},
       "ICNIRP 2020 defines no such limit at 1 MHz"},
      {{"--check"}, "--check needs --limits or --limit-values"},
      {{"--check", "--limits", "none"}, "--check needs --limits or --limit-values"},
      {{"--check", "--limits", "icnirp2020", "--frequency", "20"},
       "--check has nothing to check: ICNIRP 2020 defines no limit at 20 MHz"},
      {{"--limits", "us", "--limit-values", "1,2"}, "give them without --limits"},
      {{"--json", "--digits", "0"}, "--digits takes a number from 1 to 17, not \"0\""},
      {{"--json", "--digits", "18"}, "--digits takes a number from 1 to 17"},
      {{"--json", "--digits", "3x"}, "--digits takes a number from 1 to 17"},
      {{"--digits", "3"}, "--digits goes with --json"},
      {{"--curve"}, "--curve goes with --json"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"weak.TOL"};
    // The case's options go last, so a lone --limits has nothing after it that could be taken as
    // its value.
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Result r = Run(args);
    EXPECT_EQ(r.exitCode, 2) << c.reason;
    // A refusal has to come before any output, so that a caller never receives part of a curve.
    EXPECT_EQ(r.out, "") << c.reason;
    EXPECT_EQ(r.err.rfind("tolvane-sweep: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_THAT(r.err, ::testing::EndsWith("\nTry 'tolvane-sweep --help' for more information.\n"));
    // Exactly two lines, the reason and the hint, so no second complaint may follow the first.
    EXPECT_EQ(SplitLines(r.err).size(), 2u) << r.err;
  }
  const Result help = Run({"--help"});
  EXPECT_NE(help.out.find("  --limits us|icnirp2020|none\n"), std::string::npos);
  // Ties the help text to the status 3 that CheckGatesOnTheVerdict relies on.
  EXPECT_NE(help.out.find("3 a limit exceeded (with --check)"), std::string::npos);
}

}  // namespace
}  // namespace tolvane
