// The regions of a grid above a level, by GDAL's marching squares, cut back to the grid's
// outermost points.
#include <gdal_alg.h>

#include <cstddef>

#include "zones/zones_shared.hpp"

namespace tolvane::zones {
namespace {

// Adds x and y in turn, so a ring of n points grows xy by 2n values, its closing point among them.
void AppendRing(OGRGeometryH ring, std::vector<double>& xy) {
  const int n = OGR_G_GetPointCount(ring);
  for (int i = 0; i < n; ++i) {
    xy.push_back(OGR_G_GetX(ring, i));
    xy.push_back(OGR_G_GetY(ring, i));
  }
}

}  // namespace

int Contour(const double* values, std::size_t columns, std::size_t rows, double x0, double y0,
            double step, double level, TolvaneZoneGeometry* out, char* error,
            std::size_t errorSize) {
  Register();
  QuietErrors quiet;
  // Each side is checked before the product, which thus stays at 2^40 at the highest and cannot
  // overflow a 64-bit size. Written as !(step > 0), the test refuses a NaN step too. A refusal
  // here leaves out untouched.
  if (!values || !out || columns == 0 || rows == 0 || columns > 1u << 20 || rows > 1u << 20 ||
      columns * rows > std::size_t{1} << 26 || !(step > 0)) {
    return Fail("the grid of the zones is empty or malformed", error, errorSize);
  }
  *out = {};
  // A frame of one cell below the level all round, so that a region reaching the edge (or
  // the whole grid) is closed beyond the outermost points, and then cut back to them.
  const std::size_t paddedColumns = columns + 2;
  const std::size_t paddedRows = rows + 2;
  std::vector<double> padded(paddedColumns * paddedRows, level - 1);
  for (std::size_t r = 0; r < rows; ++r) {
    // Each row moves one down and one right: a grid of 3 columns and 2 rows becomes 5 by 4, its
    // first value lands at index 6 and its second row starts at 11.
    std::copy(values + r * columns, values + (r + 1) * columns,
              padded.begin() + static_cast<std::ptrdiff_t>((r + 1) * paddedColumns + 1));
  }
  Dataset raster(GDALCreate(GDALGetDriverByName("MEM"), "", static_cast<int>(paddedColumns),
                            static_cast<int>(paddedRows), 1, GDT_Float64, nullptr));
  if (!raster) return Fail(QuietErrors::Last("no raster in memory"), error, errorSize);
  // Row 0 lies at y0 and the rows go north; a cell's value stands at its centre.
  double transform[6] = {x0 - 1.5 * step, step, 0, y0 - 1.5 * step, 0, step};
  GDALSetGeoTransform(raster.get(), transform);
  GDALRasterBandH band = GDALGetRasterBand(raster.get(), 1);
  if (GDALRasterIO(band, GF_Write, 0, 0, static_cast<int>(paddedColumns),
                   static_cast<int>(paddedRows), padded.data(), static_cast<int>(paddedColumns),
                   static_cast<int>(paddedRows), GDT_Float64, 0, 0) != CE_None) {
    return Fail(QuietErrors::Last("the grid could not be put in memory"), error, errorSize);
  }
  Dataset vectors(GDALCreate(GDALGetDriverByName("Memory"), "", 0, 0, 0, GDT_Unknown, nullptr));
  if (!vectors) return Fail(QuietErrors::Last("no vector layer in memory"), error, errorSize);
  OGRLayerH layer =
      GDALDatasetCreateLayer(vectors.get(), "contour", nullptr, wkbMultiPolygon, nullptr);
  if (!layer) return Fail(QuietErrors::Last("no vector layer in memory"), error, errorSize);
  // The order made here fixes the indices 0, 1 and 2 that the options name, and the 1 by which the
  // loop below reads the lower bound.
  for (const char* name : {"ID", "ELEV_MIN", "ELEV_MAX"}) {
    OGRFieldDefnH field = OGR_Fld_Create(name, name[0] == 'I' ? OFTInteger : OFTReal);
    OGR_L_CreateField(layer, field, TRUE);
    OGR_Fld_Destroy(field);
  }
  char levelText[64];
  // Seventeen digits bring the double back exactly; a rounded level could make the band's lower
  // bound fall short in the comparison below and drop the zones.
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
  // Writes the three lists in step: a square with a square hole adds 5 and 5 to ringPoints, 2 to
  // polygonRings and 20 values to xy.
  const auto keep = [&](OGRGeometryH polygon) {
    const int rings = OGR_G_GetGeometryCount(polygon);
    std::size_t kept = 0;
    for (int r = 0; r < rings; ++r) {
      OGRGeometryH ring = OGR_G_GetGeometryRef(polygon, r);
      const int n = OGR_G_GetPointCount(ring);
      // A closed ring repeats its first point, so fewer than four points enclose no area.
      if (n < 4) continue;
      AppendRing(ring, xy);
      ringPoints.push_back(static_cast<std::size_t>(n));
      ++kept;
    }
    if (kept > 0) polygonRings.push_back(kept);
  };
  // Nothing is known beyond the outermost points: the zones end there.
  const double x1 = x0 + step * static_cast<double>(columns - 1);
  const double y1 = y0 + step * static_cast<double>(rows - 1);
  Geometry extent(OGR_G_CreateGeometry(wkbPolygon));
  {
    OGRGeometryH ring = OGR_G_CreateGeometry(wkbLinearRing);
    const double corners[5][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
    for (const auto& c : corners) OGR_G_AddPoint_2D(ring, c[0], c[1]);
    // The polygon takes the ring over, so it is not destroyed here.
    OGR_G_AddGeometryDirectly(extent.get(), ring);
  }
  const auto clipped = [&](OGRGeometryH polygon) {
    Geometry inside(OGR_G_Intersection(polygon, extent.get()));
    if (!inside) return keep(polygon);  // without GEOS: as traced
    const OGRwkbGeometryType type = wkbFlatten(OGR_G_GetGeometryType(inside.get()));
    if (type == wkbPolygon) return keep(inside.get());
    // A polygon that only touches the extent leaves points or lines, which have no area and are
    // dropped.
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
      // Only a polygon reaching past the outermost points is cut; the rest keep their points as
      // traced.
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
    // One failed copy gives up all three, and free accepts a null; the counts are set only on
    // success.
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
  // The struct is emptied at the end, so releasing it a second time frees nothing twice.
  if (!g) return;
  std::free(g->xy);
  std::free(g->ringPoints);
  std::free(g->polygonRings);
  *g = {};
}

}  // namespace tolvane::zones
