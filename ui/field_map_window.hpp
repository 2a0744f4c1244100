#pragma once
// The field map: the power density over ground distance x height for the main window's
// model (or its site), on a logarithmic colour scale, with the exposure limits as contour
// lines, the reading under the pointer and export to PNG, SVG and PDF.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "calc/exposure_limits.hpp"
#include "calc/field_map.hpp"
#include "calc/site.hpp"
#include "pictures/field_map_plot.hpp"
#include "study/conditions.hpp"

class QCustomPlot;
class QCPColorMap;
class QCPColorScale;
class QCPCurve;
class QLabel;
class QPushButton;

namespace tolvane {

class Prompts;

// What the map is drawn for; no antennas with the reason when there is nothing to draw.
struct FieldMapSource {
  std::vector<SiteAntenna> antennas;
  QString problem;
  LimitPair limits;                      // uW/cm^2; the limits drawn as contours
  std::vector<LimitPair> antennaLimits;  // a site's, each antenna's own; else empty
  MapUnit unit;  // what the scale, the contours' names and the reading are given in
  EvaluationConditions conditions;  // for the exported picture's caption; heights aside
};

// The map's rows: from the ground up to just below the lowest antenna.
inline constexpr int kFieldMapRows = 200;
// The most columns a map has; a finer distance axis is sampled down to this.
inline constexpr int kFieldMapMostColumns = 2000;

// The heights of the rows below an antenna at `lowestAntenna` metres; empty when it is not
// above the ground.
std::vector<double> FieldMapHeights(double lowestAntenna);

class FieldMapWindow : public QWidget {
  Q_OBJECT
 public:
  FieldMapWindow(Prompts& prompts, std::function<FieldMapSource()> source, QWidget* parent);

  // Computes and draws the map for what the source gives now.
  void Recompute();
  // "x = ... m  h = ... m  S = ... uW/cm2" (E = ... V/m) at a point of the map, in the map's
  // unit; empty outside it.
  QString ReadoutAt(double x, double h) const;
  // Writes the map as PNG, SVG or PDF after the path's suffix; false after a message.
  bool ExportTo(const QString& path);
  void CmdExport();

  const FieldMap& map() const { return map_; }
  QCustomPlot* plot() const { return plot_; }
  QCPColorMap* colorMap() const { return colorMap_; }
  QCPColorScale* colorScale() const { return colorScale_; }
  QCPCurve* contour(LimitTier tier) const { return contours_[static_cast<int>(tier)]; }
  QLabel* readout() const { return readout_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowProblem(const QString& text);

  Prompts& prompts_;
  std::function<FieldMapSource()> source_;
  FieldMap map_;
  MapUnit unit_;
  EvaluationConditions conditions_;
  QCustomPlot* plot_ = nullptr;
  std::unique_ptr<FieldMapPlot> drawing_;
  QCPColorMap* colorMap_ = nullptr;
  QCPColorScale* colorScale_ = nullptr;
  QCPCurve* contours_[2] = {};
  QLabel* readout_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* export_ = nullptr;
};

}  // namespace tolvane
