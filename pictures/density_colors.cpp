/*
 * Builds the colour map and its scale in a plot, and works out the span of figures the scale
 * covers. AddDensityColors leaves the map without data; the caller fills the cells and sets the
 * data range from ShownDensityRange.
 */
#include "pictures/density_colors.hpp"

#include <qcustomplot.h>

#include <algorithm>

#include "pictures/field_map_plot.hpp"

namespace tolvane {
namespace {

constexpr double kDecadesShown = 1e-6;

}  // namespace

DensityColors AddDensityColors(QCustomPlot* plot, const QString& title, const QString& mapName,
                               const QString& scaleName) {
  // The new row 0 takes the title and pushes the axis rect down to row 1, hence the scale at (1,
  // 1).
  plot->plotLayout()->insertRow(0);
  plot->plotLayout()->addElement(
      0, 0, new QCPTextElement(plot, title, QFont(plot->font().family(), 10, QFont::Bold)));

  DensityColors colors;
  colors.map = new QCPColorMap(plot->xAxis, plot->yAxis);
  colors.map->setObjectName(mapName);
  colors.map->setInterpolate(false);
  colors.scale = new QCPColorScale(plot);
  colors.scale->setObjectName(scaleName);
  plot->plotLayout()->addElement(1, 1, colors.scale);
  colors.scale->setType(QCPAxis::atRight);
  colors.scale->setDataScaleType(QCPAxis::stLogarithmic);
  colors.scale->axis()->setTicker(QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog));
  colors.scale->axis()->setNumberFormat(QStringLiteral("eb"));
  colors.scale->axis()->setNumberPrecision(0);
  // Linking makes the map take over the scale's gradient, so the map's own gradient is set after
  // this.
  colors.map->setColorScale(colors.scale);
  colors.map->removeFromLegend();  // the scale beside it says what the colours are
  colors.map->setGradient(ViridisGradient());
  auto* margins = new QCPMarginGroup(plot);
  plot->axisRect()->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  colors.scale->setMarginGroup(QCP::msBottom | QCP::msTop, margins);
  return colors;
}

QCPRange ShownDensityRange(double lowest, double highest) {
  // With a highest of 50, a lowest of 1e-9 is raised to 5e-5; 20 and 20 give 2 to 20.
  lowest = std::max(lowest, highest * kDecadesShown);
  if (lowest == highest) lowest = highest / 10;
  return {lowest, highest};
}

}  // namespace tolvane
