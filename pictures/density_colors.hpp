#pragma once
// The power density as colours, shared by the field map and the site plan: a colour map on a
// logarithmic viridis scale beside the plot, the plot's title above both.

#include <QString>

class QCustomPlot;
class QCPColorMap;
class QCPColorScale;
class QCPRange;

namespace tolvane {

struct DensityColors {
  QCPColorMap* map = nullptr;
  QCPColorScale* scale = nullptr;
};

// Puts the title, the colour map (cells drawn as they are, not blended) and its scale, kept
// to the plot's height, into the plot; the objects are named mapName and scaleName.
DensityColors AddDensityColors(QCustomPlot* plot, const QString& title, const QString& mapName,
                               const QString& scaleName);

// The figures the scale spans, from the lowest and the highest above 0 on the map: six
// decades are enough to see the beams, lower values take the scale's lowest colour, and a
// map of one figure still gets a decade.
QCPRange ShownDensityRange(double lowest, double highest);

}  // namespace tolvane
