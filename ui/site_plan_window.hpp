#pragma once
// The Site Plan window: the open site seen from above, its antennas' summed power density as a
// colour map with the masts, their directional antennas and the receptors marked, the reading
// under the pointer, zoom and pan within the plan, and export of the picture.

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
  // Writes the plan as PNG, SVG or PDF after the path's suffix; false after a message.
  bool ExportTo(const QString& path);
  void CmdExport();

  // The plan shown; none while there is nothing to show.
  const PlanView* view() const { return view_.get(); }
  QCustomPlot* plot() const { return plot_; }
  SitePlanPlot* drawing() const { return drawing_; }
  QLabel* readout() const { return readout_; }
  QLabel* status() const { return status_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ShowProblem(const QString& text);

  Prompts& prompts_;
  std::function<SitePlanSource()> source_;
  std::unique_ptr<WorkerPool> pool_;
  std::shared_ptr<const PlanView> view_;
  EvaluationConditions conditions_;
  QCustomPlot* plot_ = nullptr;
  SitePlanPlot* drawing_ = nullptr;
  QLabel* readout_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* export_ = nullptr;
};

}  // namespace tolvane
