/*
 * Runs the sweep behind the graph, of the fields' model or of an open site, and answers for what
 * stands beside the curve. HeightAcceptable goes first: it clears the old text and reads a site's
 * antennas into siteAntennas_, from which Inputs and Run work. Run then leaves the study, the
 * swept inputs and the heights; for a site, the message, limit lines, description and report judge
 * that study by the preferences as they are at the call. The field map and the site plan read the
 * site window or the fields anew instead. Opening or closing a site emits RedrawRequested.
 */
#include "ui/study_presenter.hpp"

#include <QWidget>
#include <algorithm>

#include "calc/compliance_text.hpp"
#include "calc/field_map.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "dialogs/data_list.hpp"
#include "files/curve_file.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "pictures/report.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "study/graph_study.hpp"
#include "study/site_run.hpp"
#include "study/site_study.hpp"
#include "study/site_text.hpp"
#include "ui/compliance_menu.hpp"
#include "ui/evaluation_menu.hpp"
#include "ui/exports.hpp"
#include "ui/field_map_window.hpp"
#include "ui/graph_description.hpp"
#include "ui/site_plan_window.hpp"
#include "ui/site_window.hpp"

namespace tolvane {

// The callbacks capture this and read its state at each call, so they must not be called once the
// presenter is gone. siteFeedback_ takes its prompts from parts_, which is declared first and so
// already built; the argument has been moved from by then.
StudyPresenter::StudyPresenter(Parts parts)
    : parts_(std::move(parts)), siteFeedback_(parts_.prompts, QStringLiteral("Site")) {
  ComplianceMenu& compliance = parts_.compliance;
  compliance.SetHeights([this] { return Heights(); });
  compliance.SetStudyMessage([this] { return SiteComplianceMessage(); });
  compliance.overlay().SetNearFieldReach([this] { return NearFieldReach(); });
  // A site's antennas are judged each at its own frequency: the graph's limit lines follow the
  // level where their percents add up to 100.
  compliance.overlay().SetLimitLevels([this]() -> std::optional<GraphOverlay::LimitLevels> {
    if (!ShowsSite()) return std::nullopt;
    const ExposurePreferences& p = parts_.compliance.preferences();
    SiteLimitLines lines =
        LimitLines(*siteStudy_, siteStudy_->Judge({p.standard, p.custom}), p.EffectiveUnit());
    GraphOverlay::LimitLevels levels;
    levels.tiers[0] = std::move(lines.tiers[0]);
    levels.tiers[1] = std::move(lines.tiers[1]);
    levels.percent = std::move(lines.percent);
    levels.partPercents = std::move(lines.partPercents);
    return levels;
  });
}

StudyPresenter::~StudyPresenter() = default;

// Both are needed: a site just opened has no study until Run has swept it, and until then whoever
// asks here answers for the fields' model.
bool StudyPresenter::ShowsSite() const { return siteWindow_ && siteStudy_; }

std::vector<double> StudyPresenter::Heights() const {
  return parts_.evaluation.preferences().Heights();
}

void StudyPresenter::SetThreads(unsigned threads) {
  if (threads == threads_) return;
  threads_ = threads;
  // The thread count is given when the sweep is made, so a new count drops it and the next Run
  // makes another. The lines of a one-height sweep go with it.
  sweep_.reset();
}

std::optional<double> StudyPresenter::NearFieldReach() const {
  if (ShowsSite()) return SiteNearFieldReach(siteStudy_->antennas(), sweptHeights_);
  if (!sweptInputs_) return std::nullopt;
  // The designed graph stays as it was until one of the newer choices is made: limits, a
  // unit, another height or the average.
  const ExposurePreferences& p = parts_.compliance.preferences();
  if (DesignedGraph(p.standard, p.EffectiveUnit(), sweptHeights_)) return std::nullopt;
  return ModelNearFieldReach(*sweptInputs_, p.frequencyMHz, sweptHeights_);
}

bool StudyPresenter::HeightAcceptable(QString& title, QString& message) {
  title = QString::fromUtf8(kHeightErrorTitle);
  // studyPiece_ views studyText_, so the two are emptied together, and Run counts on the text
  // being empty since it only appends. Without siteAntennas_, which a refusal leaves unset, Inputs
  // and Run take the fields' model.
  studySweep_ = false;
  studyText_.clear();
  studyPiece_ = {};
  siteAntennas_.reset();
  const std::vector<double> heights = Heights();
  if (siteWindow_) {
    std::string problem;
    // Empties what an earlier reading left, so the box shown after this one holds its warnings
    // alone. When the reading fails no box comes up here: the problem's text is returned instead.
    siteFeedback_.Begin();
    auto antennas = siteWindow_->Antennas(problem, &siteFeedback_);
    if (!antennas) {
      title = QStringLiteral("Site");
      message = QString::fromStdString(problem);
      return false;
    }
    siteFeedback_.ShowWarnings(siteWindow_->isVisible() ? static_cast<QWidget*>(siteWindow_)
                                                        : &parts_.window);
    for (const SiteAntenna& a : *antennas) {
      if (const std::string refused = HeightProblem(a.inputs.H, heights); !refused.empty()) {
        message = QString::fromStdString(a.name + ": " + refused);
        return false;
      }
    }
    siteAntennas_ = std::make_shared<std::vector<SiteAntenna>>(std::move(*antennas));
    return true;
  }
  if (parts_.evaluation.preferences().IsStandard()) {
    // Filled in before the model is asked, so message holds text even when the height is accepted;
    // it means something only with a false result.
    message = QString::fromUtf8(kHeightErrorText);
    return parts_.model.HeightAcceptable();
  }
  const std::string refused =
      HeightProblem(ParseLenientNumber(parts_.model.antennaHeight), heights);
  message = QString::fromStdString(refused);
  return refused.empty();
}

SweepInputs StudyPresenter::Inputs() const {
  if (!siteAntennas_) return parts_.model.ReadSweepInputs();
  // The axis comes from the first antenna, so the list must hold at least one. H becomes the
  // lowest of all: heights of 30, 12 and 20 give the first antenna's inputs with H at 12.
  SweepInputs in = siteAntennas_->front().inputs;
  for (const SiteAntenna& a : *siteAntennas_) in.H = std::min(in.H, a.inputs.H);
  return in;
}

void StudyPresenter::Run(const SweepInputs& inputs, SweepSink& sink, SweepMaximum& maximum) {
  // The graph strokes its line alone: other threads cost more than they save there.
  if (!sweep_) sweep_ = std::make_unique<ParallelSweep>(threads_);
  const std::vector<double> heights = Heights();
  // One height without a site is left to sweep_, which keeps its own lines; a site, several
  // heights or none take the study's path. A site at one height is thus a study, and front() below
  // is read only when there is exactly one height.
  studySweep_ = siteAntennas_ || heights.size() != 1;
  sweptInputs_ = inputs;
  sweptHeights_ = heights;
  if (!siteAntennas_) {
    parts_.graph.SetParts({}, {});
    siteStudy_.reset();
    if (!studySweep_) {
      // One height: the window's own sweep, point by point.
      SweepInputs in = inputs;
      in.evaluationHeight = heights.front();
      sweep_->Run(in, parts_.patterns, CurveLineFormat(), &sink, maximum);
      return;
    }
  }
  // A sum or an average is taken over whole curves, so it reaches the sink once complete.
  std::vector<SiteAntenna> antennas;
  if (siteAntennas_) {
    antennas = *siteAntennas_;
  } else {
    // The fields' model goes in as one antenna without a name, so that averaging over heights
    // needs no code of its own. siteStudy_ is not set for it, so ShowsSite stays false.
    antennas.push_back({{}, parts_.compliance.preferences().frequencyMHz, inputs, parts_.patterns});
  }
  auto study = std::make_shared<const SiteStudy>(std::move(antennas), heights);
  const SiteCurve& curve = study->curve();
  if (curve.maximum.maxDistance) maximum = curve.maximum;
  // The antennas' curves and the sink's points share these positions, so each part lines up with
  // the total at the same distances.
  const std::vector<double> positions = AxisPositions(curve.x.size(), inputs.N, inputs.D);
  if (siteAntennas_) {
    std::vector<GraphPart> parts;
    for (std::size_t a = 0; a < study->antennas().size(); ++a) {
      parts.push_back({study->antennas()[a].name, positions, curve.each[a]});
    }
    parts_.graph.SetParts(kSiteTotalName, std::move(parts));
    // Replaced only once the new curves exist; a Failure thrown while they are made leaves the
    // earlier study in place.
    siteStudy_ = study;
  }
  studyText_.reserve(curve.x.size() * 48);
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    AppendCurveLine(studyText_, curve.x[i], curve.total[i]);
  }
  // The view is taken after the last line: appending can move the text and would leave an earlier
  // view pointing at freed memory.
  studyPiece_ = studyText_;
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    PointResult point;
    point.x = curve.x[i];
    point.P = curve.total[i];
    point.xPosition = positions[i];
    sink.Point(static_cast<int>(i), point);
  }
}

std::span<const std::string_view> StudyPresenter::Lines() const {
  // The study's text is one piece holding all its lines, or no piece when it is empty. The span
  // points into this object and lasts only until the next check or sweep.
  if (studySweep_) return {&studyPiece_, studyPiece_.empty() ? 0u : 1u};
  if (sweep_) return sweep_->lines();
  return {};
}

QString StudyPresenter::GraphDescription() const {
  const ExposurePreferences& p = parts_.compliance.preferences();
  const bool compared = p.standard != LimitStandard::None;
  if (ShowsSite()) {
    // The namespace is spelt out because the member of the same name hides the free function.
    return tolvane::GraphDescription(siteStudy_->Judge({p.standard, p.custom}).summary, compared);
  }
  return tolvane::GraphDescription(
      SummariseCompliance(parts_.swept.points, p.Limits(), parts_.swept.antennaHeight), compared);
}

std::optional<std::string> StudyPresenter::SiteComplianceMessage() const {
  if (!ShowsSite()) return std::nullopt;
  const ExposurePreferences& p = parts_.compliance.preferences();
  const SiteVerdict verdict = siteStudy_->Judge({p.standard, p.custom});
  return SiteComplianceText(*siteStudy_, verdict, p.EffectiveUnit());
}

void StudyPresenter::FillReport(ReportContents& c) const {
  c.evaluationHeights = Heights();
  c.nearFieldNote = parts_.compliance.overlay().NearFieldNote();
  const ExposurePreferences& p = parts_.compliance.preferences();
  c.unit = p.EffectiveUnit();
  const ComplianceChoice choice{p.standard, p.frequencyMHz, p.EffectiveUnit()};
  if (ShowsSite()) {
    const SiteVerdict verdict = siteStudy_->Judge({p.standard, p.custom});
    c.site = SiteReport(*siteStudy_, verdict);
    // The verdict is of the last sweep, while the plan is read from the site window now.
    c.plan = PlanForReport(SitePlanNow());
    if (p.standard != LimitStandard::None) {
      ReportCompliance compliance{choice, verdict.summary};
      compliance.site = true;
      compliance.siteDefined[0] = verdict.Defined(LimitTier::GeneralPublic);
      compliance.siteDefined[1] = verdict.Defined(LimitTier::Occupational);
      c.compliance = compliance;
    }
  } else if (p.standard != LimitStandard::None) {
    c.compliance = ReportCompliance{
        choice, SummariseCompliance(parts_.swept.points, p.Limits(), parts_.swept.antennaHeight)};
  }
}

std::optional<DataListUnit> StudyPresenter::SiteDataListUnit() const {
  if (!ShowsSite()) return std::nullopt;
  const ExposurePreferences& p = parts_.compliance.preferences();
  return DataListUnit{p.EffectiveUnit(), p.Limits().generalPublic};
}

FieldMapSource StudyPresenter::FieldMapAntennas() const {
  const ExposurePreferences& p = parts_.compliance.preferences();
  FieldMapSource source;
  source.limits = p.Limits();
  source.unit = {p.EffectiveUnit(), source.limits.generalPublic};
  source.conditions.standard = p.standard;
  source.conditions.frequencyMHz = p.frequencyMHz;
  source.conditions.eachOwnFrequency = siteWindow_ != nullptr;
  if (siteWindow_) {
    std::string problem;
    // Read without siteFeedback_, so its warnings are not gathered there for a box. On a refusal
    // antennas stays empty and problem says why.
    if (auto antennas = siteWindow_->Antennas(problem)) {
      source.antennas = std::move(*antennas);
      // Each antenna against its own limits, at its own frequency.
      if (p.standard != LimitStandard::None) {
        source.antennaLimits = AntennaLimits(source.antennas, p.standard, p.custom);
        source.limits = SharedLimits(source.antennaLimits);
        // A percent is of the limit the antennas share; without one the map keeps uW/cm^2.
        source.unit.generalPublicLimit = source.limits.generalPublic;
      }
    } else {
      source.problem = QString::fromStdString(problem);
    }
    return source;
  }
  // A field that cannot be read throws before anything is added, so the source goes back with its
  // problem and no antenna.
  try {
    source.antennas.push_back(
        {{}, p.frequencyMHz, parts_.model.ReadSweepInputs(), parts_.patterns});
  } catch (const Failure& failure) {
    source.problem = QString::fromUtf8(GeneralErrorText(failure));
  }
  return source;
}

SitePlanSource StudyPresenter::SitePlanNow() const {
  SitePlanSource source;
  const ExposurePreferences& p = parts_.compliance.preferences();
  source.heights = Heights();
  source.limits = {p.standard, p.custom};
  source.unit = p.EffectiveUnit();
  source.conditions.heights = source.heights;
  source.conditions.standard = p.standard;
  source.conditions.frequencyMHz = p.frequencyMHz;
  source.conditions.eachOwnFrequency = true;
  source.conditions.unit = source.unit;
  if (!siteWindow_) {
    source.problem = QStringLiteral(
        "A site plan shows a site: open one with File > Open Site..., or make one from the "
        "fields with File > Save Site....");
    return source;
  }
  std::string problem;
  source.site = siteWindow_->Load(problem);
  if (!source.site) source.problem = QString::fromStdString(problem);
  return source;
}

// The field map and the site plan follow every draw (of the site, and the return to the fields
// when it closes) while they are open; each is made on first use.
template <typename Window, typename Source, typename SetUp>
void StudyPresenter::OpenFollowing(Window*& window, Source source, SetUp setUp) {
  // window refers to the member, so the first call sets it and later ones reuse it. The connection
  // has the new window as its context and ends when that is destroyed.
  if (!window) {
    window = new Window(parts_.prompts, std::move(source), &parts_.window);
    Window* made = window;
    connect(&parts_.graph, &Graph::SeriesPushed, made, [made] {
      // A hidden window skips the redraws; the Recompute below brings it up to date when it is
      // opened again.
      if (made->isVisible()) made->Recompute();
    });
    setUp(*made);
  }
  window->Recompute();
  window->show();
  window->raise();
  window->activateWindow();
}

void StudyPresenter::CmdFieldMap() {
  OpenFollowing(
      fieldMap_, [this] { return FieldMapAntennas(); }, [](FieldMapWindow&) {});
}

void StudyPresenter::CmdSitePlan() {
  OpenFollowing(
      sitePlan_, [this] { return SitePlanNow(); },
      [this](SitePlanWindow& plan) {
        // A picture chosen under the plan is the site's, written by Save Site.
        plan.SetBackgroundSink([this](const std::string& path) {
          // Looked up at each call: the plan stays when the site window closes, and may meet
          // another one or none.
          if (siteWindow_) siteWindow_->SetBackground(path);
        });
      });
}

SiteWindow* StudyPresenter::EnsureSiteWindow() {
  if (siteWindow_) return siteWindow_;
  siteWindow_ =
      new SiteWindow({parts_.prompts, parts_.antennaTypes(), parts_.patternPath}, &parts_.window);
  connect(siteWindow_, &SiteWindow::UpdateRequested, this, &StudyPresenter::RedrawRequested);
  connect(siteWindow_, &SiteWindow::Closed, this, &StudyPresenter::SiteClosed);
  return siteWindow_;
}

void StudyPresenter::SiteClosed() {
  if (!siteWindow_) return;
  // Closed comes from the window itself, so deleting it here would destroy it while its own code
  // still runs. The pointer and the studies go before the redraw is asked for, so that it draws
  // the fields.
  siteWindow_->deleteLater();
  siteWindow_ = nullptr;
  siteAntennas_.reset();
  siteStudy_.reset();
  // Back to the single model of the fields.
  emit RedrawRequested();
}

bool StudyPresenter::SettleForClose() {
  if (!siteWindow_) return true;
  if (!siteWindow_->SettleChanges()) return false;
  siteWindow_->MarkSettled();
  return true;
}

void StudyPresenter::CmdOpenSite() {
  const FileDialogRequest request{QStringLiteral("Open Site"), QString::fromLatin1(kSiteFileFilter),
                                  QString::fromLatin1(kSiteFileSuffix),
                                  siteWindow_ && !siteWindow_->path().empty()
                                      ? FromPathBytes(siteWindow_->path())
                                      : ExportFolder::Of(&parts_.window).Folder()};
  const std::optional<QString> chosen = parts_.prompts.OpenFileName(&parts_.window, request);
  if (chosen) OpenSitePath(*chosen);
}

bool StudyPresenter::OpenSitePath(const QString& path) {
  const bool fresh = siteWindow_ == nullptr;
  // The open site's changes first; Cancel keeps it as it is.
  if (!fresh && !siteWindow_->SettleChanges()) return false;
  SiteWindow* site = EnsureSiteWindow();
  if (!site->Open(PathBytes(path))) {
    // A new window that read nothing goes again; an open one keeps its site.
    if (fresh) {
      siteWindow_ = nullptr;
      site->deleteLater();
    }
    return false;
  }
  emit SiteFileUsed(path);
  site->ShowInFront();
  emit RedrawRequested();
  return true;
}

void StudyPresenter::CmdSaveSite() {
  if (!siteWindow_) {
    // A site starts from the model of the fields.
    const Model& m = parts_.model;
    SiteEntry first;
    first.name = "Antenna 1";
    first.frequencyMHz = parts_.compliance.preferences().frequencyMHz;
    first.horizontalErp = ParseLenientNumber(m.horizontalErp);
    first.verticalErp = ParseLenientNumber(m.verticalErp);
    first.antennaHeight = ParseLenientNumber(m.antennaHeight);
    // The fields count types from 0, a site from 1: index 2 becomes type 3.
    first.antennaType = m.antennaType + 1;
    first.elements = ParseLenientNumber(m.numberOfElements);
    first.spacing = ParseLenientNumber(m.elementSpacing);
    EnsureSiteWindow()->StartWith(first, ParseLenientNumber(m.distance), m.numberOfSamplePoints);
    siteWindow_->ShowInFront();
  }
  // Cancelling this dialog leaves a site just started open, only without a file; SiteFileUsed
  // follows a successful save alone.
  const std::optional<QString> chosen =
      parts_.prompts.SaveFileName(&parts_.window, siteWindow_->SaveRequest());
  if (chosen && siteWindow_->Save(PathBytes(*chosen))) emit SiteFileUsed(*chosen);
}

}  // namespace tolvane
