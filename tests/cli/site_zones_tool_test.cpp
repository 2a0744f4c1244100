// tolvane-sweep --zones, run as a process: the zone of one isotropic antenna against the disc
// the closed form gives, the formats with and without the site's origin, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/site_tool.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test_support::Slurp;
using Result = test_support::ToolResult;

using test_support::kPi;

// One isotropic element 10 m up with 1000 W in each polarisation, on 98 MHz.
constexpr const char* kAntenna = R"(distance = 100
points = 100
[[antenna]]
name = "A"
frequency = 98
horizontal_erp = 1000
vertical_erp = 1000
height = 10
type = 1
)";
// Follows kAntenna, whose text ends with a line end: the [origin] header closes the [[antenna]]
// table, so the two coordinates do not become keys of the antenna.
constexpr const char* kOrigin = "[origin]\nlatitude = 47.25\nlongitude = 8.5\n";

// Where its density 2 m above ground is `limit`: 256 (2 x 1.64 x 1000) / (4 pi) / (8^2 + r^2).
double Radius(double limit) { return std::sqrt(256.0 * 2 * 1.64 * 1000 / (4 * kPi) / limit - 64); }

// Each test gets site.toml, with the origin, and bare.toml, the same antenna without one; Zones()
// builds the arguments and Radius() the expected sizes. Radius(200) is sqrt(334.1 - 64) = 16.43 m
// and Radius(1000) is sqrt(66.82 - 64) = 1.68 m, so both discs fit inside the planned square of 60
// m.
class SiteZonesTool : public test_support::SiteToolTest {
 protected:
  SiteZonesTool() : SiteToolTest("tolvane_site_zones_") {}
  void SetUp() override {
    SiteToolTest::SetUp();
    std::ofstream(dir_ / "site.toml") << kAntenna << kOrigin;
    std::ofstream(dir_ / "bare.toml") << kAntenna;
  }
  // --zones and its value close the fixed part, which lets OnlyTheZonesLoadGdal cut them off. What
  // is in extra comes after them, so a second --plan given there follows plan.csv and is expected
  // to take its place.
  static std::vector<std::string> Zones(const char* site, const char* zones,
                                        std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {
        "--site",      site,   "--plan",   "plan.csv", "--plan-extent", "-30:30:-30:30",
        "--plan-step", "0.25", "--limits", "us",       "--zones",       zones};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(SiteZonesTool, TheZoneOfOneAntennaIsItsDisc) {
  const Result r = Run(Zones("site.toml", "z.geojson", {"--json"}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Copies the plan out of the parsed document, a temporary that is gone after this line; zone and
  // far below refer into this copy.
  const auto plan = nlohmann::json::parse(r.out)["plan"];
  EXPECT_EQ(plan["zones"]["file"], "z.geojson");
  EXPECT_EQ(plan["zones"]["format"], "GeoJSON");
  const struct {
    const char* tier;
    double limit;
  } tiers[] = {{"general_public", 200}, {"occupational", 1000}};
  for (const auto& t : tiers) {
    const auto& zone = plan[t.tier]["zone"];
    // The area tolerance comes to a quarter of the 0.25 m step along the circumference: 6.45 m² in
    // 848.5 m² for the general public, 0.66 m² in 8.86 m² for the occupational tier.
    const double radius = Radius(t.limit);
    EXPECT_EQ(zone["limit_uW_per_cm2"], t.limit) << t.tier;
    EXPECT_EQ(zone["polygons"], 1) << t.tier;
    // Within what the grid resolves: its step along the circumference.
    EXPECT_NEAR(zone["area_m2"].get<double>(), kPi * radius * radius, 2 * kPi * radius * 0.25 / 4)
        << t.tier;
    EXPECT_EQ(zone["worst_percent_of_limit"], plan[t.tier]["percent_of_limit"]) << t.tier;
    ASSERT_EQ(zone["farthest"].size(), 1u);
    const auto& far = zone["farthest"][0];
    EXPECT_EQ(far["antennas"], nlohmann::json::array({"A"}));
    // The antenna gives no position, so its mast is at the middle of the plan and the distance
    // from it must equal the length of the point's own x and y.
    EXPECT_EQ(far["mast_x_m"], 0);
    EXPECT_NEAR(far["distance_m"].get<double>(), radius, 0.05) << t.tier;
    EXPECT_NEAR(std::hypot(far["x_m"].get<double>(), far["y_m"].get<double>()),
                far["distance_m"].get<double>(), 1e-9);
  }
  // The GeoJSON lies around the origin, a disc of the radius in degrees.
  const auto geo = nlohmann::json::parse(Slurp(dir_ / "z.geojson"));
  ASSERT_EQ(geo["features"].size(), 2u);
  EXPECT_EQ(geo["features"][0]["properties"]["tier"], "general public");
  EXPECT_EQ(geo["features"][1]["properties"]["tier"], "occupational");
  // Starts at the lowest possible latitude, so the first point replaces it. GeoJSON positions are
  // longitude, then latitude. The radius of 16.43 m is about 0.00015 degrees of latitude, which
  // the check below turns back into metres.
  double north = -90;
  for (const auto& p : geo["features"][0]["geometry"]["coordinates"][0]) {
    EXPECT_NEAR(p[0].get<double>(), 8.5, 0.001);
    north = std::max(north, p[1].get<double>());
  }
  // A degree of latitude is 111.2 km there.
  EXPECT_NEAR((north - 47.25) * 111200, Radius(200), 0.3);

  // On standard output the same bytes, in place of the curve; --check keeps its meaning.
  const Result out = Run(Zones("site.toml", "-", {"--check"}));
  EXPECT_EQ(out.exitCode, 3) << out.err;
  EXPECT_EQ(out.out, Slurp(dir_ / "z.geojson"));
  EXPECT_NE(out.err.find("The plan's maximum is "), std::string::npos) << out.err;
}

TEST_F(SiteZonesTool, WithoutAnOriginOnlyThePlansOwnMetresAreWritten) {
  const struct {
    const char* file;
    const char* refusal;  // null: written
    const char* contains;
  } cases[] = {
      {"z.geojson",
       "--zones: GeoJSON is in WGS 84 longitude and latitude, and the site has no "
       "[origin]",
       nullptr},
      {"z.kml", "--zones: KML is in WGS 84", nullptr},
      {"z.shp", "--zones: a Shapefile is in WGS 84", nullptr},
      {"z.gpkg", nullptr, "SQLite format 3"},
      {"z.dxf", nullptr, "LWPOLYLINE"},
  };
  // The refused formats have to come first: a run that succeeds leaves plan.csv behind, and the
  // check that a refusal writes no plan would then find that file.
  for (const auto& c : cases) {
    const Result r = Run(Zones("bare.toml", c.file));
    if (c.refusal) {
      EXPECT_EQ(r.exitCode, 1) << c.file;
      // 15 is the length of "tolvane-sweep: ", so the message must name the site file directly
      // after the program's prefix.
      EXPECT_EQ(r.err.find("bare.toml: " + std::string(c.refusal)), 15u) << r.err;
      EXPECT_FALSE(fs::exists(dir_ / c.file)) << c.file;
      EXPECT_FALSE(fs::exists(dir_ / "plan.csv")) << "refused before the plan";
      continue;
    }
    EXPECT_EQ(r.exitCode, 0) << c.file << ": " << r.err;
    EXPECT_NE(Slurp(dir_ / c.file).find(c.contains), std::string::npos) << c.file;
  }
}

// GDAL is loaded for the zones alone: a plain plan never maps it, as the loader tells.
TEST_F(SiteZonesTool, OnlyTheZonesLoadGdal) {
  // LD_DEBUG=files makes the glibc loader report the objects it loads on standard error. Setting
  // it through inChild keeps it out of the test's own environment.
  const test_support::ToolRun traced{.inChild = [] { ::setenv("LD_DEBUG", "files", 1); }};
  std::vector<std::string> plain = Zones("site.toml", "z.geojson");
  // Drops --zones and its value, the last two arguments when Zones() gets no extra, which leaves
  // the same plan without zones.
  plain.resize(plain.size() - 2);
  const struct {
    std::vector<std::string> args;
    bool gdal;
  } cases[] = {{plain, false}, {Zones("site.toml", "z.geojson"), true}};
  for (const auto& c : cases) {
    const Result r = test_support::RunTool(TOLVANE_SWEEP_TOOL, c.args, dir_, traced);
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() - 400);
    EXPECT_EQ(r.err.find("tolvane-zones.so") != std::string::npos, c.gdal);
    EXPECT_EQ(r.err.find("libgdal.so") != std::string::npos, c.gdal);
  }
}

TEST_F(SiteZonesTool, AShapefileComesWithItsCompanions) {
  const Result r = Run(Zones("site.toml", "out.shp"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* suffix : {".shp", ".shx", ".dbf", ".prj"}) {
    EXPECT_GT(fs::file_size(dir_ / ("out" + std::string(suffix))), 0u) << suffix;
  }
  EXPECT_NE(Slurp(dir_ / "out.prj").find("WGS"), std::string::npos);
}

TEST_F(SiteZonesTool, BadZonesOptionsAreNamed) {
  // The link's target is resolved from the link's own folder, so site.geojson is site.toml under a
  // name with an accepted ending: comparing the names alone would not find the clash.
  fs::create_symlink("site.toml", dir_ / "site.geojson");
  const struct {
    std::vector<std::string> args;
    int status;
    const char* message;
  } cases[] = {
      {Zones("site.toml", "z.txt"), 2, "--zones writes a .geojson, .json, .kml, .gpkg, .dxf or"},
      {Zones("site.toml", "plan.csv"), 2, "--zones writes a"},
      {Zones("site.toml", "./plan.json", {"--plan", "plan.json"}), 2,
       "--plan and --zones name the same file"},
      {Zones("site.toml", "site.geojson"), 1, "--zones names the input file"},
      // A Shapefile's companion would replace the plan written just before it.
      {Zones("site.toml", "plan.shp", {"--plan", "plan.dbf"}), 2,
       "--plan and --zones name the same file"},
      {Zones("site.toml", "-", {"--json"}), 2, "--zones - and --json would both write"},
      {{"--site", "site.toml", "--limits", "us", "--zones", "z.geojson"},
       2,
       "--zones are the zones of a --plan"},
      {{"--site", "site.toml", "--plan", "p.csv", "--plan-extent", "0:1:0:1", "--plan-step", "1",
        "--zones", "z.geojson"},
       2,
       "--zones needs limits"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.exitCode, c.status) << c.message << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
  EXPECT_EQ(Slurp(dir_ / "site.toml"), std::string(kAntenna) + kOrigin);

  // A copy of the tool without the module beside it says so, before computing anything.
  fs::create_directory(dir_ / "bin");
  fs::copy_file(TOLVANE_SWEEP_TOOL, dir_ / "bin/tolvane-sweep");
  const Result alone = test_support::RunTool((dir_ / "bin/tolvane-sweep").c_str(),
                                             Zones("site.toml", "z.geojson"), dir_);
  EXPECT_EQ(alone.exitCode, 1);
  EXPECT_NE(
      alone.err.find("--zones: the zones module tolvane-zones.so is not installed (looked in " +
                     (dir_ / "bin").string() + "/ and "),
      std::string::npos)
      << alone.err;
  // The folder is shared by the whole test, so this also fails if one of the refused runs above
  // left a plan.csv.
  EXPECT_FALSE(fs::exists(dir_ / "plan.csv"));
}

}  // namespace
}  // namespace tolvane
