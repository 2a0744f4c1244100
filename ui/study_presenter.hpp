#pragma once
// The studies the window runs past its fields' single model (the curve at other heights or
// averaged over them, a site's sum with each antenna's own curve, the field map) and what the
// window shows of them: the compliance message, the report's verdict, the data list's unit and
// the graph's limit lines. The window asks; this runs the study layer and keeps its result.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/model.hpp"
#include "calc/parallel_sweep.hpp"
#include "calc/pattern_table.hpp"
#include "calc/site.hpp"
#include "calc/sweep.hpp"
#include "ui/window_feedback.hpp"

class QWidget;

namespace tolvane {

class ComplianceMenu;
class EvaluationMenu;
class FieldMapWindow;
class Graph;
class Prompts;
class SiteStudy;
class SitePlanWindow;
class SiteWindow;
struct DataListUnit;
struct FieldMapSource;
struct SitePlanSource;
struct ReportContents;
struct SweptCurve;

class StudyPresenter : public QObject {
  Q_OBJECT
 public:
  struct Parts {
    QWidget& window;
    Prompts& prompts;
    Graph& graph;
    ComplianceMenu& compliance;
    EvaluationMenu& evaluation;
    const Model& model;  // the fields'
    const PatternTable& patterns;
    const SweptCurve& swept;
    std::string patternPath;
    std::function<std::vector<std::string>()> antennaTypes;  // the list's, Windows-1252
  };
  explicit StudyPresenter(Parts parts);
  ~StudyPresenter() override;

  // Whether the study can be swept at its heights; else the message's title and text. Nothing
  // of the last sweep's lines stands until the next has run.
  bool HeightAcceptable(QString& title, QString& message);
  // The axis of the sweep, and its lowest antenna for the report's note on the sample spacing.
  SweepInputs Inputs() const;
  // The sweep: at one height the window's own point by point, else whole curves summed or
  // averaged, then handed to the sink. Throws the sweep's Failure.
  void Run(const SweepInputs& inputs, SweepSink& sink, SweepMaximum& maximum);
  // The curve file's lines of the last sweep, as far as it came.
  std::span<const std::string_view> Lines() const;
  // How many threads a long sweep uses (0: every core); the sweep and its threads are kept.
  void SetThreads(unsigned threads);

  std::vector<double> Heights() const;
  std::optional<double> NearFieldReach() const;
  // The graph's accessible description of the drawn curve.
  QString GraphDescription() const;
  // The report's inputs past the fields: the site, the verdict, the heights, the far field.
  void FillReport(ReportContents& c) const;
  // A site's data list is in the unit chosen; a plain model's keeps the curve file's.
  std::optional<DataListUnit> SiteDataListUnit() const;
  FieldMapSource FieldMapAntennas() const;
  // The open site for its plan: the table's antennas, places and receptors, the heights, the
  // limits and the unit chosen.
  SitePlanSource SitePlanNow() const;

  bool ShowsSite() const;
  SiteWindow* siteWindow() const { return siteWindow_; }
  FieldMapWindow* fieldMap() const { return fieldMap_; }
  SitePlanWindow* sitePlan() const { return sitePlan_; }

  void CmdFieldMap();
  void CmdSitePlan();
  void CmdOpenSite();
  void CmdSaveSite();
  // A site file opened as Open Site does after its dialog; false after the failure's message.
  bool OpenSitePath(const QString& path);
  // An open site's changes, asked about before the program closes; false: it stays open.
  bool SettleForClose();

 signals:
  // The graph is to follow the study: a site opened, changed or closed.
  void RedrawRequested();
  // A site file was opened or saved.
  void SiteFileUsed(const QString& path);

 private:
  template <typename Window, typename Source, typename SetUp>
  void OpenFollowing(Window*& window, Source source, SetUp setUp);
  SiteWindow* EnsureSiteWindow();
  void SiteClosed();
  std::optional<std::string> SiteComplianceMessage() const;

  Parts parts_;
  unsigned threads_ = 0;
  std::unique_ptr<ParallelSweep> sweep_;  // made on the first sweep, kept with its threads
  // The lines of a sweep at several heights, which the kept sweep does not write.
  bool studySweep_ = false;
  std::string studyText_;
  std::string_view studyPiece_;
  FieldMapWindow* fieldMap_ = nullptr;  // a child of the window, made on first use
  SitePlanWindow* sitePlan_ = nullptr;  // a child of the window, made on first use
  SiteWindow* siteWindow_ = nullptr;    // open while the graph shows a site
  // The site's antennas as the height check found them, and the last site sweep.
  std::shared_ptr<std::vector<SiteAntenna>> siteAntennas_;
  std::shared_ptr<const SiteStudy> siteStudy_;
  // The model and heights of the last sweep, for what is drawn beside its curve: the fields and
  // the choices may have changed since.
  std::optional<SweepInputs> sweptInputs_;
  std::vector<double> sweptHeights_;
  // The site's warnings, said once for the rows as they stand.
  WindowFeedback siteFeedback_;
};

}  // namespace tolvane
