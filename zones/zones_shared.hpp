#pragma once
// What the pieces of the zones module share: GDAL set up once, its messages kept for the
// caller, handles that close what GDAL hands out, the plan's reference systems, and the
// functions behind the module's entry point (study/zones_abi.h).

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <ogr_api.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "study/zones_abi.h"

namespace tolvane::zones {

inline void Register() {
  static std::once_flag once;
  std::call_once(once, [] { GDALAllRegister(); });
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

inline int Fail(const std::string& text, char* error, std::size_t errorSize) {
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
inline std::string PlanProjection(const TolvaneOrigin& origin) {
  char text[256];
  std::snprintf(text, sizeof text,
                "+proj=aeqd +lat_0=%.17g +lon_0=%.17g +x_0=0 +y_0=0 +datum=WGS84 +units=m "
                "+no_defs",
                origin.latitude, origin.longitude);
  return text;
}

inline Srs PlanSrs(const TolvaneOrigin& origin) {
  Srs srs(OSRNewSpatialReference(nullptr));
  if (OSRImportFromProj4(srs.get(), PlanProjection(origin).c_str()) != OGRERR_NONE) return {};
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// WGS 84 with longitude first, as GeoJSON, KML and a Shapefile's .prj have it.
inline Srs Wgs84() {
  Srs srs(OSRNewSpatialReference(nullptr));
  if (OSRSetWellKnownGeogCS(srs.get(), "WGS84") != OGRERR_NONE) return {};
  OSRSetAxisMappingStrategy(srs.get(), OAMS_TRADITIONAL_GIS_ORDER);
  return srs;
}

// A plan without a place on the Earth: metres on a local engineering datum.
inline Srs LocalSrs() {
  Srs srs(OSRNewSpatialReference(nullptr));
  if (OSRSetLocalCS(srs.get(), "Tolvane site plan") != OGRERR_NONE ||
      OSRSetLinearUnits(srs.get(), SRS_UL_METER, 1.0) != OGRERR_NONE) {
    return {};
  }
  return srs;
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
            std::size_t errorSize);
void ReleaseGeometry(TolvaneZoneGeometry* geometry);
int WriteZones(const TolvaneZoneFeature* features, std::size_t count, TolvaneZoneDriver driver,
               const TolvaneOrigin* origin, const char* name, TolvaneZoneFiles* out, char* error,
               std::size_t errorSize);
void ReleaseFiles(TolvaneZoneFiles* files);
int ReadRaster(const char* path, const TolvaneOrigin* origin, std::size_t mostPixels,
               TolvaneRaster* out, char* error, std::size_t errorSize);
void ReleaseRaster(TolvaneRaster* raster);

}  // namespace tolvane::zones
