// A georeferenced picture for under the plan: read as RGBA, in plan metres.
#include <cpl_vsi.h>
#include <gdal_utils.h>

#include <cmath>

#include "zones/zones_shared.hpp"

namespace tolvane::zones {
namespace {

// Reads a GeoTIFF, PNG or JPEG into one RGBA buffer with its extent in plan metres. ReadRaster
// expands a colour table first, then warps a picture with an Earth reference system onto the
// plan's projection; one without such a system is taken as plan coordinates already and must be
// north up. Both steps are virtual datasets, so the pixels are worked out in the final read, which
// also shrinks a picture that is too large. The caller frees the buffer through ReleaseRaster.
struct OptionsList {
  std::vector<std::string> texts;
  std::vector<char*> pointers;
  // The pointers lead into texts and hold only until it changes, so call this after the last
  // option is added. GDAL expects the null at the end.
  char** get() {
    pointers.clear();
    for (std::string& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers.data();
  }
};

}  // namespace

// Returns 0, or 1 with the reason in error. The fields of out are filled in only after the whole
// read has succeeded, so a failed read leaves no buffer to release.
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
  // GDAL's order: x = t[0] + column * t[1] + row * t[2], and y = t[3] + column * t[4] + row *
  // t[5].
  double transform[6];
  if (GDALGetGeoTransform(source.get(), transform) != CE_None) {
    return Fail("the picture has no georeference (a GeoTIFF, or a world file beside it)", error,
                errorSize);
  }
  // current borrows from source, expanded or warped, whichever is latest. Each is declared after
  // the one it reads from, so it is closed before it.
  Dataset expanded;
  GDALDatasetH current = source.get();
  GDALRasterBandH first = GDALGetRasterBand(current, 1);
  if (!first) return Fail("the picture has no bands", error, errorSize);
  // Palette indices have to become colours before the bilinear warp: halfway between entries 2 and
  // 4 lies entry 3, which may be an unrelated colour.
  if (GDALGetRasterColorTable(first)) {
    OptionsList args{{"-of", "VRT", "-expand", "rgba"}, {}};
    GDALTranslateOptions* options = GDALTranslateOptionsNew(args.get(), nullptr);
    expanded.reset(GDALTranslate("", current, options, nullptr));
    GDALTranslateOptionsFree(options);
    if (!expanded) return Fail(QuietErrors::Last("its colour table"), error, errorSize);
    current = expanded.get();
  }
  OGRSpatialReferenceH srs = GDALGetSpatialRef(current);
  // A picture with no reference system, or a local one, skips the warp.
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
    // The warped outline seldom fills its rectangle; the added alpha band leaves the uncovered
    // corners transparent.
    if (!hasAlpha) args.texts.emplace_back("-dstalpha");
    GDALWarpAppOptions* options = GDALWarpAppOptionsNew(args.get(), nullptr);
    GDALDatasetH sources[] = {current};
    warped.reset(GDALWarp("", nullptr, 1, sources, options, nullptr));
    GDALWarpAppOptionsFree(options);
    if (!warped) return Fail(QuietErrors::Last("it could not be projected"), error, errorSize);
    current = warped.get();
    // The warp has a new grid, so the extent below must come from its transform and not from the
    // source's.
    if (GDALGetGeoTransform(current, transform) != CE_None) {
      return Fail("the projected picture has no georeference", error, errorSize);
    }
  } else if (transform[2] != 0 || transform[4] != 0 || !(transform[1] > 0) || !(transform[5] < 0)) {
    // Without a warp the extent is built from t[0], t[1], t[3] and t[5] alone, which is right only
    // with no rotation and rows running south. The negated comparisons also refuse NaN.
    return Fail("the picture is not north up: its world file turns or flips it", error, errorSize);
  }
  const int width = GDALGetRasterXSize(current);
  const int height = GDALGetRasterYSize(current);
  const int bands = GDALGetRasterCount(current);
  if (width <= 0 || height <= 0 || bands <= 0)
    return Fail("the picture is empty", error, errorSize);
  // Read smaller when it is larger than asked, at the same extent.
  const double pixels = static_cast<double>(width) * height;
  // The square root shares the reduction between both sides: 4000 by 2000 with mostPixels 2000000
  // gives sqrt(0.25) = 0.5, so 2000 by 1000. A side that would round down to 0 is held at 1.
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
  // GDAL counts bands from 1, so 0 can stand for no alpha.
  int alphaBand = 0;
  for (int b = 1; b <= bands; ++b) {
    if (GDALGetRasterColorInterpretation(GDALGetRasterBand(current, b)) == GCI_AlphaBand) {
      alphaBand = b;
    }
  }
  const int colourBands = alphaBand ? bands - 1 : bands;
  // Grey with alpha has 2 bands, so colourBands is 1 and map becomes 1, 1, 1. map[3] stays unset,
  // as the read takes alpha from alphaBand.
  for (int c = 0; c < 3; ++c) map[c] = colourBands >= 3 ? c + 1 : 1;
  // With no alpha band the fourth byte is not read below and keeps this 255, which is opaque.
  std::memset(rgba, 255, n * 4);
  for (int c = 0; c < 4; ++c) {
    const int b = c < 3 ? map[c] : alphaBand;
    if (b == 0) continue;
    // Each band fills every fourth byte from its own offset c, and GDAL resamples the full width
    // and height to w by h.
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
  // Uses the full width and height, not w and h, so shrinking does not move the edges. With north
  // 100, t[5] -0.5 and height 400, south is -100.
  out->east = transform[0] + transform[1] * width;
  out->south = transform[3] + transform[5] * height;
  return 0;
}

// Accepts null, and a second call finds a null buffer, which free ignores.
void ReleaseRaster(TolvaneRaster* raster) {
  if (!raster) return;
  std::free(raster->rgba);
  *raster = {};
}

}  // namespace tolvane::zones
