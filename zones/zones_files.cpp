// Zones written in a vector format through OGR, in memory, and handed back as bytes for the
// program's own safe writer.
#include <cpl_string.h>
#include <cpl_vsi.h>

#include <atomic>
#include <cmath>
#include <cstdint>

#include "zones/zones_shared.hpp"

namespace tolvane::zones {
namespace {

// Turns zone features into the bytes of a GeoJSON, KML, GeoPackage, DXF or Shapefile. WriteZones
// looks up the driver, prepares the reference systems, lets GDAL write one layer into a memory
// folder, closes the dataset and only then copies the finished files into malloc memory. The
// formats in degrees need an origin and have each polygon transformed; GeoPackage and DXF keep
// plan metres. The caller owns the result and gives it back through ReleaseFiles.
struct DriverInfo {
  const char* gdalName;
  const char* suffix;
  bool earth;  // written in WGS 84 degrees
};

// A value outside the enum, which a C caller can pass, ends in a null gdalName, and WriteZones
// refuses it by that.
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
    // The counter is shared by the threads of the process, so two writes at once get different
    // folders even for the same file name.
    static std::atomic<unsigned long> next{0};
    path_ = "/vsimem/tolvane-zones-" + std::to_string(next.fetch_add(1)) + "-" +
            std::to_string(reinterpret_cast<std::uintptr_t>(this));
    VSIMkdir(path_.c_str(), 0700);
  }
  // A dataset in the folder has to be closed before this runs, or GDAL would still be writing to
  // files already removed.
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

// limit_uW_per_cm2 has 16 characters, too many for a Shapefile, which gets limit_uW with 8 and
// worst_pct with 9.
FieldNames NamesFor(TolvaneZoneDriver driver) {
  if (driver == TOLVANE_ZONES_SHAPEFILE) return {"tier", "limit_uW", "worst_pct"};
  return {"tier", "limit_uW_per_cm2", "worst_percent_of_limit"};
}

// The rings lie back to back in f.xy, and xy runs on from one to the next: with ringPoints of 5
// and 4, the first ring takes xy[0] to xy[9] and the second xy[10] to xy[17]. OGR reads the first
// ring as the outline and later ones as holes. No closing point is added here.
Geometry PolygonOf(const TolvaneZoneFeature& f) {
  Geometry polygon(OGR_G_CreateGeometry(wkbPolygon));
  const double* xy = f.xy;
  for (std::size_t r = 0; r < f.rings; ++r) {
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    for (std::size_t i = 0; i < f.ringPoints[r]; ++i, xy += 2)
      OGR_G_AddPoint_2D(ring, xy[0], xy[1]);
    // The polygon takes the ring over, so it is not destroyed here.
    OGR_G_AddGeometryDirectly(polygon.get(), ring);
  }
  return polygon;
}

}  // namespace

// Returns 0, or 1 with the reason in error. Bad arguments leave out untouched; a later failure
// leaves it empty. A null features is accepted when count is 0.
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
  // Both stay empty for a DXF, whose layer then has no reference system. An empty toEarth means
  // the points are written as they come, in plan metres.
  Srs layerSrs;
  Transform toEarth;
  if (info.earth) {
    Srs plan = PlanSrs(*origin);
    layerSrs = Wgs84();
    if (!plan || !layerSrs) {
      return Fail(QuietErrors::Last("no projection for the origin"), error, errorSize);
    }
    // Both systems are set to x before y, so east and north go in and longitude and latitude come
    // out, in that order.
    toEarth.reset(OCTNewCoordinateTransformation(plan.get(), layerSrs.get()));
    if (!toEarth) return Fail(QuietErrors::Last("no projection to WGS 84"), error, errorSize);
  } else if (driver == TOLVANE_ZONES_GPKG) {
    layerSrs = origin ? PlanSrs(*origin) : LocalSrs();
    if (!layerSrs) return Fail(QuietErrors::Last("no reference system"), error, errorSize);
  }
  // Must stand before ds: locals are destroyed in reverse, so an early return closes the dataset
  // first and then removes the folder.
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
  OGRLayerH layer = GDALDatasetCreateLayer(
      ds.get(), name, layerSrs.get(), driver == TOLVANE_ZONES_DXF ? wkbMultiLineString : wkbPolygon,
      layerOptions);
  if (!layer) return Fail(QuietErrors::Last("the zones layer could not be made"), error, errorSize);
  const FieldNames names = NamesFor(driver);
  // A DXF layer has a fixed set of fields: the tier goes in its Layer.
  if (driver != TOLVANE_ZONES_DXF) {
    // The loop over the features sets these by position, 0 to 2, not by name, so a change of order
    // has to be made in both places.
    const std::pair<const char*, OGRFieldType> fields[] = {
        {names.tier, OFTString}, {names.limit, OFTReal}, {names.worst, OFTReal}};
    for (const auto& [fieldName, type] : fields) {
      OGRFieldDefnH field = OGR_Fld_Create(fieldName, type);
      const OGRErr made = OGR_L_CreateField(layer, field, TRUE);
      // The layer keeps its own copy of the definition, so this one goes before the result is
      // checked and does not leak on failure.
      OGR_Fld_Destroy(field);
      if (made != OGRERR_NONE) {
        return Fail(QuietErrors::Last("a field of the zones could not be made"), error, errorSize);
      }
    }
  }
  OGRFeatureDefnH definition = OGR_L_GetLayerDefn(layer);
  // One transaction around the inserts spares SQLite a commit for each zone. A failure on the way
  // needs no rollback, as the whole folder is thrown away.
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
      // JSON has no number for infinity or NaN, so such a limit becomes an explicit null.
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
    // A CAD drawing wants the zone's outlines, each ring a polyline ending where it began on
    // the tier's layer, rather than a solid hatch over the plan.
    OGRGeometryH geometry = driver == TOLVANE_ZONES_DXF
                                ? OGR_G_ForceToMultiLineString(polygon.release())
                                : polygon.release();
    // The feature takes the geometry over, which is why polygon was released above; the conversion
    // to lines likewise consumes the polygon it is given.
    OGR_F_SetGeometryDirectly(feature.get(), geometry);
    if (OGR_L_CreateFeature(layer, feature.get()) != OGRERR_NONE) {
      return Fail(QuietErrors::Last("a zone could not be written"), error, errorSize);
    }
  }
  if (driver == TOLVANE_ZONES_GPKG && OGR_L_CommitTransaction(layer) != OGRERR_NONE) {
    return Fail(QuietErrors::Last("the zones could not be written"), error, errorSize);
  }
  ds.reset();  // flushed and closed: the files are whole now
  // Closing can fail while flushing, and ds.reset() drops the result of GDALClose, so the last
  // recorded error is the way to notice it.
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
  // Sorting makes the order independent of the directory listing, and the stable partition keeps
  // it among the companions: for a Shapefile named plan, plan.shp comes first, then files such as
  // plan.dbf, plan.prj and plan.shx.
  std::sort(made.begin(), made.end());
  const std::string main = std::string(name) + info.suffix;
  std::stable_partition(made.begin(), made.end(), [&](const std::string& e) { return e == main; });
  if (made.empty() || made.front() != main) {
    return Fail("the zones file was not made", error, errorSize);
  }
  std::vector<TolvaneZoneFile> files;
  // The vector does not own the byte buffers, so a failure before they pass to out has to free
  // them here.
  const auto releaseMade = [&] {
    for (TolvaneZoneFile& f : files) std::free(f.bytes);
  };
  for (const std::string& entry : made) {
    // Only the layer's own files: a driver's scratch files (a GeoPackage's journal) stay.
    if (entry.rfind(name, 0) != 0 ||
        entry.size() - std::strlen(name) >= sizeof(TolvaneZoneFile{}.suffix)) {
      // The prefix test runs first, so the subtraction cannot wrap below zero; the size test
      // leaves room for the terminating zero copied below.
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
    // At least one byte is asked for, because malloc(0) may return null and an empty file would
    // then pass for a lack of memory.
    f.bytes = static_cast<unsigned char*>(std::malloc(std::max<std::size_t>(1, f.size)));
    if (!f.bytes) {
      releaseMade();
      return Fail("out of memory for the zones", error, errorSize);
    }
    if (f.size > 0) std::memcpy(f.bytes, data, f.size);
    files.push_back(f);
  }
  // Copies the entries but not the bytes they point to: the buffers now belong to out, and the
  // vector goes away without freeing them.
  out->files = Copy(files);
  if (!out->files) {
    releaseMade();
    *out = {};
    return Fail("out of memory for the zones", error, errorSize);
  }
  out->count = files.size();
  return 0;
}

// Emptying the struct at the end makes a second call harmless: the count is 0 and the pointer
// null.
void ReleaseFiles(TolvaneZoneFiles* files) {
  if (!files) return;
  for (std::size_t i = 0; i < files->count; ++i) std::free(files->files[i].bytes);
  std::free(files->files);
  *files = {};
}

}  // namespace tolvane::zones
