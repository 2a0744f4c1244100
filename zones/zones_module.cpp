// The zones module: contours, vector formats, projections and georeferenced rasters through
// GDAL, OGR and PROJ, behind the plain C entry point of study/zones_abi.h. Only the core opens
// it, and only when zones or a background are asked for.

#include "study/zones_abi.h"
#include "zones/zones_shared.hpp"

namespace {

using namespace tolvane::zones;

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
