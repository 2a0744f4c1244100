#pragma once
// The field map's drawing on a QCustomPlot: the power density as a colour map on a
// logarithmic scale with its legend, and the exposure limits as contour lines. The Field Map
// window and tolvane-sweep's map pictures draw with it.

#include <QString>
#include <optional>
#include <vector>

#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"
#include "calc/field_map.hpp"

class QCustomPlot;
class QCPColorGradient;
class QCPColorMap;
class QCPColorScale;
class QCPCurve;

namespace tolvane {

// The stretches where the map crosses `level`, cell by cell (marching squares), as pairs of
// points in distance and height.
struct ContourSegment {
  double x1, h1, x2, h2;
};
std::vector<ContourSegment> Contour(const FieldMap& map, double level);

// Viridis: lightness rises evenly with the density, so a map reads the same in grey and to
// colour-blind eyes, where a rainbow makes bands that are not in the field. Nothing (NaN) is
// transparent.
QCPColorGradient ViridisGradient();

// The unit a map is shown in; a percent needs the general public limit (uW/cm^2), else the
// map stays in uW/cm^2.
struct MapUnit {
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
  std::optional<double> generalPublicLimit;

  // The unit that can be shown, and a density (uW/cm^2) in it.
  DensityUnit Shown() const;
  double Convert(double microwattsPerCm2) const;
  // "12.5 µW/cm²", "3.2 V/m", "40 % of general public limit".
  QString Text(double microwattsPerCm2) const;
};

class FieldMapPlot {
 public:
  // Puts the title, the axes, the colour map, its scale and the two contours into the plot.
  explicit FieldMapPlot(QCustomPlot* plot);

  // Draws the map with the heights from `bottom` to `top` metres in view and the limits that
  // are given as contours; false (and nothing drawn) when the power density is 0 everywhere.
  // The map needs two rows and two columns or more.
  bool Show(const FieldMap& map, const LimitPair& limits, double bottom, double top,
            const MapUnit& unit = {});
  // Nothing drawn.
  void Clear();

  QCustomPlot* plot() const { return plot_; }
  QCPColorMap* colorMap() const { return colorMap_; }
  QCPColorScale* colorScale() const { return colorScale_; }
  QCPCurve* contour(LimitTier tier) const { return contours_[static_cast<int>(tier)]; }

 private:
  void DrawContours(const FieldMap& map, const LimitPair& limits, const MapUnit& unit);

  QCustomPlot* plot_;
  QCPColorMap* colorMap_ = nullptr;
  QCPColorScale* colorScale_ = nullptr;
  QCPCurve* contours_[2] = {};
};

}  // namespace tolvane
