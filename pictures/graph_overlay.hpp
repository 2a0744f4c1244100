#pragma once
// What the graph shows beyond the curve: the exposure limits as labelled dashed lines, a
// marker on the maximum, the reading under the pointer, the distance axis zoomed with the
// wheel and panned by dragging, and the curve in the chosen unit.

#include <QObject>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"

class QCustomPlot;
class QCPGraph;
class QCPItemRect;
class QCPItemStraightLine;
class QCPItemText;
class QCPItemTracer;
class QMouseEvent;

namespace tolvane {

class Graph;

class GraphOverlay : public QObject {
  Q_OBJECT
 public:
  explicit GraphOverlay(Graph& graph);

  // The limits to draw (nothing for none) and the unit of the curve. Takes effect at the
  // graph's next Draw.
  void SetChoice(const LimitPair& limits, DensityUnit unit);

  // A site whose antennas each have limits of their own: per tier (general public,
  // occupational) the summed density at which their percents of their own limits add up to 100,
  // at each distance; empty for a tier without limits. Asked at each draw; while it gives
  // levels they are drawn in place of the straight lines, and the readout's percent is the
  // site's.
  // With the percent unit the summed curve and each antenna's own are shown as the percents
  // of the general public limits at each antenna's own frequency (empty: not defined).
  struct LimitLevels {
    std::vector<CurvePoint> tiers[2];
    std::vector<double> percent;                    // the sum's, by point of the series
    std::vector<std::vector<double>> partPercents;  // each antenna's of its own limit
  };
  void SetLimitLevels(std::function<std::optional<LimitLevels>()> levels) {
    levelSource_ = std::move(levels);
  }

  // How far from the tower the ground distances reach where the model's far-field estimate
  // does not hold (nothing: nowhere). Asked at each draw; that stretch is shaded under the
  // curve.
  void SetNearFieldReach(std::function<std::optional<double>()> reach) {
    nearFieldSource_ = std::move(reach);
  }
  // The sentence on that stretch of the curve last drawn; empty when there is none.
  std::string NearFieldNote() const;
  QCPItemRect* nearFieldBand() const { return nearField_; }

  // The distance at a pixel of the plot, and what the readout says there; empty outside the
  // curve.
  QString ReadoutText(double distance) const;

  QCPItemStraightLine* limitLine(LimitTier tier) const;
  QCPItemText* limitLabel(LimitTier tier) const;
  // Nothing until a site's levels were first drawn.
  QCPGraph* limitLevel(LimitTier tier) const;
  QCPItemTracer* maximumMarker() const { return marker_; }
  QCPItemText* readout() const { return readout_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void SeriesAboutToPush();
  void SeriesPushed();
  // Draws or hides tier t's level of a site.
  void ShowLevel(int t);
  void MouseMoved(QMouseEvent* e);
  void ReturnToDrawnRange();
  void KeepLabelsApart();
  void HideReadout();
  double Shown(double microwatts) const;
  // Under V/m, " (200 µW/cm²)" for a limit; else nothing.
  QString DensityBeside(double microwatts) const;
  // A density at a distance in the unit shown: a site's percent takes the antennas' own limits.
  double ShownAt(double distance, double microwatts) const;

  Graph& graph_;
  QCustomPlot* plot_;
  LimitPair limits_;
  DensityUnit unit_ = DensityUnit::MicrowattsPerCm2;
  // The series as last drawn, in uW/cm^2, and its distance range.
  std::vector<CurvePoint> drawn_;
  double drawnLower_ = 0;
  double drawnUpper_ = 1;
  bool maximumOnLeft_ = true;

  std::function<std::optional<double>()> nearFieldSource_;
  std::optional<double> nearFieldReach_;
  QCPItemRect* nearField_ = nullptr;
  std::function<std::optional<LimitLevels>()> levelSource_;
  std::optional<LimitLevels> levels_;
  bool sitePercent_ = false;  // the curve shows a site's percents
  QCPGraph* levelGraphs_[2] = {};
  double lineValues_[2] = {};  // in the unit shown
  QCPItemStraightLine* lines_[2] = {};
  QCPItemText* labels_[2] = {};
  QCPItemTracer* marker_ = nullptr;
  QCPItemText* readout_ = nullptr;
};

// The graph's axis title and caption for a unit; the curve's own unit gives the stored texts.
QString GraphYTitle(DensityUnit unit);
QString GraphTitle(DensityUnit unit);

}  // namespace tolvane
