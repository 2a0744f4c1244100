/*
 * Finds the areas of a site plan where a tier's percent is above 100, measures them, and turns
 * them into map files; it also reads a background picture. Contouring and file formats are left to
 * a module loaded at run time and called through a table of C functions. ZonesModule must be
 * opened first; ComputeZones then makes the zones that ZoneFiles writes. Each call into the module
 * gives a non-zero result and a text on failure, and what it hands out is copied into the
 * program's own types before Handed releases it.
 */
#include "study/zones.hpp"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

#include "common/own_folder.hpp"
#include "study/zones_abi.h"

namespace tolvane {
namespace {

constexpr const char* kModuleName = "tolvane-zones.so";
// From the folder of an installed program (bin/) to the module's (lib/tolvane/).
constexpr const char* kInstalledPlace = "../lib/tolvane/";
// A zone is where a tier's percent is above this.
constexpr double kZoneLevel = 100.0;

// The suffix in lower case with its dot: "out/Plan.KML" gives ".kml". Cutting at the last slash
// first keeps a dot in a folder's name from counting, and a name that just begins with a dot has
// no suffix.
std::string FileSuffix(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {};
  std::string suffix(name.substr(dot));
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return suffix;
}

// The module's error buffer.
struct ErrorText {
  // Starts as zeros, so it reads as an empty string if a failing call writes nothing.
  char text[512] = {};
};

// Releases what a module function handed out, on every path.
template <typename T, auto Release>
class Handed {
 public:
  // Keeps a reference to the function table, so the module must outlive this object.
  explicit Handed(const TolvaneZonesApi& api) : api_(api) {}
  // Runs after a failed call too, so the release function has to accept a value that is still all
  // zeros or partly filled.
  ~Handed() { (api_.*Release)(&value); }
  Handed(const Handed&) = delete;
  Handed& operator=(const Handed&) = delete;
  T value{};

 private:
  const TolvaneZonesApi& api_;
};

// The x of each crossing of the rings with the line at y, sorted: between the first and the
// second a point is inside, between the second and the third outside, and so on.
void Crossings(const ZonePolygon& polygon, double y, std::vector<double>& xs) {
  // The caller's vector is emptied and used again, which saves an allocation for each row of the
  // grid.
  xs.clear();
  const auto ring = [&](const PlanRing& r) {
    // Joins neighbouring points only, so a ring must repeat its first point at the end; otherwise
    // its last edge would be missing and the crossings would no longer pair up.
    for (std::size_t i = 0; i + 1 < r.size(); ++i) {
      // An edge along the line has both ends on the same side of the test below and is passed
      // over, so the division never meets b.y equal to a.y.
      const PlanPoint& a = r[i];
      const PlanPoint& b = r[i + 1];
      // Half-open, so that a vertex on the line counts once.
      if ((a.y <= y) != (b.y <= y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y));
    }
  };
  // Holes go into the same list as the outer ring: their crossings switch inside to outside
  // without any special case.
  ring(polygon.outer);
  for (const PlanRing& h : polygon.holes) ring(h);
  std::sort(xs.begin(), xs.end());
}

// The shoelace sum over a closed ring. The rectangle (0,0), (2,0), (2,1), (0,1), (0,0) adds 0 + 2
// + 2 + 0 = 4, half of which is the area 2. The absolute value makes the ring's direction
// irrelevant.
double RingArea(const PlanRing& r) {
  double twice = 0;
  for (std::size_t i = 0; i + 1 < r.size(); ++i) {
    twice += r[i].x * r[i + 1].y - r[i + 1].x * r[i].y;
  }
  return std::abs(twice) / 2;
}

}  // namespace

// ---- the module ----

ZonesModule::ZonesModule(void* handle, const TolvaneZonesApi* api, std::string path)
    : handle_(handle), api_(api), path_(std::move(path)) {}

ZonesModule::~ZonesModule() {
  // Opened with RTLD_NODELETE: GDAL's own threads and exit handlers stay valid.
  if (handle_) ::dlclose(handle_);
}

std::unique_ptr<ZonesModule> ZonesModule::Open(const std::string& path, std::string& error) {
  // Its own symbols stay its own; never unloaded, as GDAL does not expect to be.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    // dlerror clears its message when read, so it is called once and kept; it may also return
    // null.
    const char* why = ::dlerror();
    error = "the zones module " + path + " could not be loaded: " + (why ? why : "unknown");
    return nullptr;
  }
  void* symbol = ::dlsym(handle, TOLVANE_ZONES_ENTRY);
  const TolvaneZonesApi* api =
      symbol ? reinterpret_cast<TolvaneZonesEntry>(symbol)(TOLVANE_ZONES_ABI_VERSION) : nullptr;
  // The version is checked twice over: the entry may refuse the number it is given by returning
  // null, and the table it returns must carry the same number. No other member is read before
  // that, as its layout is not yet known to match.
  if (!api || api->abiVersion != TOLVANE_ZONES_ABI_VERSION) {
    ::dlclose(handle);
    error = "the zones module " + path + " is not of this version of the program";
    return nullptr;
  }
  return std::unique_ptr<ZonesModule>(new ZonesModule(handle, api, path));
}

// Loads at the first call and gives every later caller the same module, or the same reason for
// having none: a failure is remembered and not tried again.
const ZonesModule* ZonesModule::Installed(std::string& error) {
  static std::once_flag once;
  static std::unique_ptr<ZonesModule> module;
  static std::string failure;
  std::call_once(once, [] {
    // Only the program's own copy: never a library path, PATH or the working folder.
    const std::string folder = OwnFolder();
    // The names below are joined without a separator, so the folder has to end in a slash.
    if (folder.empty()) {
      failure = "the zones module cannot be found: the program's own place is not known";
      return;
    }
    for (const std::string& candidate :
         {folder + kModuleName, folder + kInstalledPlace + kModuleName}) {
      // The first file that exists decides. If it is there but does not load, Open's reason is
      // kept and the second place is not tried.
      if (::access(candidate.c_str(), F_OK) != 0) continue;
      module = Open(candidate, failure);
      return;
    }
    failure = "the zones module " + std::string(kModuleName) + " is not installed (looked in " +
              folder + " and " + folder + kInstalledPlace +
              "); the zones need the tolvane-zones package";
  });
  // error is written only on failure; a caller's text is left alone when the module is there.
  if (!module) error = failure;
  return module.get();
}

// ---- the zones ----

double ZonePolygon::Area() const {
  // Plain subtraction is right as long as the holes lie within the outer ring and do not overlap.
  double area = RingArea(outer);
  for (const PlanRing& h : holes) area -= RingArea(h);
  return area;
}

bool Inside(const ZonePolygon& polygon, PlanPoint point) {
  std::vector<double> xs;
  Crossings(polygon, point.y, xs);
  // Counts the crossings at or left of the point; an odd count is inside. With crossings 1, 4, 6,
  // 9, where 4 to 6 is a hole, x = 5 counts 2 and is outside, x = 7 counts 3 and is inside.
  const auto after = std::upper_bound(xs.begin(), xs.end(), point.x);
  return (after - xs.begin()) % 2 == 1;
}

// The rings lie in one flat list, each polygon's outer ring first and its holes after it. Counts
// of 2 and 1 make ring 0 an outer ring with hole 1, and ring 2 a polygon of its own.
std::vector<ZonePolygon> ZonePolygons(std::span<const PlanRing> rings,
                                      std::span<const std::size_t> polygonRings,
                                      const PlanGrid& grid, std::span<const double> percent) {
  std::vector<ZonePolygon> out;
  std::size_t next = 0;
  std::vector<double> xs;
  for (const std::size_t count : polygonRings) {
    // A count of 0, or one that runs past the rings, ends the work and keeps the polygons already
    // made.
    if (count == 0 || next + count > rings.size()) break;
    ZonePolygon p;
    p.outer = rings[next];
    p.holes.assign(rings.begin() + static_cast<std::ptrdiff_t>(next + 1),
                   rings.begin() + static_cast<std::ptrdiff_t>(next + count));
    next += count;
    // The worst plan point inside, row by row between the crossings of the rings.
    double low = p.outer.front().y;
    double high = low;
    for (const PlanPoint& q : p.outer) {
      low = std::min(low, q.y);
      high = std::max(high, q.y);
    }
    // The first row at or above the lowest point: with y0 = -10, step 5 and low = -3, ceil(1.4)
    // gives row 2. Clamped to 0 before the cast, since converting a negative double to an unsigned
    // type is undefined.
    const double first = std::max(0.0, std::ceil((low - grid.y0) / grid.step));
    bool found = false;
    for (auto r = static_cast<std::size_t>(first); r < grid.rows && grid.Y(r) <= high; ++r) {
      Crossings(p, grid.Y(r), xs);
      // Steps by two, from each crossing that enters the polygon to the one that leaves it, so the
      // points in holes are never looked at.
      for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
        const double from = std::max(0.0, std::ceil((xs[k] - grid.x0) / grid.step));
        for (auto c = static_cast<std::size_t>(from); c < grid.columns && grid.X(c) <= xs[k + 1];
             ++c) {
          const double v = percent[r * grid.columns + c];
          // The first point is taken whatever its value, so the result does not depend on what
          // worstPercent starts as.
          if (!found || v > p.worstPercent) p.worstPercent = v;
          found = true;
        }
      }
    }
    // A sliver between the points of the grid holds none of them.
    if (!found) p.worstPercent = kZoneLevel;
    out.push_back(std::move(p));
  }
  return out;
}

// Antennas at the same spot share one entry, which keeps their indices into placements; masts come
// in the order they first appear.
std::vector<MastReach> MastsOf(std::span<const AntennaPlacement> placements) {
  std::vector<MastReach> masts;
  for (std::size_t a = 0; a < placements.size(); ++a) {
    const PlanPoint at{placements[a].x, placements[a].y};
    const auto same = std::find_if(masts.begin(), masts.end(), [&](const MastReach& m) {
      // Compared exactly: positions that differ by the smallest fraction are separate masts.
      return m.mast.x == at.x && m.mast.y == at.y;
    });
    if (same != masts.end()) {
      same->antennas.push_back(a);
    } else {
      // The farthest point starts as the mast itself at distance 0, ready for ComputeZones to
      // raise.
      masts.push_back({at, {a}, at, 0});
    }
  }
  return masts;
}

std::optional<std::vector<TierZone>> ComputeZones(const ZonesModule& module, const SitePlan& plan,
                                                  std::span<const SiteAntenna> antennas,
                                                  std::span<const AntennaPlacement> placements,
                                                  const SiteLimits& limits, std::string& error) {
  const TolvaneZonesApi& api = module.api();
  const PlanGrid& g = plan.grid;
  std::vector<TierZone> zones;
  for (const LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const std::vector<double>& percent = plan.percent[PlanSite::Index(tier)];
    // A tier without figures is left out, so the result may hold fewer zones than there are tiers
    // and must be matched by its tier, not by its position.
    if (percent.empty()) continue;
    TierZone zone;
    zone.tier = tier;
    // Limits depend on frequency, so the zone names one only if all antennas share it. At the
    // first that differs, including one with no limit beside one with, the limit is cleared and
    // the search ends.
    for (std::size_t a = 0; a < antennas.size(); ++a) {
      const std::optional<double> l =
          LimitsFor(limits.standard, antennas[a].frequencyMHz, limits.custom)[tier];
      if (a == 0) {
        zone.limit = l;
      } else if (zone.limit != l) {
        zone.limit.reset();
        break;
      }
    }
    // Checked before contouring: a NaN compares false with the level, and no boundary could be
    // drawn through it.
    if (!std::all_of(percent.begin(), percent.end(), [](double v) { return std::isfinite(v); })) {
      error = "the plan has points without a figure: no zones";
      return std::nullopt;
    }
    Handed<TolvaneZoneGeometry, &TolvaneZonesApi::releaseGeometry> geometry(api);
    ErrorText why;
    if (api.contour(percent.data(), g.columns, g.rows, g.x0, g.y0, g.step, kZoneLevel,
                    &geometry.value, why.text, sizeof why.text) != 0) {
      error = std::string("the zones: ") + why.text;
      return std::nullopt;
    }
    const TolvaneZoneGeometry& got = geometry.value;
    std::vector<PlanRing> rings(got.rings);
    // The points of all rings follow one another as x, y pairs, so the pointer runs on from ring
    // to ring. With 5 and 4 points the second ring starts at the double with index 10.
    const double* xy = got.xy;
    for (std::size_t r = 0; r < got.rings; ++r) {
      rings[r].resize(got.ringPoints[r]);
      for (PlanPoint& p : rings[r]) {
        p = {xy[0], xy[1]};
        xy += 2;
      }
    }
    zone.polygons = ZonePolygons(rings, std::span(got.polygonRings, got.polygons), g, percent);
    for (const ZonePolygon& p : zone.polygons) {
      zone.worstPercent = std::max(zone.worstPercent, p.worstPercent);
      zone.area += p.Area();
    }
    // Without polygons there is nothing to reach, and the list of masts stays empty.
    if (!zone.polygons.empty()) {
      zone.reach = MastsOf(placements);
      for (MastReach& m : zone.reach) {
        // A polygon's farthest point from any place is one of its outer ring's corners.
        for (const ZonePolygon& p : zone.polygons) {
          for (const PlanPoint& q : p.outer) {
            const double d = std::hypot(q.x - m.mast.x, q.y - m.mast.y);
            if (d > m.distance) {
              m.distance = d;
              m.farthest = q;
            }
          }
        }
      }
    }
    // Added even without polygons, which tells a tier that was examined and has no zone from one
    // that was left out.
    zones.push_back(std::move(zone));
  }
  return zones;
}

// ---- the files ----

std::optional<ZoneFormat> ZoneFormatFor(std::string_view path) {
  const std::string suffix = FileSuffix(path);
  if (suffix == ".geojson" || suffix == ".json") return ZoneFormat::GeoJson;
  if (suffix == ".kml") return ZoneFormat::Kml;
  if (suffix == ".gpkg") return ZoneFormat::GeoPackage;
  if (suffix == ".dxf") return ZoneFormat::Dxf;
  if (suffix == ".shp") return ZoneFormat::Shapefile;
  return std::nullopt;
}

std::string_view ZoneFormatName(ZoneFormat format) {
  switch (format) {
    case ZoneFormat::GeoJson:
      return "GeoJSON";
    case ZoneFormat::Kml:
      return "KML";
    case ZoneFormat::GeoPackage:
      return "GeoPackage";
    case ZoneFormat::Dxf:
      return "DXF";
    case ZoneFormat::Shapefile:
      return "Shapefile";
  }
  return "";
}

std::string ZoneFormatProblem(ZoneFormat format, bool haveOrigin) {
  if (haveOrigin || format == ZoneFormat::GeoPackage || format == ZoneFormat::Dxf) return {};
  return std::string(format == ZoneFormat::Shapefile ? "a Shapefile" : ZoneFormatName(format)) +
         " is in WGS 84 longitude and latitude, and the site has no [origin] to place its plan "
         "on the Earth: add one with its latitude and longitude, or write DXF or GeoPackage, "
         "which keep the plan's metres";
}

// Replaces the suffix if there is one, else appends: "out/zones.shp" with ".dbf" gives
// "out/zones.dbf", while "a.b/zones" keeps its folder's dot and becomes "a.b/zones.dbf".
std::string CompanionPath(const std::string& path, const std::string& suffix) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool hasSuffix =
      dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
  return (hasSuffix ? path.substr(0, dot) : path) + suffix;
}

// Lists the files written beside the named one, which is not itself in the list.
std::vector<std::string> ZoneCompanionPaths(const std::string& path) {
  if (ZoneFormatFor(path) != ZoneFormat::Shapefile) return {};
  std::vector<std::string> out;
  for (const char* suffix : {".shx", ".dbf", ".prj", ".cpg"}) {
    out.push_back(CompanionPath(path, suffix));
  }
  return out;
}

std::optional<std::vector<ZoneFileBytes>> ZoneFiles(const ZonesModule& module,
                                                    std::span<const TierZone> zones,
                                                    ZoneFormat format,
                                                    const std::optional<SiteOrigin>& origin,
                                                    const std::string& name, std::string& error) {
  if (std::string problem = ZoneFormatProblem(format, origin.has_value()); !problem.empty()) {
    error = std::move(problem);
    return std::nullopt;
  }
  // The layer's name, plain enough for every format's inner references.
  std::string layer;
  // Anything but letters, digits and the underscore becomes an underscore: "Site A-1" gives
  // "Site_A_1".
  for (const char c : name) {
    layer += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
  }
  if (layer.empty()) layer = "zones";
  // Indexed by PlanSite::Index, so the order here must follow it.
  const char* tierNames[] = {"general public", "occupational"};
  // These vectors own the numbers that the features point into, so they must stay alive and
  // unchanged until writeZones has returned.
  std::vector<std::vector<double>> xys;
  std::vector<std::vector<std::size_t>> ringSizes;
  std::vector<TolvaneZoneFeature> features;
  for (const TierZone& z : zones) {
    for (const ZonePolygon& p : z.polygons) {
      // This reference and the next are good for this polygon only, as the next emplace_back may
      // move the vectors.
      std::vector<double>& xy = xys.emplace_back();
      std::vector<std::size_t>& sizes = ringSizes.emplace_back();
      const auto add = [&](const PlanRing& r) {
        for (const PlanPoint& q : r) {
          xy.push_back(q.x);
          xy.push_back(q.y);
        }
        sizes.push_back(r.size());
      };
      add(p.outer);
      for (const PlanRing& h : p.holes) add(h);
    }
  }
  // A second pass, taken once all buffers are complete, so that no pointer is stored while they
  // still grow. It walks the zones in the same order as the first, which is what lets k match each
  // polygon with its numbers.
  std::size_t k = 0;
  for (const TierZone& z : zones) {
    for (const ZonePolygon& p : z.polygons) {
      // NaN tells the module that the zone has no single limit.
      features.push_back({tierNames[PlanSite::Index(z.tier)], z.limit.value_or(std::nan("")),
                          p.worstPercent, xys[k].data(), ringSizes[k].data(), ringSizes[k].size()});
      ++k;
    }
  }
  // The last branch takes whatever is left, so a new format needs a branch of its own or it is
  // written as a Shapefile.
  const TolvaneZoneDriver driver = format == ZoneFormat::GeoJson      ? TOLVANE_ZONES_GEOJSON
                                   : format == ZoneFormat::Kml        ? TOLVANE_ZONES_KML
                                   : format == ZoneFormat::GeoPackage ? TOLVANE_ZONES_GPKG
                                   : format == ZoneFormat::Dxf        ? TOLVANE_ZONES_DXF
                                                                      : TOLVANE_ZONES_SHAPEFILE;
  TolvaneOrigin where{};
  if (origin) where = {origin->latitude, origin->longitude};
  const TolvaneZonesApi& api = module.api();
  Handed<TolvaneZoneFiles, &TolvaneZonesApi::releaseFiles> files(api);
  ErrorText why;
  if (api.writeZones(features.data(), features.size(), driver, origin ? &where : nullptr,
                     layer.c_str(), &files.value, why.text, sizeof why.text) != 0) {
    error = std::string(ZoneFormatName(format)) + ": " + why.text;
    return std::nullopt;
  }
  std::vector<ZoneFileBytes> out;
  for (std::size_t i = 0; i < files.value.count; ++i) {
    const TolvaneZoneFile& f = files.value.files[i];
    // The first file gets an empty suffix whatever the module calls it, marking it as the one at
    // the path itself; the module must therefore list the main file first.
    out.push_back({i == 0 ? std::string() : std::string(f.suffix),
                   std::string(reinterpret_cast<const char*>(f.bytes), f.size)});
  }
  return out;
}

// ---- the background ----

std::optional<PlanBackground> ReadPlanBackground(const ZonesModule& module, const std::string& path,
                                                 const std::optional<SiteOrigin>& origin,
                                                 std::string& error, std::size_t mostPixels) {
  const TolvaneZonesApi& api = module.api();
  TolvaneOrigin where{};
  if (origin) where = {origin->latitude, origin->longitude};
  Handed<TolvaneRaster, &TolvaneZonesApi::releaseRaster> raster(api);
  ErrorText why;
  // A null origin tells the module that the site has no place on the Earth.
  if (api.readRaster(path.c_str(), origin ? &where : nullptr, mostPixels, &raster.value, why.text,
                     sizeof why.text) != 0) {
    error = path + ": " + why.text;
    return std::nullopt;
  }
  const TolvaneRaster& r = raster.value;
  PlanBackground out;
  out.width = r.width;
  out.height = r.height;
  // Four bytes a pixel, so 200 x 100 pixels take 80000 bytes. The copy is needed because the
  // module's buffer is released when this function returns.
  out.rgba.assign(r.rgba, r.rgba + r.width * r.height * 4);
  out.west = r.west;
  out.east = r.east;
  out.south = r.south;
  out.north = r.north;
  return out;
}

}  // namespace tolvane
