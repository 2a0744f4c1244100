#pragma once
// A site's exclusion zones: for each tier of limits, the region of the plan where the sum of
// the antennas' percents of their own limits is above 100, as polygons with holes in plan
// metres; its area and its farthest point from each mast; the zones written for a GIS or a
// CAD drawing; and a georeferenced picture to put under the plan. The contours, the formats
// and the projections come from the zones module (GDAL and PROJ), opened only when one of
// these is asked for. The window and tolvane-sweep both run this.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/exposure_limits.hpp"
#include "calc/plan_density.hpp"
#include "calc/site.hpp"
#include "files/site_file.hpp"
#include "study/site_plan.hpp"
#include "study/site_study.hpp"

struct TolvaneZonesApi;

namespace tolvane {

// The zones module, loaded once per process.
class ZonesModule {
 public:
  // The module that came with the running program: beside it (a build tree), else in
  // ../lib/tolvane/ from its folder (an installation). Found from /proc/self/exe only, never
  // from the environment or the working folder. Null, with the reason, when it is missing or
  // of another version; later calls give the same.
  static const ZonesModule* Installed(std::string& error);
  // The module at a path (tests).
  static std::unique_ptr<ZonesModule> Open(const std::string& path, std::string& error);

  ~ZonesModule();
  ZonesModule(const ZonesModule&) = delete;
  ZonesModule& operator=(const ZonesModule&) = delete;

  const TolvaneZonesApi& api() const { return *api_; }
  const std::string& path() const { return path_; }

 private:
  ZonesModule(void* handle, const TolvaneZonesApi* api, std::string path);
  void* handle_;
  const TolvaneZonesApi* api_;
  std::string path_;
};

struct PlanPoint {
  double x = 0;  // m east of the origin
  double y = 0;  // m north of it
};

// A closed ring: the last point is the first.
using PlanRing = std::vector<PlanPoint>;

struct ZonePolygon {
  PlanRing outer;
  std::vector<PlanRing> holes;
  double worstPercent = 0;  // the largest percent at a plan point inside
  double Area() const;      // m^2, the holes taken out
};

// A zone's point farthest from one mast (the antennas that stand at one place).
struct MastReach {
  PlanPoint mast;
  std::vector<std::size_t> antennas;  // the site's antennas on it, in the site's order
  PlanPoint farthest;
  double distance = 0;  // m
};

// One tier's exclusion zone, empty when no point of the plan is above its limit.
struct TierZone {
  LimitTier tier = LimitTier::GeneralPublic;
  std::optional<double> limit;  // uW/cm^2, when every antenna has the same one
  std::vector<ZonePolygon> polygons;
  double worstPercent = 0;       // the largest of the polygons'
  double area = 0;               // m^2
  std::vector<MastReach> reach;  // each mast, when the zone is not empty
};

// The masts of the placements: each distinct place, with its antennas, in the site's order.
std::vector<MastReach> MastsOf(std::span<const AntennaPlacement> placements);

// The zone of each tier the plan has percents for (LimitTier's order), its limit from the
// antennas' own ones; nothing, with the reason, when the module fails.
std::optional<std::vector<TierZone>> ComputeZones(const ZonesModule& module, const SitePlan& plan,
                                                  std::span<const SiteAntenna> antennas,
                                                  std::span<const AntennaPlacement> placements,
                                                  const SiteLimits& limits, std::string& error);

// The polygons of the rings the contour gave: each with its holes, and its worst percent from
// the grid's values (row-major as a plan's). The pure part of ComputeZones.
std::vector<ZonePolygon> ZonePolygons(std::span<const PlanRing> rings,
                                      std::span<const std::size_t> polygonRings,
                                      const PlanGrid& grid, std::span<const double> percent);

// Whether a point lies inside a polygon (outer ring, outside its holes).
bool Inside(const ZonePolygon& polygon, PlanPoint point);

enum class ZoneFormat { GeoJson, Kml, GeoPackage, Dxf, Shapefile };

// By the file name's suffix (case aside): .geojson or .json, .kml, .gpkg, .dxf, .shp.
std::optional<ZoneFormat> ZoneFormatFor(std::string_view path);
std::string_view ZoneFormatName(ZoneFormat format);
// Empty when the format can be written for a site with or without an origin, else why not.
std::string ZoneFormatProblem(ZoneFormat format, bool haveOrigin);

// The bytes of one file of a zones output; `suffix` is empty for the file named, else the
// companion's own (a Shapefile's ".dbf", ...), which replaces the named file's suffix.
struct ZoneFileBytes {
  std::string suffix;
  std::string bytes;
};

// The zones in a format, GeoJSON as RFC 7946 (WGS 84 longitude and latitude, through the
// origin's azimuthal equidistant projection). `name` names the layer. Nothing, with the reason,
// on a refusal (ZoneFormatProblem) or a failure of the module.
std::optional<std::vector<ZoneFileBytes>> ZoneFiles(const ZonesModule& module,
                                                    std::span<const TierZone> zones,
                                                    ZoneFormat format,
                                                    const std::optional<SiteOrigin>& origin,
                                                    const std::string& name, std::string& error);

// The name a companion file is written under: `path` with its suffix replaced.
std::string CompanionPath(const std::string& path, const std::string& suffix);
// The companions a zones file of that name comes with (a Shapefile's), none for the others.
std::vector<std::string> ZoneCompanionPaths(const std::string& path);

// A georeferenced picture for under the plan.
struct PlanBackground {
  std::vector<unsigned char> rgba;  // row by row from the top (north)
  std::size_t width = 0;
  std::size_t height = 0;
  double west = 0, east = 0, south = 0, north = 0;  // plan metres of its outer edges
};

// The most pixels a background is read at: larger pictures are read at a lower resolution.
inline constexpr std::size_t kMostBackgroundPixels = std::size_t{16} << 20;

// A GeoTIFF, or a PNG or JPEG with its world file; one in an Earth reference system is turned
// into plan metres through the origin, and needs one. Nothing, with the reason, on a fault.
std::optional<PlanBackground> ReadPlanBackground(const ZonesModule& module, const std::string& path,
                                                 const std::optional<SiteOrigin>& origin,
                                                 std::string& error,
                                                 std::size_t mostPixels = kMostBackgroundPixels);

}  // namespace tolvane
