#pragma once
// The C entry point of the zones module (tolvane-zones.so), which holds everything that needs
// GDAL and PROJ. The core opens it with dlopen only when zones or a background are asked for,
// so that a plain sweep or plan loads neither. Plain C types only: the module and the core
// agree on this header and on nothing else. Every array the module hands out is released by
// the module's own release function.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Raised whenever a struct or a function below changes.
#define TOLVANE_ZONES_ABI_VERSION 1u
// The one symbol the core looks up.
#define TOLVANE_ZONES_ENTRY "tolvane_zones_entry"

// Polygons with holes in plan metres: each polygon's rings, its outer ring first, each ring
// closed (its last point is its first).
typedef struct TolvaneZoneGeometry {
  double* xy;            // x, y of every point, ring after ring
  size_t* ringPoints;    // the points of each ring
  size_t* polygonRings;  // the rings of each polygon
  size_t points;
  size_t rings;
  size_t polygons;
} TolvaneZoneGeometry;

// One feature of a zones file: a polygon and what it is the zone of.
typedef struct TolvaneZoneFeature {
  const char* tier;  // "general public" or "occupational"
  double limit;      // uW/cm^2, NaN when the antennas' limits differ
  double worstPercent;
  const double* xy;  // the polygon's rings, as in TolvaneZoneGeometry
  const size_t* ringPoints;
  size_t rings;
} TolvaneZoneFeature;

typedef struct TolvaneOrigin {
  double latitude;   // degrees north, WGS 84
  double longitude;  // degrees east
} TolvaneOrigin;

// How the features are written.
typedef enum TolvaneZoneDriver {
  TOLVANE_ZONES_GEOJSON = 0,   // WGS 84 longitude, latitude (needs the origin)
  TOLVANE_ZONES_KML = 1,       // WGS 84 (needs the origin)
  TOLVANE_ZONES_GPKG = 2,      // plan metres: the origin's local projection, else a local CRS
  TOLVANE_ZONES_DXF = 3,       // plan metres, no reference system
  TOLVANE_ZONES_SHAPEFILE = 4  // WGS 84 (needs the origin)
} TolvaneZoneDriver;

// What a format's writer made: one file, or for a Shapefile its companions too, each named by
// its suffix (".shp", ".dbf", ...).
typedef struct TolvaneZoneFile {
  char suffix[16];
  unsigned char* bytes;
  size_t size;
} TolvaneZoneFile;

typedef struct TolvaneZoneFiles {
  TolvaneZoneFile* files;
  size_t count;
} TolvaneZoneFiles;

// A picture for under the plan, as RGBA bytes row by row from the top, and the plan metres its
// outer edges lie at.
typedef struct TolvaneRaster {
  unsigned char* rgba;
  size_t width;
  size_t height;
  double west;
  double east;
  double south;
  double north;
} TolvaneRaster;

// Each function returns 0 when done, else fills `error` (always ended by a 0) with the reason
// in one line and returns a non-zero value, leaving nothing to release.
typedef struct TolvaneZonesApi {
  uint32_t abiVersion;
  const char* libraryVersion;  // GDAL's, for messages

  // The regions where `values` (row-major, row 0 at y0, each row from x0, points `step` m
  // apart) are above `level`, by marching squares; NaN is no value.
  int (*contour)(const double* values, size_t columns, size_t rows, double x0, double y0,
                 double step, double level, TolvaneZoneGeometry* out, char* error,
                 size_t errorSize);
  void (*releaseGeometry)(TolvaneZoneGeometry* geometry);

  // The features in a format's bytes. `origin` may be null for the formats in plan metres.
  // `name` names the layer (and the Shapefile's companions' inner references).
  int (*writeZones)(const TolvaneZoneFeature* features, size_t count, TolvaneZoneDriver driver,
                    const TolvaneOrigin* origin, const char* name, TolvaneZoneFiles* out,
                    char* error, size_t errorSize);
  void (*releaseFiles)(TolvaneZoneFiles* files);

  // A georeferenced raster (GeoTIFF, or a PNG or JPEG with its world file) as RGBA, read at
  // most `mostPixels` pixels large (a larger one is read at a lower resolution). A raster in an
  // Earth reference system needs `origin`; one without a reference system is in plan metres.
  int (*readRaster)(const char* path, const TolvaneOrigin* origin, size_t mostPixels,
                    TolvaneRaster* out, char* error, size_t errorSize);
  void (*releaseRaster)(TolvaneRaster* raster);
} TolvaneZonesApi;

// The module's functions when it was built for `abiVersion`, else null.
typedef const TolvaneZonesApi* (*TolvaneZonesEntry)(uint32_t abiVersion);

#ifdef __cplusplus
}
#endif
