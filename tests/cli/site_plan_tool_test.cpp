// tolvane-sweep's plan of a site and its receptors, run as a process: the CSV and the figures
// against the rule evaluated in the test from the closed form of an isotropic element.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "tests/support/site_tool.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Slurp;
using Result = test_support::ToolResult;

using test_support::IsotropicDensity;
using test_support::kPi;

// "A" 100 W 10 m up at the origin; "B" 400 W 20 m up at (30, -20) with a pattern of 1 towards
// its orientation, 90 degrees (east), 0.2 behind it, 0.6 to the sides.
constexpr const char* kSite = R"(distance = 100
points = 100
[[antenna]]
name = "A"
frequency = 98
horizontal_erp = 100
vertical_erp = 100
height = 10
type = 1
[[antenna]]
name = "B"
frequency = 98
horizontal_erp = 400
vertical_erp = 400
height = 20
type = 1
x = 30
y = -20
azimuth_pattern = "card.csv"
orientation = 90
[[receptor]]
name = "Gate"
x = 40
y = -20
height = 1.5
[[receptor]]
name = "Field"
x = -60
y = 50
)";

// Gives B's relative field towards (x, y). Swapping the usual atan2 arguments yields a bearing
// clockwise from +y, and subtracting the orientation turns it into the pattern's own angle. Gate
// at (40, -20): atan2(10, 0) is 90, minus 90 is 0, field 1. Field at (-60, 50): -52.1 minus 90
// wraps to 217.9, so 0.2 + 0.4 * 37.9 / 90 = 0.37.
double FieldOfB(double x, double y) {
  double bearing = std::atan2(x - 30, y + 20) * 180 / kPi - 90;
  // The difference lies between -270 and 90, and fmod keeps the sign of its dividend, so two full
  // turns are added first to land in 0 to 360.
  bearing = std::fmod(bearing + 720, 360);
  // 360 repeats the value at 0 so that the last quarter interpolates back to the front. The
  // figures must match card.csv as written in SetUp.
  const double at[] = {0, 90, 180, 270, 360};
  const double f[] = {1, 0.6, 0.2, 0.6, 1};
  for (int i = 0; i < 4; ++i) {
    // Both ends are inclusive: a bearing on a table point is taken by the lower interval, and its
    // neighbour would give the same value.
    if (bearing >= at[i] && bearing <= at[i + 1]) {
      return f[i] + (f[i + 1] - f[i]) * (bearing - at[i]) / 90;
    }
  }
  // A NaN bearing matches no interval; returning NaN makes the EXPECT_NEAR that uses it fail.
  return NAN;
}

// Power densities add, while the pattern is a relative field and therefore counts squared: behind
// B, 0.2 of the field is 0.04 of the power. A has no pattern and enters at full strength in every
// direction.
double Rule(double x, double y, double h) {
  const double f = FieldOfB(x, y);
  return IsotropicDensity(100, 10, std::hypot(x, y), h) +
         IsotropicDensity(400, 20, std::hypot(x - 30, y + 20), h) * f * f;
}

struct Row {
  double x, y, value;
};

// Splits the CSV into its first line, handed back through header, and one Row for each later line.
// Empty text gives an empty header and no rows, which the caller's checks then reject.
std::vector<Row> Rows(const std::string& csv, std::string& header) {
  std::vector<Row> rows;
  const auto lines = SplitLines(csv);
  header = lines.empty() ? "" : lines[0];
  for (std::size_t i = 1; i < lines.size(); ++i) {
    char* end = nullptr;
    Row r;
    r.x = std::strtod(lines[i].c_str(), &end);
    // strtod leaves end on the comma, so end + 1 is the next field. This relies on at least three
    // comma-separated fields in each data line.
    r.y = std::strtod(end + 1, &end);
    r.value = std::strtod(end + 1, nullptr);
    rows.push_back(r);
  }
  return rows;
}

// Every test gets card.csv and site.toml written anew before it runs, so a test may overwrite them
// without affecting the next.
class SitePlanTool : public test_support::SiteToolTest {
 protected:
  SitePlanTool() : SiteToolTest("tolvane_site_plan_") {}
  void SetUp() override {
    SiteToolTest::SetUp();
    std::ofstream(dir_ / "card.csv") << "bearing_deg,field\n0,1\n90,0.6\n180,0.2\n270,0.6\n";
    std::ofstream(dir_ / "site.toml") << kSite;
  }
  // The grid has 130 / 2.5 + 1 = 53 columns and 100 / 2.5 + 1 = 41 rows, figures that the tests
  // rely on. Extra arguments go last, where a repeated option replaces the one given here, as the
  // case with a second --plan needs.
  std::vector<std::string> Plan(std::vector<std::string> extra) {
    std::vector<std::string> args = {"--site",        "site.toml",     "--plan",      "plan.csv",
                                     "--plan-extent", "-50:80:-60:40", "--plan-step", "2.5"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(SitePlanTool, ThePlanFollowsTheRuleRowByRow) {
  // The run without a plan is the reference for standard output: asking for a plan must not change
  // the curve printed there.
  const Result plain = Run({"--site", "site.toml"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  enum class Unit { Density, Field, Percent };
  const struct {
    std::vector<std::string> extra;
    const char* column;
    double height;
    Unit unit;
  } cases[] = {
      {{}, "power_density_uW_per_cm2", 2, Unit::Density},
      {{"--units", "V/m", "--threads", "1"}, "electric_field_V_per_m", 2, Unit::Field},
      // Both antennas on 98 MHz: 200 uW/cm^2 each.
      {{"--units", "percent", "--limits", "us"},
       "percent_of_general_public_limit",
       2,
       Unit::Percent},
      {{"--height", "1.2"}, "power_density_uW_per_cm2", 1.2, Unit::Density},
  };
  for (const auto& c : cases) {
    const Result r = Run(Plan(c.extra));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The other cases change units or height, so just the run without extra options is comparable
    // with the plain one.
    if (c.extra.empty()) {
      EXPECT_EQ(r.out, plain.out) << "the curve is the site's";
    }
    std::string header;
    const std::vector<Row> rows = Rows(Slurp(dir_ / "plan.csv"), header);
    EXPECT_EQ(header, std::string("x_m,y_m,") + c.column);
    ASSERT_EQ(rows.size(), 53u * 41u);
    for (std::size_t i = 0; i < rows.size(); i += 97) {
      const Row& row = rows[i];
      // Exact comparison is possible because multiples of 2.5 in this range have exact binary
      // values.
      EXPECT_EQ(row.x, -50 + 2.5 * static_cast<double>(i % 53));
      const std::size_t line = i / 53;  // rows of 53 points, one line of the grid each
      EXPECT_EQ(row.y, -60 + 2.5 * static_cast<double>(line));
      double expected = Rule(row.x, row.y, c.height);
      // 377 ohms is the impedance of free space and 1 uW/cm^2 is 0.01 W/m^2, hence the division by
      // 100. A density of 200 becomes sqrt(754), about 27.5 V/m.
      if (c.unit == Unit::Field) expected = std::sqrt(377 * expected / 100);
      if (c.unit == Unit::Percent) expected = 100 * expected / 200;
      EXPECT_NEAR(row.value, expected, 1e-6 * expected) << row.x << ", " << row.y;
    }
  }
  // The same bytes on one thread and on every core.
  const std::string everyCore = Slurp(dir_ / "plan.csv");
  // plan.csv still holds the last case of the table, height 1.2 with no --threads. This run must
  // repeat that case's options, so reordering the table means changing this line too.
  ASSERT_EQ(Run(Plan({"--height", "1.2", "--threads", "1"})).exitCode, 0);
  EXPECT_EQ(Slurp(dir_ / "plan.csv"), everyCore);
}

TEST_F(SitePlanTool, JsonGivesEachReceptorAndThePlansMaximum) {
  const Result r = Run(Plan({"--json", "--limits", "us", "--units", "V/m"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  const auto& receptors = doc["receptors"];
  ASSERT_EQ(receptors.size(), 2u);
  const auto& gate = receptors[0];
  // Gate is evaluated at its own 1.5 m, although the plan in the same run lies at the default 2 m.
  const double s = Rule(40, -20, 1.5);
  EXPECT_EQ(gate["name"], "Gate");
  EXPECT_EQ(gate["height_m"], 1.5);
  EXPECT_NEAR(gate["power_density_uW_per_cm2"].get<double>(), s, 1e-9 * s);
  EXPECT_EQ(gate["units"], "V/m");
  EXPECT_NEAR(gate["value_in_units"].get<double>(), std::sqrt(377 * s / 100), 1e-9);
  // The percentages compare power density with 200 and 1000 uW/cm^2 at 98 MHz, so choosing V/m for
  // the displayed value does not alter them.
  EXPECT_NEAR(gate["general_public"]["percent_of_limit"].get<double>(), 100 * s / 200, 1e-9 * s);
  EXPECT_NEAR(gate["occupational"]["percent_of_limit"].get<double>(), 100 * s / 1000, 1e-9 * s);
  // By inverse square A gives 100 / (8.5^2 + 2000) = 0.05 and B, at full pattern, 400 / (18.5^2 +
  // 100) = 0.90.
  EXPECT_EQ(gate["leading_antenna"], "B");
  EXPECT_EQ(gate["verdict"], s > 200 ? "exceeds" : "within");
  EXPECT_EQ(receptors[1]["height_m"], 2);
  // The pattern decides this one. At 2 m, A gives 100 / 6164 = 0.016; B would give 400 / 13324 =
  // 0.030, but its field of 0.37 cuts that to 0.004.
  EXPECT_EQ(receptors[1]["leading_antenna"], "A");

  const auto& plan = doc["plan"];
  EXPECT_EQ(plan["columns"], 53);
  EXPECT_EQ(plan["rows"], 41);
  EXPECT_EQ(plan["origin"], nullptr);
  // Under the lower, weaker mast A or under B: B is 8 / 4 = 2 times as strong from twice the
  // height, so A, at the origin, a point of the grid.
  const double top = Rule(0, 0, 2);
  EXPECT_NEAR(plan["maximum"]["power_density_uW_per_cm2"].get<double>(), top, 1e-9 * top);
  EXPECT_EQ(plan["maximum"]["x_m"], 0);
  EXPECT_EQ(plan["maximum"]["y_m"], 0);
  // The readable summary goes to standard error, which leaves standard output as pure JSON for the
  // parser.
  EXPECT_NE(r.err.find("The plan's maximum is "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Receptor \"Gate\" at x 40 m, y -20 m: "), std::string::npos) << r.err;

  // Without --plan the receptors still come, the plan does not.
  const Result bare = Run({"--site", "site.toml", "--json"});
  ASSERT_EQ(bare.exitCode, 0) << bare.err;
  const auto plain = nlohmann::json::parse(bare.out);
  // Absence is asked with contains because the document is const, and operator[] on a const object
  // requires the key to exist.
  EXPECT_FALSE(plain.contains("plan"));
  EXPECT_EQ(plain["receptors"].size(), 2u);
  // Without --limits there is nothing to judge against: the key stays, with null as its value.
  EXPECT_EQ(plain["receptors"][0]["verdict"], nullptr);
}

// Two beams that light the ground from 40 degrees below the horizon up, from 10 m and 30 m:
// on the site's curve each is bright where the other is dark, on the plan a point 10 m from
// one mast and 33 m from the other gets both.
constexpr const char* kBeams =
    "[Beam]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,0.5,0,0,0,0,0,0,0,0,0\r\n"
    "Vertical Data = 1,1,1,1,1,1,1,1,1,0.5,0,0,0,0,0,0,0,0,0\r\n";
// The masts are 43 m apart, 10 + 33. At 2 m above ground the point between them sees the low
// element 38.7 degrees up and the high one 40.3, and by inverse square 100 / 164 = 0.61 and 900 /
// 1873 = 0.48 add up.
constexpr const char* kBeamSite = R"(distance = 100
points = 200
[[antenna]]
name = "low"
frequency = 98
horizontal_erp = 100
vertical_erp = 100
height = 10
type = 1
[[antenna]]
name = "high"
frequency = 98
horizontal_erp = 900
vertical_erp = 900
height = 30
type = 1
x = 43
)";

// One limit is put between the curve's maximum and the plan's. --check must then fail with the
// plan, pass without it, and fail again once a receptor stands at the plan's maximum.
TEST_F(SitePlanTool, CheckCountsThePlanAndTheReceptors) {
  std::ofstream(dir_ / "beam.ANT") << kBeams;
  std::ofstream(dir_ / "beams.toml") << kBeamSite;
  const std::vector<std::string> site = {"--site", "beams.toml", "-p", "beam.ANT", "--json"};
  std::vector<std::string> args = site;
  for (const char* a :
       {"--plan", "p.csv", "--plan-extent", "-20:60:-10:10", "--plan-step", "0.5"}) {
    args.push_back(a);
  }
  const Result r = Run(args);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto doc = nlohmann::json::parse(r.out);
  const double curve = doc["maximum"]["power_density_uW_per_cm2"].get<double>();
  const double plan = doc["plan"]["maximum"]["power_density_uW_per_cm2"].get<double>();
  // The margin keeps the midpoint clear of both maxima: at a ratio of 1.3 it lies 15 % above the
  // curve and over 11 % below the plan, far more than the rounding of std::to_string.
  ASSERT_GT(plan, 1.3 * curve);
  const std::string between = std::to_string((plan + curve) / 2);
  for (const char* a : {"--limit-values", "", "--check"}) args.push_back(a);
  // Fills the argument in front of --check with the same figure for both limits, so either one
  // trips at the same density.
  args[args.size() - 2] = between + "," + between;
  EXPECT_EQ(Run(args).exitCode, 3) << "a point of the plan is above the limit";
  std::vector<std::string> curveOnly = site;
  curveOnly.insert(curveOnly.end(), {"--limit-values", between + "," + between, "--check"});
  EXPECT_EQ(Run(curveOnly).exitCode, 0) << "the curve alone is within";

  // A receptor at the bright spot makes the difference without a plan.
  std::ofstream(dir_ / "beams.toml", std::ios::app)
      << "[[receptor]]\nname = \"bright\"\nx = " << doc["plan"]["maximum"]["x_m"].get<double>()
      << "\ny = " << doc["plan"]["maximum"]["y_m"].get<double>() << "\n";
  // The arguments are those that just returned 0; the receptor appended to the site file is the
  // sole difference. It gives no height and is therefore evaluated at 2 m, like the plan.
  const Result withReceptor = Run(curveOnly);
  EXPECT_EQ(withReceptor.exitCode, 3) << withReceptor.err;
  EXPECT_EQ(nlohmann::json::parse(withReceptor.out)["receptors"][0]["verdict"], "exceeds");
}

// In these cases status 2 marks options that are malformed or do not belong together, and status 1
// a well-formed request that is refused for its size or its target. The large grid has 5000 / 1 +
// 1 = 5001 points a side, about 25 million in all.
TEST_F(SitePlanTool, BadPlanOptionsAreNamed) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {{"--site", "site.toml", "--plan", "p.csv"}, 2, "--plan needs --plan-extent"},
      {{"--site", "site.toml", "--plan-step", "5"}, 2, "are the grid of --plan"},
      {{"--plan", "p.csv", "--plan-extent", "0:1:0:1", "--plan-step", "1", "x.TOL"},
       2,
       "--plan is the plan of a --site"},
      {{"--site", "site.toml", "--plan", "p.csv", "--plan-extent", "0:1:0", "--plan-step", "1"},
       2,
       "--plan-extent takes X0:X1:Y0:Y1"},
      {{"--site", "site.toml", "--plan", "p.csv", "--plan-extent", "5:1:0:1", "--plan-step", "1"},
       2,
       "with X0 <= X1"},
      {{"--site", "site.toml", "--plan", "p.csv", "--plan-extent", "0:1:0:1", "--plan-step", "0"},
       2,
       "--plan-step takes a number of metres above 0"},
      {{"--site", "site.toml", "--plan", "-", "--plan-extent", "0:1:0:1", "--plan-step", "1"},
       2,
       "--plan writes a file"},
      {{"--site", "site.toml", "--plan", "p.csv", "--out", "p.csv", "--plan-extent", "0:1:0:1",
        "--plan-step", "1"},
       2,
       "--out and --plan name the same file"},
      {{"--site", "site.toml", "--plan", "p.csv", "--plan-extent", "0:5000:0:5000", "--plan-step",
        "1"},
       1,
       "--plan: a plan of 5001 x 5001 points is more than 4194304"},
      {Plan({"--plan", "card.csv"}), 1, "card.csv: --plan names the input file card.csv"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  // The last case aimed the plan at the site's own pattern file; the refusal must leave that file
  // byte for byte as SetUp wrote it.
  EXPECT_EQ(Slurp(dir_ / "card.csv"), "bearing_deg,field\n0,1\n90,0.6\n180,0.2\n270,0.6\n");
}

}  // namespace
}  // namespace tolvane
