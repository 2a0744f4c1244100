// The exclusion zones of a plan, through the zones module the program installs: the polygons
// against the grid they were traced from, checked at points far from the edges; their area
// and reach; GeoJSON in degrees checked through OGR's own projection; the background raster.
#include "study/zones.hpp"

#include <gdal.h>
#include <gtest/gtest.h>
#include <ogr_srs_api.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/test_files.hpp"

namespace fs = std::filesystem;

namespace tolvane {
namespace {

constexpr double kPi = 3.14159265358979;

const ZonesModule& Module() {
  static std::unique_ptr<ZonesModule> module = [] {
    std::string error;
    auto m = ZonesModule::Open(TOLVANE_ZONES_MODULE, error);
    EXPECT_TRUE(m) << error;
    return m;
  }();
  return *module;
}

// A plan of the general public tier alone with the percent f(x, y) at every point.
SitePlan PlanOf(double half, double step, const std::function<double(double, double)>& f) {
  SitePlan plan;
  plan.grid = MakePlanGrid(-half, half, -half, half, step);
  const PlanGrid& g = plan.grid;
  plan.density.assign(g.cells(), 0);
  plan.percent[0].resize(g.cells());
  for (std::size_t r = 0; r < g.rows; ++r) {
    for (std::size_t c = 0; c < g.columns; ++c)
      plan.percent[0][r * g.columns + c] = f(g.X(c), g.Y(r));
  }
  return plan;
}

std::vector<TierZone> ZonesOf(const SitePlan& plan, std::vector<AntennaPlacement> masts) {
  std::string error;
  auto zones = ComputeZones(Module(), plan, {}, masts, SiteLimits{}, error);
  EXPECT_TRUE(zones) << error;
  return zones ? *zones : std::vector<TierZone>{};
}

// Above 100 % between 10 m and 20 m from the origin, 200 % at 15 m.
double Ring(double x, double y) {
  const double u = (std::hypot(x, y) - 15) / 5;
  return 100 + 100 * (1 - u * u);
}

TEST(Zones, AnAnnulusIsOnePolygonWithItsHole) {
  const SitePlan plan = PlanOf(40, 0.5, Ring);
  const std::vector<TierZone> zones = ZonesOf(plan, {{0, 0, 0, {}}, {30, 0, 0, {}}});
  ASSERT_EQ(zones.size(), 1u);
  const TierZone& z = zones[0];
  EXPECT_EQ(z.tier, LimitTier::GeneralPublic);
  ASSERT_EQ(z.polygons.size(), 1u);
  const ZonePolygon& p = z.polygons[0];
  EXPECT_EQ(p.holes.size(), 1u);
  const struct {
    double x, y;
    bool inside;
  } points[] = {{15, 0, true},   {0, -15, true}, {10.6, 10.6, true}, {-12, 9, true},
                {0, 0, false},   {5, 5, false},  {-7, 0, false},     {25, 0, false},
                {0, -30, false}, {16, 16, false}};
  for (const auto& q : points) EXPECT_EQ(Inside(p, {q.x, q.y}), q.inside) << q.x << ", " << q.y;
  // The area of the annulus, within what a grid of 0.5 m resolves.
  EXPECT_NEAR(z.area, kPi * (20 * 20 - 10 * 10), 0.005 * kPi * 300);
  // The worst point is a point of the grid, found by looking at every one.
  double worst = 0;
  for (double v : plan.percent[0]) worst = std::max(worst, v);
  EXPECT_EQ(p.worstPercent, worst);
  EXPECT_EQ(z.worstPercent, worst);
  // Each mast's farthest point: 20 m from the centre, 50 m from the mast 30 m east.
  ASSERT_EQ(z.reach.size(), 2u);
  EXPECT_NEAR(z.reach[0].distance, 20, 0.1);
  EXPECT_NEAR(z.reach[1].distance, 50, 0.1);
  EXPECT_NEAR(z.reach[1].farthest.x, -20, 0.5);
  EXPECT_NEAR(std::hypot(z.reach[1].farthest.x - 30, z.reach[1].farthest.y), z.reach[1].distance,
              1e-9);
}

TEST(Zones, SeparateRegionsAreSeparatePolygonsEachWithItsWorstPoint) {
  // Two discs and a strip along the plan's east edge, where the zone is closed by the edge.
  const auto f = [](double x, double y) {
    const double a = 180 - 10 * std::hypot(x + 25, y);      // above 100 within 8 m
    const double b = 130 - 10 * std::hypot(x - 5, y + 20);  // within 3 m
    const double edge = 100 + 10 * (x - 30);                // from 30 m east to the edge at 40 m
    return std::max({a, b, edge, 0.0});
  };
  const SitePlan plan = PlanOf(40, 0.5, f);
  const std::vector<TierZone> zones = ZonesOf(plan, {{0, 0, 0, {}}});
  ASSERT_EQ(zones.size(), 1u);
  ASSERT_EQ(zones[0].polygons.size(), 3u);
  const struct {
    PlanPoint at;
    double worst;
    double area;
  } expected[] = {{{-25, 0}, 180, kPi * 64}, {{5, -20}, 130, kPi * 9}, {{35, 0}, 200, 10 * 80}};
  double total = 0;
  for (const auto& e : expected) {
    int holding = 0;
    for (const ZonePolygon& p : zones[0].polygons) {
      if (!Inside(p, e.at)) continue;
      ++holding;
      EXPECT_DOUBLE_EQ(p.worstPercent, e.worst) << e.at.x;
      EXPECT_NEAR(p.Area(), e.area, 0.02 * e.area) << e.at.x;
    }
    EXPECT_EQ(holding, 1) << e.at.x;
    total += e.area;
  }
  EXPECT_NEAR(zones[0].area, total, 0.02 * total);
  EXPECT_DOUBLE_EQ(zones[0].worstPercent, 200);
}

TEST(Zones, APlanAllBelowOrAllAboveIsNoZoneOrAllOfIt) {
  const std::vector<TierZone> below =
      ZonesOf(PlanOf(10, 1, [](double, double) { return 99.9; }), {{0, 0, 0, {}}});
  ASSERT_EQ(below.size(), 1u);
  EXPECT_TRUE(below[0].polygons.empty());
  EXPECT_EQ(below[0].area, 0);
  EXPECT_TRUE(below[0].reach.empty());

  const std::vector<TierZone> above =
      ZonesOf(PlanOf(10, 1, [](double x, double) { return 150 + x; }), {{0, 0, 0, {}}});
  ASSERT_EQ(above.size(), 1u);
  ASSERT_EQ(above[0].polygons.size(), 1u);
  EXPECT_NEAR(above[0].area, 20 * 20, 1e-9);
  EXPECT_EQ(above[0].worstPercent, 160);
  EXPECT_NEAR(above[0].reach[0].distance, std::hypot(10, 10), 1e-9);
}

// Plan metres to WGS 84 longitude and latitude through OGR, not through the module.
struct ToDegrees {
  explicit ToDegrees(const SiteOrigin& o) {
    OGRSpatialReferenceH plan = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH earth = OSRNewSpatialReference(nullptr);
    const std::string proj = "+proj=aeqd +lat_0=" + std::to_string(o.latitude) +
                             " +lon_0=" + std::to_string(o.longitude) + " +datum=WGS84 +units=m";
    EXPECT_EQ(OSRImportFromProj4(plan, proj.c_str()), OGRERR_NONE);
    EXPECT_EQ(OSRImportFromEPSG(earth, 4326), OGRERR_NONE);
    OSRSetAxisMappingStrategy(earth, OAMS_TRADITIONAL_GIS_ORDER);
    transform = OCTNewCoordinateTransformation(plan, earth);
    OSRRelease(plan);
    OSRRelease(earth);
  }
  ~ToDegrees() { OCTDestroyCoordinateTransformation(transform); }
  ToDegrees(const ToDegrees&) = delete;
  ToDegrees& operator=(const ToDegrees&) = delete;
  std::pair<double, double> operator()(double x, double y) const {
    EXPECT_TRUE(OCTTransform(transform, 1, &x, &y, nullptr));
    return {x, y};
  }
  OGRCoordinateTransformationH transform;
};

// Even-odd over every ring of a GeoJSON polygon's coordinates.
bool InsideRings(const nlohmann::json& rings, double lon, double lat) {
  bool inside = false;
  for (const auto& ring : rings) {
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
      const double x0 = ring[i][0], y0 = ring[i][1], x1 = ring[i + 1][0], y1 = ring[i + 1][1];
      if ((y0 <= lat) != (y1 <= lat) && lon < x0 + (lat - y0) * (x1 - x0) / (y1 - y0)) {
        inside = !inside;
      }
    }
  }
  return inside;
}

TEST(Zones, GeoJsonIsInDegreesAroundTheOrigin) {
  const SiteOrigin origin{-33.9, 18.4, 1};
  const std::vector<TierZone> zones = ZonesOf(PlanOf(40, 0.5, Ring), {{0, 0, 0, {}}});
  std::string error;
  const auto files = ZoneFiles(Module(), zones, ZoneFormat::GeoJson, origin, "site", error);
  ASSERT_TRUE(files) << error;
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ((*files)[0].suffix, "");
  const auto doc = nlohmann::json::parse((*files)[0].bytes);
  EXPECT_FALSE(doc.contains("crs")) << "RFC 7946 has WGS 84 alone";
  ASSERT_EQ(doc["features"].size(), 1u);
  const auto& feature = doc["features"][0];
  EXPECT_EQ(feature["properties"]["tier"], "general public");
  EXPECT_EQ(feature["properties"]["limit_uW_per_cm2"], nullptr);
  EXPECT_EQ(feature["properties"]["worst_percent_of_limit"], zones[0].worstPercent);
  const auto& rings = feature["geometry"]["coordinates"];
  ASSERT_EQ(rings.size(), 2u);
  // The outer ring turns anticlockwise, as RFC 7946 asks.
  double twice = 0;
  for (std::size_t i = 0; i + 1 < rings[0].size(); ++i) {
    twice += rings[0][i][0].get<double>() * rings[0][i + 1][1].get<double>() -
             rings[0][i + 1][0].get<double>() * rings[0][i][1].get<double>();
  }
  EXPECT_GT(twice, 0);
  const ToDegrees degrees(origin);
  const struct {
    double x, y;
    bool inside;
  } points[] = {{15, 0, true}, {0, -15, true}, {-10.6, 10.6, true}, {0, 16, true},
                {0, 0, false}, {4, -3, false}, {23, 0, false},      {-17, -17, false}};
  for (const auto& q : points) {
    const auto [lon, lat] = degrees(q.x, q.y);
    EXPECT_EQ(InsideRings(rings, lon, lat), q.inside) << q.x << ", " << q.y;
  }
}

TEST(Zones, TheEarthFormatsNeedAnOrigin) {
  const struct {
    const char* name;
    std::optional<ZoneFormat> format;
    bool needsOrigin;
  } cases[] = {{"a.geojson", ZoneFormat::GeoJson, true},
               {"dir.x/A.JSON", ZoneFormat::GeoJson, true},
               {"a.kml", ZoneFormat::Kml, true},
               {"a.shp", ZoneFormat::Shapefile, true},
               {"a.gpkg", ZoneFormat::GeoPackage, false},
               {"a.dxf", ZoneFormat::Dxf, false},
               {"a.csv", std::nullopt, false},
               {"geojson", std::nullopt, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZoneFormatFor(c.name), c.format) << c.name;
    if (!c.format) continue;
    EXPECT_EQ(ZoneFormatProblem(*c.format, false).empty(), !c.needsOrigin) << c.name;
    EXPECT_EQ(ZoneFormatProblem(*c.format, true), "") << c.name;
  }
  std::string error;
  EXPECT_FALSE(ZoneFiles(Module(), {}, ZoneFormat::Kml, std::nullopt, "z", error));
  EXPECT_NE(error.find("no [origin]"), std::string::npos) << error;
  EXPECT_EQ(CompanionPath("out/zones.shp", ".dbf"), "out/zones.dbf");
  EXPECT_EQ(CompanionPath("out.d/zones", ".dbf"), "out.d/zones.dbf");
}

TEST(Zones, AModuleOfAnotherKindIsRefusedByName) {
  std::string error;
  EXPECT_FALSE(ZonesModule::Open("/nonexistent/tolvane-zones.so", error));
  EXPECT_NE(error.find("could not be loaded"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(ZonesModule::Open("/lib/x86_64-linux-gnu/libm.so.6", error));
  EXPECT_NE(error.find("is not of this version"), std::string::npos) << error;
}

// A GeoTIFF of w x h pixels, red at its north-west corner and blue elsewhere, west and north
// its edges and `pixel` metres a pixel; in `epsg`'s reference system, none for 0.
void WriteGeoTiff(const std::string& path, int w, int h, double west, double north, double pixel,
                  int epsg) {
  GDALAllRegister();
  GDALDatasetH ds =
      GDALCreate(GDALGetDriverByName("GTiff"), path.c_str(), w, h, 3, GDT_Byte, nullptr);
  ASSERT_NE(ds, nullptr);
  double transform[6] = {west, pixel, 0, north, 0, -pixel};
  GDALSetGeoTransform(ds, transform);
  if (epsg) {
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, epsg);
    GDALSetSpatialRef(ds, srs);
    OSRRelease(srs);
  }
  for (int b = 1; b <= 3; ++b) {
    std::vector<unsigned char> v(static_cast<std::size_t>(w) * h, b == 3 ? 255 : 0);
    if (b == 1) v[0] = 255;
    if (b == 3) v[0] = 0;
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(ds, b), GF_Write, 0, 0, w, h, v.data(), w, h, GDT_Byte,
                           0, 0),
              CE_None);
  }
  GDALClose(ds);
}

TEST(Zones, ABackgroundIsReadInPlanMetres) {
  test_support::TempDir dir("tolvane_zones_");
  std::string error;
  // Without a reference system the world is the plan's own metres.
  const std::string plain = (dir.path() / "plain.tif").string();
  WriteGeoTiff(plain, 200, 100, -100, 50, 1, 0);
  auto b = ReadPlanBackground(Module(), plain, std::nullopt, error);
  ASSERT_TRUE(b) << error;
  EXPECT_EQ(b->width, 200u);
  EXPECT_EQ(b->height, 100u);
  EXPECT_EQ(b->west, -100);
  EXPECT_EQ(b->east, 100);
  EXPECT_EQ(b->north, 50);
  EXPECT_EQ(b->south, -50);
  EXPECT_EQ(std::vector<unsigned char>(b->rgba.begin(), b->rgba.begin() + 8),
            (std::vector<unsigned char>{255, 0, 0, 255, 0, 0, 255, 255}));
  // A PNG takes its place from its world file.
  {
    GDALDatasetH tif = GDALOpen(plain.c_str(), GA_ReadOnly);
    const char* options[] = {"WORLDFILE=YES", nullptr};
    GDALDatasetH png =
        GDALCreateCopy(GDALGetDriverByName("PNG"), (dir.path() / "photo.png").c_str(), tif, FALSE,
                       const_cast<char**>(options), nullptr, nullptr);
    ASSERT_NE(png, nullptr);
    GDALClose(png);
    GDALClose(tif);
    fs::remove(dir.path() / "photo.png.aux.xml");
  }
  auto photo =
      ReadPlanBackground(Module(), (dir.path() / "photo.png").string(), std::nullopt, error);
  ASSERT_TRUE(photo) << error;
  EXPECT_EQ(photo->west, -100);
  EXPECT_EQ(photo->north, 50);
  EXPECT_EQ(photo->rgba, b->rgba);
  fs::remove(dir.path() / "photo.wld");
  EXPECT_FALSE(
      ReadPlanBackground(Module(), (dir.path() / "photo.png").string(), std::nullopt, error));
  EXPECT_NE(error.find("no georeference"), std::string::npos) << error;
  // A large one is read smaller, over the same extent.
  b = ReadPlanBackground(Module(), plain, std::nullopt, error, 5000);
  ASSERT_TRUE(b) << error;
  EXPECT_LE(b->width * b->height, 5000u);
  EXPECT_EQ(b->east, 100);

  // UTM zone 33 north, 200 m x 100 m around a point whose plan origin is that point.
  const std::string utm = (dir.path() / "utm.tif").string();
  WriteGeoTiff(utm, 200, 100, 500000 - 100, 5800000 + 50, 1, 32633);
  EXPECT_FALSE(ReadPlanBackground(Module(), utm, std::nullopt, error));
  EXPECT_NE(error.find("no [origin]"), std::string::npos) << error;
  // The centre of the raster in degrees, through OGR.
  double x = 500000, y = 5800000;
  {
    OGRSpatialReferenceH from = OSRNewSpatialReference(nullptr);
    OGRSpatialReferenceH to = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(from, 32633);
    OSRImportFromEPSG(to, 4326);
    OSRSetAxisMappingStrategy(to, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH t = OCTNewCoordinateTransformation(from, to);
    ASSERT_TRUE(OCTTransform(t, 1, &x, &y, nullptr));
    OCTDestroyCoordinateTransformation(t);
    OSRRelease(from);
    OSRRelease(to);
  }
  b = ReadPlanBackground(Module(), utm, SiteOrigin{y, x, 1}, error);
  ASSERT_TRUE(b) << error;
  EXPECT_NEAR((b->west + b->east) / 2, 0, 1.5);
  EXPECT_NEAR((b->south + b->north) / 2, 0, 1.5);
  EXPECT_NEAR(b->east - b->west, 200, 4);
  EXPECT_NEAR(b->north - b->south, 100, 4);

  EXPECT_FALSE(
      ReadPlanBackground(Module(), "/vsicurl/http://example.invalid/a.tif", std::nullopt, error));
  EXPECT_FALSE(
      ReadPlanBackground(Module(), (dir.path() / "none.tif").string(), std::nullopt, error));
}

}  // namespace
}  // namespace tolvane
