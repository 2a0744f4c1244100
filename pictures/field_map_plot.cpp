/*
 * Draws a grid of power densities as colours with the exposure limits as contour lines over it.
 * The constructor creates the plot's objects once; each Show then refills them: cells first, then
 * the colour range, the axes and the contours. Densities stay in uW/cm^2 for finding the range and
 * the contours, and MapUnit converts them just for what is displayed. Neither Show nor Clear
 * replots, so the caller does that.
 */
#include "pictures/field_map_plot.hpp"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/number_format.hpp"
#include "pictures/density_colors.hpp"
#include "pictures/graph_overlay.hpp"

namespace tolvane {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The point where the cell edge from (xa, ha) = a to (xb, hb) = b crosses the level.
struct Crossing {
  double x, h;
};
// Linear interpolation along the edge: values 2 at x = 10 and 6 at x = 20 cross level 3 at t =
// 0.25, x = 12.5. The two values must differ; Contour calls this just for edges with one end at or
// above the level and the other below.
Crossing Between(double xa, double ha, double a, double xb, double hb, double b, double level) {
  const double t = (level - a) / (b - a);
  return {xa + t * (xb - xa), ha + t * (hb - ha)};
}

// A contour line whose legend icon shows a light line on a dark swatch: on the legend's white
// a white line would not show, on the map's colours it does.
class ContourCurve : public QCPCurve {
 public:
  using QCPCurve::QCPCurve;

 protected:
  void drawLegendIcon(QCPPainter* painter, const QRectF& rect) const override {
    if (pen().color().lightness() > 127) {
      // A 2 px pen gets a band of 4 * 2 + 4 = 12 px, or the icon's height if that is less.
      const double band = std::min(rect.height(), 4.0 * pen().widthF() + 4);
      painter->fillRect(QRectF(rect.left(), rect.center().y() - band / 2, rect.width(), band),
                        QColor(64, 64, 64));
    }
    QCPCurve::drawLegendIcon(painter, rect);
  }
};

}  // namespace

QCPColorGradient ViridisGradient() {
  QCPColorGradient gradient;
  gradient.clearColorStops();
  const QColor viridis[] = {{68, 1, 84},    {72, 36, 117},  {65, 68, 135},  {53, 95, 141},
                            {42, 120, 142}, {33, 145, 140}, {34, 168, 132}, {68, 191, 112},
                            {122, 209, 81}, {189, 223, 38}, {253, 231, 37}};
  // Eleven stops, at 0, 0.1 and so on up to 1; the loop's bound and the divisor go with the
  // table's length.
  for (int i = 0; i < 11; ++i) gradient.setColorStopAt(i / 10.0, viridis[i]);
  gradient.setColorInterpolation(QCPColorGradient::ciRGB);
  gradient.setNanHandling(QCPColorGradient::nhTransparent);
  return gradient;
}

DensityUnit MapUnit::Shown() const {
  if (unit == DensityUnit::PercentOfGeneralPublic && !generalPublicLimit) {
    return DensityUnit::MicrowattsPerCm2;
  }
  return unit;
}

double MapUnit::Convert(double microwattsPerCm2) const {
  // Where no conversion comes back, the figure is returned unchanged in uW/cm^2.
  return ConvertDensity(microwattsPerCm2, Shown(), generalPublicLimit).value_or(microwattsPerCm2);
}

QString MapUnit::Text(double microwattsPerCm2) const {
  return QString::number(Convert(microwattsPerCm2), 'g', 4) + QLatin1Char(' ') +
         QString::fromUtf8(UnitLabel(Shown()).data(),
                           static_cast<qsizetype>(UnitLabel(Shown()).size()));
}

// Looks at each cell between four neighbouring grid points and joins the places where its edges
// cross the level. A corner exactly at the level counts as above it. The segments come out cell by
// cell, not chained into one line.
std::vector<ContourSegment> Contour(const FieldMap& map, double level) {
  std::vector<ContourSegment> out;
  const std::size_t cols = map.x.size();
  const std::size_t rows = map.heights.size();
  if (cols < 2 || rows < 2) return out;
  for (std::size_t r = 0; r + 1 < rows; ++r) {
    const double h0 = map.heights[r];
    const double h1 = map.heights[r + 1];
    for (std::size_t c = 0; c + 1 < cols; ++c) {
      const double x0 = map.x[c];
      const double x1 = map.x[c + 1];
      const double v00 = map.At(r, c), v10 = map.At(r, c + 1);
      const double v01 = map.At(r + 1, c), v11 = map.At(r + 1, c + 1);
      const bool a00 = v00 >= level, a10 = v10 >= level, a01 = v01 >= level, a11 = v11 >= level;
      if (a00 == a10 && a00 == a01 && a00 == a11) continue;
      // The edges in order: bottom, right, top, left.
      Crossing at[4];
      bool crossed[4] = {a00 != a10, a10 != a11, a01 != a11, a00 != a01};
      if (crossed[0]) at[0] = Between(x0, h0, v00, x1, h0, v10, level);
      if (crossed[1]) at[1] = Between(x1, h0, v10, x1, h1, v11, level);
      if (crossed[2]) at[2] = Between(x0, h1, v01, x1, h1, v11, level);
      if (crossed[3]) at[3] = Between(x0, h0, v00, x0, h1, v01, level);
      auto segment = [&](int i, int j) { out.push_back({at[i].x, at[i].h, at[j].x, at[j].h}); };
      if (crossed[0] && crossed[1] && crossed[2] && crossed[3]) {
        // A saddle: the cell's mean decides which pair of corners the lines cut off.
        const bool centre = (v00 + v10 + v01 + v11) / 4 >= level;
        // Example: v00 = v11 = 10 and v10 = v01 = 0 have the mean 5. At level 4 the centre is
        // above like v00, so the lines cut off the two low corners and the high ones stay joined.
        // At level 6 the centre is below, and the lines cut off v00 and v11 instead.
        if (centre == a00) {
          segment(0, 1);
          segment(2, 3);
        } else {
          segment(0, 3);
          segment(1, 2);
        }
        continue;
      }
      // Going round a cell, the side of the level changes an even number of times. With none and
      // four dealt with above, exactly two edges are left, which make one segment.
      int first = -1;
      for (int e = 0; e < 4; ++e) {
        if (!crossed[e]) continue;
        if (first < 0) {
          first = e;
        } else {
          segment(first, e);
        }
      }
    }
  }
  return out;
}

FieldMapPlot::FieldMapPlot(QCustomPlot* plot) : plot_(plot) {
  plot_->xAxis->setLabel(QStringLiteral("Distance (m)"));
  plot_->yAxis->setLabel(QStringLiteral("Height above Ground (m)"));
  const DensityColors colors =
      AddDensityColors(plot_, QStringLiteral("Power Density over Distance and Height"),
                       QStringLiteral("FieldMapColors"), QStringLiteral("FieldMapScale"));
  colorMap_ = colors.map;
  colorScale_ = colors.scale;
  colorScale_->setLabel(QStringLiteral("Power Density (\u00B5W/cm\u00B2)"));

  const char* names[] = {"GeneralPublicContour", "OccupationalContour"};
  const QPen pens[] = {QPen(Qt::white, 2), QPen(Qt::black, 2)};
  // Index 0 is the general public and 1 the occupational limit, the order DrawContours uses too.
  // contour() indexes by the tier's own number, so the enumerators must keep to this order.
  for (int t = 0; t < 2; ++t) {
    contours_[t] = new ContourCurve(plot_->xAxis, plot_->yAxis);
    contours_[t]->setObjectName(QString::fromLatin1(names[t]));
    contours_[t]->setPen(pens[t]);
    contours_[t]->setVisible(false);
  }
  plot_->legend->setBrush(QColor(255, 255, 255, 220));
  // Inset 0 is the plot's legend, which QCustomPlot places inside the axis rect.
  plot_->axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignRight);
}

void FieldMapPlot::Clear() {
  colorMap_->data()->clear();
  for (QCPCurve* c : contours_) {
    c->data()->clear();
    c->setVisible(false);
    c->removeFromLegend();
  }
  plot_->legend->setVisible(false);
}

bool FieldMapPlot::Show(const FieldMap& map, const LimitPair& limits, double bottom, double top,
                        const MapUnit& unit) {
  const int cols = static_cast<int>(map.x.size());
  const int rows = static_cast<int>(map.heights.size());
  // The colour map gets just the first and last position and spreads its cells evenly between
  // them, while the contours use each position. The two line up only on an evenly spaced grid.
  auto* data = new QCPColorMapData(cols, rows, QCPRange(map.x.front(), map.x.back()),
                                   QCPRange(map.heights.front(), map.heights.back()));
  double lowestValue = std::numeric_limits<double>::infinity();
  double highestValue = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const double v = map.At(static_cast<std::size_t>(r), static_cast<std::size_t>(c));
      // The logarithmic scale has no place for nothing.
      data->setCell(c, r, v > 0 ? unit.Convert(v) : kNaN);
      if (v > 0) {
        lowestValue = std::min(lowestValue, v);
        highestValue = std::max(highestValue, v);
      }
    }
  }
  // The colour map takes ownership of the new data and deletes the old. Handing it over before the
  // check below means an all-zero map needs no delete of its own; Clear then empties it.
  colorMap_->setData(data);
  if (!(highestValue > 0)) {
    Clear();
    return false;
  }
  // The range is limited in uW/cm^2 and its ends converted afterwards, so the same cells fall
  // below the scale whatever unit is shown.
  const QCPRange shown = ShownDensityRange(lowestValue, highestValue);
  colorMap_->setDataRange(QCPRange(unit.Convert(shown.lower), unit.Convert(shown.upper)));
  colorScale_->setLabel(GraphYTitle(unit.Shown()));
  plot_->xAxis->setRange(map.x.front(), map.x.back());
  plot_->yAxis->setRange(bottom, top);
  DrawContours(map, limits, unit);
  return true;
}

void FieldMapPlot::DrawContours(const FieldMap& map, const LimitPair& limits, const MapUnit& unit) {
  const LimitTier tiers[] = {LimitTier::GeneralPublic, LimitTier::Occupational};
  const QString names[] = {QStringLiteral("General public limit"),
                           QStringLiteral("Occupational limit")};
  bool any = false;
  for (int t = 0; t < 2; ++t) {
    QCPCurve* curve = contours_[t];
    // Emptied and taken off the legend first, so that nothing of an earlier map stays when this
    // tier is skipped. Adding each curve again below also keeps the legend's order.
    curve->data()->clear();
    curve->removeFromLegend();
    // Antennas with limits of their own: where their percents of them add up to 100.
    const bool own = !map.percent[t].empty();
    const std::optional<double>& level = limits[tiers[t]];
    curve->setVisible(own || level.has_value());
    if (!own && !level) continue;
    std::vector<ContourSegment> segments;
    if (own) {
      // The percents stand in for the densities on the same grid, so they need one figure per
      // cell. They take precedence over a common limit for the tier.
      segments = Contour(FieldMap{map.x, map.heights, map.percent[t], {}}, 100);
    } else {
      segments = Contour(map, *level);
    }
    // Each stretch ends in a gap, so the pieces are drawn apart.
    QVector<double> keys, values;
    for (const ContourSegment& s : segments) {
      keys << s.x1 << s.x2 << kNaN;
      values << s.h1 << s.h2 << kNaN;
    }
    // This overload numbers the points in the order given, so the curve follows the segments even
    // where the distance runs backwards.
    curve->setData(keys, values);
    // The map's own unit keeps the limit's exact figure.
    curve->setName(own ? names[t] + QStringLiteral(": each antenna's own")
                       : names[t] + QStringLiteral(" ") +
                             (unit.Shown() == DensityUnit::MicrowattsPerCm2
                                  ? QString::fromStdString(FormatGeneral(*level)) +
                                        QStringLiteral(" \u00B5W/cm\u00B2")
                                  : unit.Text(*level)));
    curve->addToLegend();
    // Set for a tier that has a limit, even if the map never crosses it: the legend then names a
    // limit with no line in view.
    any = true;
  }
  plot_->legend->setVisible(any);
}

}  // namespace tolvane
