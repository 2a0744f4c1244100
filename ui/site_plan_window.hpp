#pragma once
// The Site Plan window: the open site seen from above, its antennas' summed power density as a
// colour map with the masts, their directional antennas and the receptors marked and each
// tier's exclusion zone outlined, the reading under the pointer, zoom and pan within the plan,
// and export of the picture or of the zones for a GIS or a CAD drawing.

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "files/site_loader.hpp"
#include "pictures/report.hpp"
#include "study/conditions.hpp"
#include "study/plan_view.hpp"
#include "study/site_study.hpp"
#include "study/zones.hpp"

class QCustomPlot;
class QLabel;
class QPushButton;

namespace tolvane {

class Prompts;
class SitePlanPlot;

// What the plan is drawn for; no site, with the reason, when there is nothing to draw.
struct SitePlanSource {
  std::optional<LoadedSite> site;
  QString problem;
  std::vector<double> heights;  // the curve's one height, or the heights of its mean
  SiteLimits limits;
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
  EvaluationConditions conditions;  // for the exported picture's caption
};

// The plan of a source on the pool; nothing, with the reason, when it cannot be computed.
std::shared_ptr<const PlanView> ComputePlanView(SitePlanSource source, WorkerPool& pool,
                                                QString& problem);

// The report's plan: the plan of the source drawn offscreen; nothing when there is none.
std::optional<ReportPlan> PlanForReport(SitePlanSource source);

class SitePlanWindow : public QWidget {
  Q_OBJECT
 public:
  SitePlanWindow(Prompts& prompts, std::function<SitePlanSource()> source, QWidget* parent);
  ~SitePlanWindow() override;

  // Computes and draws the plan for what the source gives now.
  void Recompute();
  // "x = ... m   y = ... m   S = ... µW/cm²   ... % of general public limit ...   most from
  // NAME" at the plan's point nearest (x, y); empty outside the plan.
  QString ReadoutAt(double x, double y) const;
  // Writes the plan as PNG, SVG or PDF, or its zones as GeoJSON, KML, GeoPackage, DXF or a
  // Shapefile, after the path's suffix; false after a message.
  bool ExportTo(const QString& path);
  void CmdExport();
  // The picture under the plan: a georeferenced one (a GeoTIFF, or a PNG or JPEG with its
  // world file), an aerial photo placed by two of its points (which gets a world file), or
  // none. Kept in the site, which Save Site writes.
  void CmdBackgroundPicture();
  void CmdBackgroundPhoto();
  void CmdBackgroundNone();
  // Where the site keeps its background (a whole path, empty for none).
  void SetBackgroundSink(std::function<void(const std::string&)> sink) {
    backgroundSink_ = std::move(sink);
  }

  // The plan shown; none while there is nothing to show.
  const PlanView* view() const { return view_.get(); }
  // Each tier's zone, for the tiers the limits define; empty without limits or zones module.
  const std::vector<TierZone>& zones() const { return zones_; }
  QCustomPlot* plot() const { return plot_; }
  SitePlanPlot* drawing() const { return drawing_; }
  QLabel* readout() const { return readout_; }
  QLabel* status() const { return status_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowProblem(const QString& text);
  // The zones of the view's tiers through the zones module; the reason when it fails.
  QString ComputeZonesOfView();
  bool ExportZones(const QString& path, ZoneFormat format);
  // The view's background read once for its file and origin; the reason when it cannot be.
  QString ReadBackground();
  void SetBackground(const std::string& wholePath);
  void Fail(const QString& text);

  Prompts& prompts_;
  std::function<SitePlanSource()> source_;
  std::unique_ptr<WorkerPool> pool_;
  std::shared_ptr<const PlanView> view_;
  EvaluationConditions conditions_;
  std::vector<TierZone> zones_;
  std::function<void(const std::string&)> backgroundSink_;
  std::string backgroundKey_;  // the file and origin the picture was read for
  std::optional<PlanBackground> background_;
  QString backgroundProblem_;
  QPushButton* backgroundButton_ = nullptr;
  QCustomPlot* plot_ = nullptr;
  SitePlanPlot* drawing_ = nullptr;
  QLabel* readout_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* export_ = nullptr;
};

}  // namespace tolvane
