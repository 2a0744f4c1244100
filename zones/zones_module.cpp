// The zones module: contours, vector formats, projections and georeferenced rasters through
// GDAL, OGR and PROJ, behind the plain C entry point of study/zones_abi.h. Only the core opens
// it, and only when zones or a background are asked for.

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "study/zones_abi.h"

namespace {

// Why a step failed, to hand back in the caller's buffer.
struct Problem {
  std::string text;
};

void Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Nothing of the user's GDAL setup decides what is written or read.
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    CPLSetConfigOption("GDAL_HTTP_TIMEOUT", "1");
    GDALAllRegister();
  });
}

// GDAL's messages are kept for the caller instead of going to standard error.
class QuietErrors {
 public:
  QuietErrors() {
    CPLPushErrorHandler(CPLQuietErrorHandler);
    CPLErrorReset();
  }
  ~QuietErrors() { CPLPopErrorHandler(); }
  QuietErrors(const QuietErrors&) = delete;
  QuietErrors& operator=(const QuietErrors&) = delete;
  static std::string Last(const char* fallback) {
    const char* message = CPLGetLastErrorMsg();
    std::string text = message && *message ? message : fallback;
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
  }
};

int Fail(const std::string& text, char* error, std::size_t errorSize) {
  if (error && errorSize > 0) {
    const std::size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
  }
  return 1;
}

struct DatasetCloser {
  void operator()(void* ds) const {
    if (ds) GDALClose(ds);
  }
};
using Dataset = std::unique_ptr<void, DatasetCloser>;

struct SrsReleaser {
  void operator()(void* srs) const {
    if (srs) OSRRelease(srs);
  }
};
using Srs = std::unique_ptr<void, SrsReleaser>;

struct TransformDestroyer {
  void operator()(void* ct) const {
    if (ct) OCTDestroyCoordinateTransformation(ct);
  }
};
using Transform = std::unique_ptr<void, TransformDestroyer>;

struct GeometryDestroyer {
  void operator()(void* g) const {
    if (g) OGR_G_DestroyGeometry(g);
  }
};
using Geometry = std::unique_ptr<void, GeometryDestroyer>;

struct FeatureDestroyer {
  void operator()(void* f) const {
    if (f) OGR_F_Destroy(f);
  }
};
using Feature = std::unique_ptr<void, FeatureDestroyer>;

// The local azimuthal equidistant projection of the plan: x east, y north, metres, centred on
// the origin; at a site's few hundred metres its distortion is far below a grid step.
std::string PlanProjection(const TolvaneOrigin& origin) {
  char text[256];
  std::snprintf(text, sizeof text,
                "+proj=aeqd +lat_0=%.17g +lon_0=%.17g +x_0=0 +y_0=0 +datum=WGS84 +units=m "
                "+no_defs",
                origin.latitude, origin.longitude);
  return text;
}

Srs PlanSrs(const TolvaneOrigin& origin) {
  Srs srs(OSRNewSpatialReference(nullptr));
  if (OSRImportFromProj4(srs.get(), PlanProjection(origin).c_str()) != OGRERR_NONE) return {};
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// WGS 84 with longitude first, as GeoJSON, KML and a Shapefile's .prj have it.
Srs Wgs84() {
  Srs srs(OSRNewSpatialReference(nullptr));
  if (OSRSetWellKnownGeogCS(srs.get(), "WGS84") != OGRERR_NONE) return {};
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// A plan without a place on the Earth: metres on a local engineering datum.
Srs LocalSrs() {
  Srs srs(OSRNewSpatialReference(nullptr));
  if (OSRSetLocalCS(srs.get(), "Tolvane site plan") != OGRERR_NONE ||
      OSRSetLinearUnits(srs.get(), SRS_UL_METER, 1.0) != OGRERR_NONE) {
    return {};
  }
  return srs;
}

// ---- contours ----

void AppendRing(OGRGeometryH ring, std::vector<double>& xy) {
  const int n = OGR_G_GetPointCount(ring);
  for (int i = 0; i < n; ++i) {
    xy.push_back(OGR_G_GetX(ring, i));
    xy.push_back(OGR_G_GetY(ring, i));
  }
}

template <typename T>
T* Copy(const std::vector<T>& v) {
  // Never a null pointer for an empty array, so that the release is the same for all.
  auto* out = static_cast<T*>(std::malloc(std::max<std::size_t>(1, v.size()) * sizeof(T)));
  if (out && !v.empty()) std::memcpy(out, v.data(), v.size() * sizeof(T));
  return out;
}

int Contour(const double* values, std::size_t columns, std::size_t rows, double x0, double y0,
            double step, double level, TolvaneZoneGeometry* out, char* error,
            std::size_t errorSize) {
  Register();
  QuietErrors quiet;
  if (!values || !out || columns == 0 || rows == 0 || columns > 1u << 20 || rows > 1u << 20 ||
      !(step > 0)) {
    return Fail("the grid of the zones is empty or malformed", error, errorSize);
  }
  *out = {};
  Dataset raster(GDALCreate(GDALGetDriverByName("MEM"), "", static_cast<int>(columns),
                            static_cast<int>(rows), 1, GDT_Float64, nullptr));
  if (!raster) return Fail(QuietErrors::Last("no raster in memory"), error, errorSize);
  // Row 0 lies at y0 and the rows go north; a cell's value stands at its centre.
  double transform[6] = {x0 - step / 2, step, 0, y0 - step / 2, 0, step};
  GDALSetGeoTransform(raster.get(), transform);
  GDALRasterBandH band = GDALGetRasterBand(raster.get(), 1);
  if (GDALRasterIO(band, GF_Write, 0, 0, static_cast<int>(columns), static_cast<int>(rows),
                   const_cast<double*>(values), static_cast<int>(columns), static_cast<int>(rows),
                   GDT_Float64, 0, 0) != CE_None) {
    return Fail(QuietErrors::Last("the grid could not be put in memory"), error, errorSize);
  }
  Dataset vectors(GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr));
  if (!vectors) return Fail(QuietErrors::Last("no vector layer in memory"), error, errorSize);
  OGRLayerH layer =
      GDALDatasetCreateLayer(vectors.get(), "contour", nullptr, wkbMultiPolygon, nullptr);
  if (!layer) return Fail(QuietErrors::Last("no vector layer in memory"), error, errorSize);
  for (const char* name : {"ID", "ELEV_MIN", "ELEV_MAX"}) {
    OGRFieldDefnH field = OGR_Fld_Create(name, name[0] == 'I' ? OFTInteger : OFTReal);
    OGR_L_CreateField(layer, field, TRUE);
    OGR_Fld_Destroy(field);
  }
  char levelText[64];
  std::snprintf(levelText, sizeof levelText, "FIXED_LEVELS=%.17g", level);
  const char* options[] = {levelText,          "POLYGONIZE=YES",   "ID_FIELD=0",
                           "ELEV_FIELD_MIN=1", "ELEV_FIELD_MAX=2", nullptr};
  if (GDALContourGenerateEx(band, layer, const_cast<char**>(options), nullptr, nullptr) !=
      CE_None) {
    return Fail(QuietErrors::Last("the contour failed"), error, errorSize);
  }
  std::vector<double> xy;
  std::vector<std::size_t> ringPoints;
  std::vector<std::size_t> polygonRings;
  const auto keep = [&](OGRGeometryH polygon) {
    const int rings = OGR_G_GetGeometryCount(polygon);
    std::size_t kept = 0;
    for (int r = 0; r < rings; ++r) {
      OGRGeometryH ring = OGR_G_GetGeometryRef(polygon, r);
      const int n = OGR_G_GetPointCount(ring);
      if (n < 4) continue;
      AppendRing(ring, xy);
      ringPoints.push_back(static_cast<std::size_t>(n));
      ++kept;
    }
    if (kept > 0) polygonRings.push_back(kept);
  };
  // The contour closes a region at the raster's edges, half a step beyond the outermost
  // points; nothing is known there, so the zones end at the points.
  const double x1 = x0 + step * static_cast<double>(columns - 1);
  const double y1 = y0 + step * static_cast<double>(rows - 1);
  Geometry extent(OGR_G_CreateGeometry(wkbPolygon));
  {
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (const auto& c : corners) OGR_G_AddPoint_2D(ring, c[0], c[1]);
    OGR_G_AddGeometryDirectly(extent.get(), ring);
  }
  const auto clipped = [&](OGRGeometryH polygon) {
    Geometry inside(OGR_G_Intersection(polygon, extent.get()));
    if (!inside) return keep(polygon);  // without GEOS: as traced
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(inside.get()));
    if (type == wkbPolygon) return keep(inside.get());
    if (type != wkbMultiPolygon && type != wkbGeometryCollection) return;
    for (int i = 0; i < OGR_G_GetGeometryCount(inside.get()); ++i) {
      OGRGeometryH part = OGR_G_GetGeometryRef(inside.get(), i);
      if (wkbFlatten(OGR_G_GetGeometryType(part)) == wkbPolygon) keep(part);
    }
  };
  OGR_L_ResetReading(layer);
  for (;;) {
    Feature feature(OGR_L_GetNextFeature(layer));
    if (!feature) break;
    // The band from the level upwards; the one below it is the rest of the plan.
    if (!(OGR_F_GetFieldAsDouble(feature.get(), 1) >= level)) continue;
    OGRGeometryH multi = OGR_F_GetGeometryRef(feature.get());
    if (!multi) continue;
    const bool isMulti = wkbFlatten(OGR_G_GetGeometryType(multi)) == wkbMultiPolygon;
    const int polygons = isMulti ? OGR_G_GetGeometryCount(multi) : 1;
    for (int p = 0; p < polygons; ++p) {
      OGRGeometryH polygon = isMulti ? OGR_G_GetGeometryRef(multi, p) : multi;
      OGREnvelope box;
      OGR_G_GetEnvelope(polygon, &box);
      if (box.MinX < x0 || box.MaxX > x1 || box.MinY < y0 || box.MaxY > y1) {
        clipped(polygon);
      } else {
        keep(polygon);
      }
    }
  }
  out->xy = Copy(xy);
  out->ringPoints = Copy(ringPoints);
  out->polygonRings = Copy(polygonRings);
  if (!out->xy || !out->ringPoints || !out->polygonRings) {
    std::free(out->xy);
    std::free(out->ringPoints);
    std::free(out->polygonRings);
    *out = {};
    return Fail("out of memory for the zones", error, errorSize);
  }
  out->points = xy.size() / 2;
  out->rings = ringPoints.size();
  out->polygons = polygonRings.size();
  return 0;
}

void ReleaseGeometry(TolvaneZoneGeometry* g) {
  if (!g) return;
  std::free(g->xy);
  std::free(g->ringPoints);
  std::free(g->polygonRings);
  *g = {};
}

// ---- vector files ----

struct DriverInfo {
  const char* gdalName;
  const char* suffix;
  bool earth;  // written in WGS 84 degrees
};

DriverInfo InfoOf(TolvaneZoneDriver driver) {
  switch (driver) {
    case TOLVANE_ZONES_GEOJSON:
      return {"GeoJSON", ".geojson", true};
    case TOLVANE_ZONES_KML:
      return {"KML", ".kml", true};
    case TOLVANE_ZONES_GPKG:
      return {"GPKG", ".gpkg", false};
    case TOLVANE_ZONES_DXF:
      return {"DXF", ".dxf", false};
    case TOLVANE_ZONES_SHAPEFILE:
      return {"ESRI Shapefile", ".shp", true};
  }
  return {nullptr, nullptr, false};
}

// A folder of its own under /vsimem for each write, removed on every path.
class MemoryFolder {
 public:
  MemoryFolder() {
    static std::atomic<unsigned long> next{0};
    path_ = "/vsimem/tolvane-zones-" + std::to_string(next.fetch_add(1)) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this));
    VSIMkdir(path_.c_str(), 0700);
  }
  ~MemoryFolder() { VSIRmdirRecursive(path_.c_str()); }
  MemoryFolder(const MemoryFolder&) = delete;
  MemoryFolder& operator=(const MemoryFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The layer's fields: a Shapefile keeps at most ten characters of a name.
struct FieldNames {
  const char* tier;
  const char* limit;
  const char* worst;
};

FieldNames NamesFor(TolvaneZoneDriver driver) {
  if (driver == TOLVANE_ZONES_SHAPEFILE) return {"tier", "limit_uW", "worst_pct"};
  return {"tier", "limit_uW_per_cm2", "worst_percent_of_limit"};
}

Geometry PolygonOf(const TolvaneZoneFeature& f) {
  Geometry polygon(OGR_G_CreateGeometry(wkbPolygon));
  const double* xy = f.xy;
  for (std::size_t r = 0; r < f.rings; ++r) {
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (std::size_t i = 0; i < f.ringPoints[r]; ++i, xy += 2)
      OGR_G_AddPoint_2D(ring, xy[0], xy[1]);
    OGR_G_AddGeometryDirectly(polygon.get(), ring);
  }
  return polygon;
}

int WriteZones(const TolvaneZoneFeature* features, std::size_t count, TolvaneZoneDriver driver,
               const TolvaneOrigin* origin, const char* name, TolvaneZoneFiles* out, char* error,
               std::size_t errorSize) {
  Register();
  QuietErrors quiet;
  const DriverInfo info = InfoOf(driver);
  if (!info.gdalName || !out || !name || (count > 0 && !features)) {
    return Fail("no such format of zones", error, errorSize);
  }
  *out = {};
  if (info.earth && !origin) {
    return Fail("the site has no [origin] to place the plan on the Earth", error, errorSize);
  }
  GDALDriverH gdalDriver = GDALGetDriverByName(info.gdalName);
  if (!gdalDriver) {
    return Fail(std::string("GDAL has no ") + info.gdalName + " driver", error, errorSize);
  }
  Srs layerSrs;
  Transform toEarth;
  if (info.earth) {
    Srs plan = PlanSrs(*origin);
    layerSrs = Wgs84();
    if (!plan || !layerSrs) {
      return Fail(QuietErrors::Last("no projection for the origin"), error, errorSize);
    }
    toEarth.reset(OCTNewCoordinateTransformation(plan.get(), layerSrs.get()));
    if (!toEarth) return Fail(QuietErrors::Last("no projection to WGS 84"), error, errorSize);
  } else if (driver == TOLVANE_ZONES_GPKG) {
    layerSrs = origin ? PlanSrs(*origin) : LocalSrs();
    if (!layerSrs) return Fail(QuietErrors::Last("no reference system"), error, errorSize);
  }
  MemoryFolder folder;
  const std::string file = folder.path() + "/" + name + info.suffix;
  // No file of its own in a GeoPackage names the moment it was written.
  CPLSetThreadLocalConfigOption("OGR_CURRENT_DATE", "2000-01-01T00:00:00.000Z");
  Dataset ds(GDALCreate(gdalDriver, file.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  CPLSetThreadLocalConfigOption("OGR_CURRENT_DATE", nullptr);
  if (!ds) return Fail(QuietErrors::Last("the zones file could not be made"), error, errorSize);
  const char* geojsonOptions[] = {"RFC7946=YES", "WRITE_NAME=NO", nullptr};
  const char* shapeOptions[] = {"ENCODING=UTF-8", nullptr};
  char** layerOptions = driver == TOLVANE_ZONES_GEOJSON     ? const_cast<char**>(geojsonOptions)
                        : driver == TOLVANE_ZONES_SHAPEFILE ? const_cast<char**>(shapeOptions)
                                                            : nullptr;
  OGRLayerH layer =
      GDALDatasetCreateLayer(ds.get(), name, layerSrs.get(), wkbPolygon, layerOptions);
  if (!layer) return Fail(QuietErrors::Last("the zones layer could not be made"), error, errorSize);
  const FieldNames names = NamesFor(driver);
  // A DXF layer has a fixed set of fields: the tier goes in its Layer.
  if (driver != TOLVANE_ZONES_DXF) {
    const std::pair<const char*, OGRFieldType> fields[] = {
        {names.tier, OFTString}, {names.limit, OFTReal}, {names.worst, OFTReal}};
    for (const auto& [fieldName, type] : fields) {
      OGRFieldDefnH field = OGR_Fld_Create(fieldName, type);
      const OGRErr made = OGR_L_CreateField(layer, field, TRUE);
      OGR_Fld_Destroy(field);
      if (made != OGRERR_NONE) {
        return Fail(QuietErrors::Last("a field of the zones could not be made"), error, errorSize);
      }
    }
  }
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  if (driver == TOLVANE_ZONES_GPKG && OGR_L_StartTransaction(layer) != OGRERR_NONE) {
    return Fail(QuietErrors::Last("the zones could not be written"), error, errorSize);
  }
  for (std::size_t i = 0; i < count; ++i) {
    const TolvaneZoneFeature& f = features[i];
    Feature feature(OGR_F_Create(definition));
    if (driver == TOLVANE_ZONES_DXF) {
      const int layerField = OGR_F_GetFieldIndex(feature.get(), "Layer");
      if (layerField >= 0) OGR_F_SetFieldString(feature.get(), layerField, f.tier);
    } else {
      OGR_F_SetFieldString(feature.get(), 0, f.tier);
      if (std::isfinite(f.limit)) {
        OGR_F_SetFieldDouble(feature.get(), 1, f.limit);
      } else {
        OGR_F_SetFieldNull(feature.get(), 1);
      }
      OGR_F_SetFieldDouble(feature.get(), 2, f.worstPercent);
    }
    Geometry polygon = PolygonOf(f);
    if (toEarth && OGR_G_Transform(polygon.get(), toEarth.get()) != OGRERR_NONE) {
      return Fail(QuietErrors::Last("a zone could not be projected"), error, errorSize);
    }
    OGR_F_SetGeometryDirectly(feature.get(), polygon.release());
    if (OGR_L_CreateFeature(layer, feature.get()) != OGRERR_NONE) {
      return Fail(QuietErrors::Last("a zone could not be written"), error, errorSize);
    }
  }
  if (driver == TOLVANE_ZONES_GPKG && OGR_L_CommitTransaction(layer) != OGRERR_NONE) {
    return Fail(QuietErrors::Last("the zones could not be written"), error, errorSize);
  }
  ds.reset();  // flushed and closed: the files are whole now
  if (CPLGetLastErrorType() >= CE_Failure) {
    return Fail(QuietErrors::Last("the zones could not be written"), error, errorSize);
  }
  // The files the driver made: the one named first, then its companions by name.
  char** entries = VSIReadDir(folder.path().c_str());
  std::vector<std::string> made;
  for (char** e = entries; e && *e; ++e) {
    const std::string entry = *e;
    if (entry == "." || entry == "..") continue;
    made.push_back(entry);
  }
  CSLDestroy(entries);
  std::sort(made.begin(), made.end());
  const std::string main = std::string(name) + info.suffix;
  std::stable_partition(made.begin(), made.end(), [&](const std::string& e) { return e == main; });
  if (made.empty() || made.front() != main) {
    return Fail("the zones file was not made", error, errorSize);
  }
  std::vector<TolvaneZoneFile> files;
  const auto releaseMade = [&] {
    for (TolvaneZoneFile& f : files) std::free(f.bytes);
  };
  for (const std::string& entry : made) {
    // Only the layer's own files: a driver's scratch files (a GeoPackage's journal) stay.
    if (entry.rfind(name, 0) != 0 ||
        entry.size() - std::strlen(name) >= sizeof(TolvaneZoneFile{}.suffix)) {
      continue;
    }
    const std::string suffix = entry.substr(std::strlen(name));
    if (suffix.empty() || suffix[0] != '.' || suffix.find('-') != std::string::npos) continue;
    vsi_l_offset size = 0;
    const std::string path = folder.path() + "/" + entry;
    GByte* data = VSIGetMemFileBuffer(path.c_str(), &size, FALSE);
    TolvaneZoneFile f{};
    std::memcpy(f.suffix, suffix.c_str(), suffix.size() + 1);
    f.size = static_cast<std::size_t>(size);
    f.bytes = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(1, f.size)));
    if (!f.bytes) {
      releaseMade();
      return Fail("out of memory for the zones", error, errorSize);
    }
    if (f.size > 0) std::memcpy(f.bytes, data, f.size);
    files.push_back(f);
  }
  out->files = Copy(files);
  if (!out->files) {
    releaseMade();
    *out = {};
    return Fail("out of memory for the zones", error, errorSize);
  }
  out->count = files.size();
  return 0;
}

void ReleaseFiles(TolvaneZoneFiles* files) {
  if (!files) return;
  for (std::size_t i = 0; i < files->count; ++i) std::free(files->files[i].bytes);
  std::free(files->files);
  *files = {};
}

// ---- rasters ----

struct OptionsList {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  char** get() {
    pointers.clear();
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

int ReadRaster(const char* path, const TolvaneOrigin* origin, std::size_t mostPixels,
               TolvaneRaster* out, char* error, std::size_t errorSize) {
  Register();
  QuietErrors quiet;
  if (!path || !out || mostPixels == 0) return Fail("no raster named", error, errorSize);
  *out = {};
  // A file on this machine only: none of GDAL's virtual file systems (network ones among
  // them) and none of its connection strings.
  if (std::strncmp(path, "/vsi", 4) == 0) {
    return Fail("a background is a file, not a GDAL virtual path", error, errorSize);
  }
  const char* drivers[] = {"GTiff", "PNG", "JPEG", nullptr};
  Dataset source(GDALOpenEx(path, GDAL_OF_RASTER | GDAL_OF_READONLY, drivers, nullptr, nullptr));
  if (!source) {
    return Fail(QuietErrors::Last("not a GeoTIFF, PNG or JPEG picture"), error, errorSize);
  }
  double transform[6];
  if (GDALGetGeoTransform(source.get(), transform) != CE_None) {
    return Fail("the picture has no georeference (a GeoTIFF, or a world file beside it)", error,
                errorSize);
  }
  Dataset expanded;
  GDALDatasetH current = source.get();
  GDALRasterBandH first = GDALGetRasterBand(current, 1);
  if (!first) return Fail("the picture has no bands", error, errorSize);
  if (GDALGetRasterColorTable(first)) {
    OptionsList args{{"-of", "VRT", "-expand", "rgba"}, {}};
    GDALTranslateOptions* options = GDALTranslateOptionsNew(args.get(), nullptr);
    expanded.reset(GDALTranslate("", current, options, nullptr));
    GDALTranslateOptionsFree(options);
    if (!expanded) return Fail(QuietErrors::Last("its colour table"), error, errorSize);
    current = expanded.get();
  }
  OGRSpatialReferenceH srs = GDALGetSpatialRef(current);
  const bool onEarth = srs && !OSRIsLocal(srs);
  Dataset warped;
  if (onEarth) {
    if (!origin) {
      return Fail(
          "the picture is in an Earth reference system and the site has no [origin] to place "
          "the plan on it",
          error, errorSize);
    }
    OptionsList args{{"-of", "VRT", "-t_srs", PlanProjection(*origin), "-r", "bilinear"}, {}};
    const int bands = GDALGetRasterCount(current);
    const bool hasAlpha =
        GDALGetRasterColorInterpretation(GDALGetRasterBand(current, bands)) == GCI_AlphaBand;
    if (!hasAlpha) args.texts.emplace_back("-dstalpha");
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(args.get(), nullptr);
    GDALDatasetH sources[] = {current};
    warped.reset(GDALWarp("", nullptr, 1, sources, options, nullptr));
    GDALWarpAppOptionsFree(options);
    if (!warped) return Fail(QuietErrors::Last("it could not be projected"), error, errorSize);
    current = warped.get();
    GDALGetGeoTransform(current, transform);
  } else if (transform[2] != 0 || transform[4] != 0 || !(transform[1] > 0) || !(transform[5] < 0)) {
    return Fail("the picture is not north up: its world file turns or flips it", error, errorSize);
  }
  const int width = GDALGetRasterXSize(current);
  const int height = GDALGetRasterYSize(current);
  const int bands = GDALGetRasterCount(current);
  if (width <= 0 || height <= 0 || bands <= 0)
    return Fail("the picture is empty", error, errorSize);
  // Read smaller when it is larger than asked, at the same extent.
  const double pixels = static_cast<double>(width) * height;
  const double scale = pixels > static_cast<double>(mostPixels)
                           ? std::sqrt(static_cast<double>(mostPixels) / pixels)
                           : 1.0;
  const int w = std::max(1, static_cast<int>(std::floor(width * scale)));
  const int h = std::max(1, static_cast<int>(std::floor(height * scale)));
  const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  auto* rgba = static_cast<unsigned char*>(std::malloc(n * 4));
  if (!rgba) return Fail("out of memory for the picture", error, errorSize);
  // Grey (and grey with alpha) fill red, green and blue alike.
  int map[4];
  int alphaBand = 0;
  for (int b = 1; b <= bands; ++b) {
    if (GDALGetRasterColorInterpretation(GDALGetRasterBand(current, b)) == GCI_AlphaBand) {
      alphaBand = b;
    }
  }
  const int colourBands = alphaBand ? bands - 1 : bands;
  for (int c = 0; c < 3; ++c) map[c] = colourBands >= 3 ? c + 1 : 1;
  std::memset(rgba, 255, n * 4);
  for (int c = 0; c < 4; ++c) {
    const int b = c < 3 ? map[c] : alphaBand;
    if (b == 0) continue;
    if (GDALRasterIO(GDALGetRasterBand(current, b), GF_Read, 0, 0, width, height, rgba + c, w, h,
                     GDT_Byte, 4, static_cast<GSpacing>(w) * 4) != CE_None) {
      std::free(rgba);
      return Fail(QuietErrors::Last("the picture could not be read"), error, errorSize);
    }
  }
  out->rgba = rgba;
  out->width = static_cast<std::size_t>(w);
  out->height = static_cast<std::size_t>(h);
  out->west = transform[0];
  out->north = transform[3];
  out->east = transform[0] + transform[1] * width;
  out->south = transform[3] + transform[5] * height;
  return 0;
}

void ReleaseRaster(TolvaneRaster* raster) {
  if (!raster) return;
  std::free(raster->rgba);
  *raster = {};
}

const TolvaneZonesApi kApi = {
    TOLVANE_ZONES_ABI_VERSION,
    GDAL_RELEASE_NAME,
    Contour,
    ReleaseGeometry,
    WriteZones,
    ReleaseFiles,
    ReadRaster,
    ReleaseRaster,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TolvaneZonesApi* tolvane_zones_entry(
    uint32_t abiVersion) {
  return abiVersion == TOLVANE_ZONES_ABI_VERSION ? &kApi : nullptr;
}
