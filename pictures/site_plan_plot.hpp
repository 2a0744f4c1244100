#pragma once
// A site's plan drawn on a QCustomPlot: the sum of the antennas' power density as a colour map
// on a logarithmic scale with its legend, the masts with their names and, for a directional
// antenna, an arrow where its pattern points, the receptors with their figures, a scale bar
// and a north arrow. The metres stay square, and the view keeps within the plan. The Site Plan
// window and the report draw with it.

#include <QObject>
#include <QString>
#include <vector>

#include "study/plan_view.hpp"
#include "study/zones.hpp"

class QCustomPlot;
class QCPColorMap;
class QCPColorScale;
class QCPCurve;
class QCPGraph;
class QCPItemLine;
class QCPItemPixmap;
class QCPItemText;

namespace tolvane {

// "12.5 µW/cm²", "3.2 V/m", "40 % of general public limit": a figure in its unit.
QString PlanFigureText(double figure, DensityUnit unit);

class SitePlanPlot : public QObject {
  Q_OBJECT
 public:
  explicit SitePlanPlot(QCustomPlot* plot);

  // Draws the view, the whole plan in sight; false (and nothing drawn) when the power density
  // is 0 everywhere. The view must outlive the drawing or the next Show or Clear.
  bool Show(const PlanView& view);
  void Clear();
  // Each tier's exclusion zone outlined over the plan, its holes too; none, when empty.
  void ShowZones(std::span<const TierZone> zones);
  // A picture under the plan, whose colours then let it show through; none without.
  void ShowBackground(const PlanBackground* background);

  QCustomPlot* plot() const { return plot_; }
  QCPColorMap* colorMap() const { return colorMap_; }
  QCPColorScale* colorScale() const { return colorScale_; }
  QCPGraph* masts() const { return masts_; }
  QCPGraph* receptors() const { return receptors_; }
  // One per mast, then one per receptor.
  const std::vector<QCPItemText*>& labels() const { return labels_; }
  // One per directional antenna, in the site's order.
  const std::vector<QCPItemLine*>& arrows() const { return arrows_; }
  QCPItemText* scaleText() const { return scaleText_; }
  QCPItemPixmap* background() const { return background_; }
  // The outline of a tier's zone, its rings parted by gaps (NaN).
  QCPCurve* zone(LimitTier tier) const { return zones_[PlanSite::Index(tier)]; }

 private:
  void RemoveMarks();
  // The view within the plan at one scale for both axes, and the scale bar to fit it.
  void KeepInPlan();

  QCustomPlot* plot_;
  const PlanView* view_ = nullptr;
  QCPColorMap* colorMap_ = nullptr;
  QCPColorScale* colorScale_ = nullptr;
  QCPGraph* masts_ = nullptr;
  QCPGraph* receptors_ = nullptr;
  std::vector<QCPItemText*> labels_;
  std::vector<QCPItemLine*> arrows_;
  QCPItemLine* scaleBar_ = nullptr;
  QCPItemText* scaleText_ = nullptr;
  QCPItemLine* north_ = nullptr;
  QCPCurve* zones_[2] = {};
  QCPItemPixmap* background_ = nullptr;
  QCPItemText* northText_ = nullptr;
  bool keeping_ = false;
};

}  // namespace tolvane
