// The main window's sweep at other heights and of a site, and the antennas the field map
// draws.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <algorithm>

#include "calc/compliance_text.hpp"
#include "calc/far_field.hpp"
#include "calc/field_map.hpp"
#include "calc/heights.hpp"
#include "calc/site.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "dialogs/data_list.hpp"
#include "files/curve_file.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "pictures/report.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "study/site_study.hpp"
#include "study/site_text.hpp"
#include "ui/evaluation_menu.hpp"
#include "ui/exports.hpp"
#include "ui/field_map_window.hpp"
#include "ui/main_window.hpp"
#include "ui/recent_files.hpp"
#include "ui/site_plan_window.hpp"
#include "ui/site_window.hpp"

namespace tolvane {

// Adds the study commands to menus the window already holds, so mSpecialFunctions, mFile, mBlankf
// and compliance_ have to exist before the call. The callbacks given to compliance_ keep only
// `this` and look up the site and the last sweep when they are called. They can therefore be set
// before anything is swept, and they follow later changes without being set again.
void MainWindow::CreateStudyMenus() {
  evaluation_ = new EvaluationMenu(this, prompts_, mOptions);
  connect(evaluation_, &EvaluationMenu::Changed, this, &MainWindow::MarkGraphStale);

  mFieldMap = mSpecialFunctions->addAction(QStringLiteral("Field &Map"));
  mFieldMap->setObjectName(QStringLiteral("mFieldMap"));
  mFieldMap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(mFieldMap, &QAction::triggered, this, &MainWindow::CmdFieldMap);
  mSitePlan = mSpecialFunctions->addAction(QStringLiteral("Site P&lan"));
  mSitePlan->setObjectName(QStringLiteral("mSitePlan"));
  mSitePlan->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  connect(mSitePlan, &QAction::triggered, this, &MainWindow::CmdSitePlan);

  // Before Exit, after the stored items.
  mblankSite = mFile->insertSeparator(mBlankf);
  mblankSite->setObjectName(QStringLiteral("mblankSite"));
  mOpenSite = new QAction(QStringLiteral("Open Si&te..."), this);
  mOpenSite->setObjectName(QStringLiteral("mOpenSite"));
  mSaveSite = new QAction(QStringLiteral("Sa&ve Site..."), this);
  mSaveSite->setObjectName(QStringLiteral("mSaveSite"));
  // Each insertion lands directly before mBlankf, so the order of the calls is the order in the
  // menu: the separator, Open Site, Save Site.
  mFile->insertAction(mBlankf, mOpenSite);
  mFile->insertAction(mBlankf, mSaveSite);
  connect(mOpenSite, &QAction::triggered, this, &MainWindow::CmdOpenSite);
  connect(mSaveSite, &QAction::triggered, this, &MainWindow::CmdSaveSite);
  CreateRecentMenu();

  compliance_->SetStudyMessage([this] { return SiteComplianceMessage(); });
  compliance_->overlay().SetNearFieldReach([this] { return NearFieldReach(); });
  // A site's antennas are judged each at its own frequency: the graph's limit lines follow the
  // level where their percents add up to 100.
  compliance_->overlay().SetLimitLevels([this]() -> std::optional<GraphOverlay::LimitLevels> {
    // Both are needed: a site window can be open before its first sweep, when there is no study
    // yet to judge.
    if (!siteWindow_ || !siteStudy_) return std::nullopt;
    const ExposurePreferences& p = compliance_->preferences();
    const SiteVerdict verdict = siteStudy_->Judge({p.standard, p.custom});
    const std::vector<double>& x = siteStudy_->curve().x;
    GraphOverlay::LimitLevels levels;
    for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
      if (!verdict.Defined(tier)) continue;
      const std::vector<double> level = siteStudy_->LimitLevel(verdict, tier);
      // Index 0 is the general public and index 1 the occupational tier. A tier the verdict does
      // not define is skipped above and its list stays empty.
      std::vector<CurvePoint>& out = levels.tiers[tier == LimitTier::GeneralPublic ? 0 : 1];
      out.reserve(x.size());
      for (std::size_t i = 0; i < x.size(); ++i) out.push_back({x[i], level[i]});
    }
    if (p.EffectiveUnit() == DensityUnit::PercentOfGeneralPublic) {
      if (auto percent = siteStudy_->PercentOfGeneralPublic(verdict)) {
        levels.percent = std::move(*percent);
        // One entry per antenna, in the antennas' order. An antenna without a percent gets an
        // empty list, so that the later entries keep their index.
        for (std::size_t a = 0; a < siteStudy_->antennas().size(); ++a) {
          levels.partPercents.push_back(siteStudy_->AntennaPercentOfGeneralPublic(verdict, a)
                                            .value_or(std::vector<double>{}));
        }
      }
    }
    return levels;
  });
}

// Collects a far-field distance and a height for each source, then leaves the reach over the swept
// heights to the free function of the same name. It works from what was last swept, not from the
// fields as they are now, so that the result belongs to the curve on the graph.
std::optional<double> MainWindow::NearFieldReach() const {
  std::vector<FarFieldSource> sources;
  if (siteWindow_ && siteStudy_) {
    for (const SiteAntenna& a : siteStudy_->antennas()) {
      sources.push_back({FarFieldDistanceM(a.inputs.M, a.inputs.S, a.frequencyMHz), a.inputs.H});
    }
  } else {
    // Empty until RunStudySweep has run once for this window.
    if (!sweptInputs_) return std::nullopt;
    // The designed graph stays as it was until one of the newer choices is made: limits, a
    // unit, another height or the average.
    const ExposurePreferences& p = compliance_->preferences();
    const bool designed =
        p.standard == LimitStandard::None && p.EffectiveUnit() == DensityUnit::MicrowattsPerCm2 &&
        sweptHeights_.size() == 1 && sweptHeights_.front() == kDefaultEvaluationHeight;
    if (designed) return std::nullopt;
    const SweepInputs& in = *sweptInputs_;
    sources.push_back(
        {FarFieldDistanceM(in.M, in.S, compliance_->preferences().frequencyMHz), in.H});
  }
  // The qualifier is needed: inside the class the plain name finds this member, which takes no
  // arguments, and hides the free function.
  return tolvane::NearFieldReach(sources, sweptHeights_);
}

std::vector<double> MainWindow::EvaluationHeights() const {
  return evaluation_->preferences().Heights();
}

// The check before a sweep, which also prepares it: for a site it reads the antennas into
// siteAntennas_, and StudyInputs and RunStudySweep then take their path by whether that is set. It
// has to run before those two. The title is set whatever the outcome, and the message may be
// filled even when the result is true, so the two mean something only after false.
bool MainWindow::StudyHeightAcceptable(QString& title, QString& message) {
  title = QString::fromUtf8(kHeightErrorTitle);
  // Nothing of the last sweep's lines is written by this one until it has run.
  studySweep_ = false;
  studyText_.clear();
  // The piece is a view into studyText_, so it is dropped together with the text it points to.
  studyPiece_ = {};
  siteAntennas_.reset();
  const std::vector<double> heights = EvaluationHeights();
  // Dereferencing the result needs at least one height in the list.
  const double highest = *std::max_element(heights.begin(), heights.end());
  if (siteWindow_) {
    std::string problem;
    auto antennas = siteWindow_->Antennas(problem);
    if (!antennas) {
      title = QStringLiteral("Site");
      message = QString::fromStdString(problem);
      return false;
    }
    // The first antenna that fails ends the check and is named in the message. siteAntennas_ was
    // reset above and is filled only after all have passed, so a refused site leaves no antennas
    // behind for a sweep.
    for (const SiteAntenna& a : *antennas) {
      if (!HeightAcceptableForAll(a.inputs.H, heights)) {
        message = QString::fromStdString(a.name + ": " + HeightErrorTextFor(highest));
        return false;
      }
    }
    siteAntennas_ = std::make_shared<std::vector<SiteAntenna>>(std::move(*antennas));
    return true;
  }
  // With the standard preference the model's own check and the fixed text apply. Otherwise the
  // text names the highest of the chosen heights.
  if (evaluation_->preferences().IsStandard()) {
    message = QString::fromUtf8(kHeightErrorText);
    return model_.HeightAcceptable();
  }
  message = QString::fromStdString(HeightErrorTextFor(highest));
  return HeightAcceptableForAll(ParseLenientNumber(model_.antennaHeight), heights);
}

// Stands in one set of inputs for a whole site. Everything but the height is the first antenna's:
// with antennas at 30, 12 and 20 the result is the first one's inputs with H = 12. A site needs at
// least one antenna here.
SweepInputs MainWindow::StudyInputs() const {
  if (!siteAntennas_) return model_.ReadSweepInputs();
  // The site's axis, and its lowest antenna for the report's note on the sample spacing.
  SweepInputs in = siteAntennas_->front().inputs;
  for (const SiteAntenna& a : *siteAntennas_) in.H = std::min(in.H, a.inputs.H);
  return in;
}

// Sweeps in one of two ways. One height without a site goes through sweep_, which feeds the sink
// itself. A site, or several heights, is calculated whole by a SiteStudy and then handed to the
// sink point by point. The inputs and heights are remembered first, for NearFieldReach.
void MainWindow::RunStudySweep(const SweepInputs& inputs, SweepSink& sink) {
  const std::vector<double> heights = EvaluationHeights();
  // Also true for a site at a single height. StudyLines goes by this flag to choose whose text it
  // returns.
  studySweep_ = siteAntennas_ || heights.size() != 1;
  sweptInputs_ = inputs;
  sweptHeights_ = heights;
  if (!siteAntennas_) {
    // Removes the antenna curves and the study of an earlier site, which would otherwise stay
    // beside a curve that has nothing to do with them.
    Graph->SetParts({}, {});
    siteStudy_.reset();
    if (!studySweep_) {
      // One height: the window's own sweep, point by point.
      SweepInputs in = inputs;
      in.evaluationHeight = heights.front();
      sweep_->Run(in, patterns_, CurveLineFormat(), &sink, maximum_);
      return;
    }
  }
  // A sum or an average is taken over whole curves, so it reaches the sink once complete.
  std::vector<SiteAntenna> antennas;
  if (siteAntennas_) {
    antennas = *siteAntennas_;
  } else {
    // The fields become a site of one unnamed antenna, so that an average over heights takes the
    // same path as a site's sum.
    antennas.push_back({{}, compliance_->preferences().frequencyMHz, inputs, patterns_});
  }
  auto study = std::make_shared<const SiteStudy>(std::move(antennas), heights);
  const SiteCurve& curve = study->curve();
  // A curve whose maximum has no distance leaves maximum_ as it was.
  if (curve.maximum.maxDistance) maximum_ = curve.maximum;
  std::vector<double> positions(curve.x.size());
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    // The cast keeps the fraction: if N is an integer, an integer division would give 0 for every
    // i below N. With N = 500 and D = 1000, point 250 lies at 0.5 * 1000 = 500.
    positions[i] = (static_cast<double>(i) / inputs.N) * inputs.D;
  }
  if (siteAntennas_) {
    std::vector<GraphPart> parts;
    for (std::size_t a = 0; a < study->antennas().size(); ++a) {
      parts.push_back({study->antennas()[a].name, positions, curve.each[a]});
    }
    Graph->SetParts(kSiteTotalName, std::move(parts));
    // Kept for a site only. The study of a plain average ends with this function, once its curve
    // has been copied into the text and the sink.
    siteStudy_ = study;
  }
  // Room for about 48 characters a line, to spare repeated reallocation. It is an estimate and not
  // a limit, since the string still grows when the lines are longer.
  studyText_.reserve(curve.x.size() * 48);
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    AppendCurveLine(studyText_, curve.x[i], curve.total[i]);
  }
  // Taken only after the last line is appended: an append may move the string's buffer and leave
  // an earlier view dangling.
  studyPiece_ = studyText_;
  // The points go out last, so that the parts, the study and the text are complete by the time the
  // sink hears of the first one.
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    PointResult point;
    point.x = curve.x[i];
    point.P = curve.total[i];
    point.xPosition = positions[i];
    sink.Point(static_cast<int>(i), point);
  }
}

// Judges anew at each call with the preferences of the moment, so a change of standard or unit
// needs no new sweep. Empty unless a site is open and has been swept.
std::optional<std::string> MainWindow::SiteComplianceMessage() const {
  if (!siteWindow_ || !siteStudy_) return std::nullopt;
  const ExposurePreferences& p = compliance_->preferences();
  const SiteVerdict verdict = siteStudy_->Judge({p.standard, p.custom});
  return SiteComplianceText(*siteStudy_, verdict, p.EffectiveUnit());
}

std::optional<ReportCompliance> MainWindow::SiteReportCompliance() const {
  if (!siteWindow_ || !siteStudy_) return std::nullopt;
  const ExposurePreferences& p = compliance_->preferences();
  const SiteVerdict verdict = siteStudy_->Judge({p.standard, p.custom});
  ReportCompliance c{{p.standard, p.frequencyMHz, p.EffectiveUnit()}, verdict.summary};
  c.site = true;
  // The same order as the limit levels: 0 for the general public, 1 for occupational.
  c.siteDefined[0] = verdict.Defined(LimitTier::GeneralPublic);
  c.siteDefined[1] = verdict.Defined(LimitTier::Occupational);
  return c;
}

std::optional<DataListUnit> MainWindow::SiteDataListUnit() const {
  if (!siteWindow_ || !siteStudy_) return std::nullopt;
  const ExposurePreferences& p = compliance_->preferences();
  return DataListUnit{p.EffectiveUnit(), p.Limits().generalPublic};
}

// The span points at a member, and the piece at studyText_, so the result holds only until the
// next sweep is prepared. A study without text gives a span of length 0 and not one empty piece.
std::span<const std::string_view> MainWindow::StudyLines() const {
  if (studySweep_) return {&studyPiece_, studyPiece_.empty() ? 0u : 1u};
  if (sweep_) return sweep_->lines();
  return {};
}

// Describes what the map is to draw now: a site's antennas as its window holds them, or the fields
// as one antenna, not those of the last sweep. When they cannot be read, the antennas stay empty
// and the reason is in `problem`; nothing is thrown for a Failure.
FieldMapSource MainWindow::FieldMapAntennas() const {
  FieldMapSource source;
  source.limits = compliance_->preferences().Limits();
  source.unit = {compliance_->preferences().EffectiveUnit(), source.limits.generalPublic};
  source.conditions.standard = compliance_->preferences().standard;
  source.conditions.frequencyMHz = compliance_->preferences().frequencyMHz;
  source.conditions.eachOwnFrequency = siteWindow_ != nullptr;
  if (siteWindow_) {
    std::string problem;
    if (auto antennas = siteWindow_->Antennas(problem)) {
      source.antennas = std::move(*antennas);
      // Each antenna against its own limits, at its own frequency.
      const ExposurePreferences& p = compliance_->preferences();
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
  try {
    SiteAntenna antenna{
        {}, compliance_->preferences().frequencyMHz, model_.ReadSweepInputs(), patterns_};
    source.antennas.push_back(std::move(antenna));
  } catch (const Failure& failure) {
    source.problem = QString::fromUtf8(GeneralErrorText(failure));
  }
  return source;
}

// The window is made at the first use and reused afterwards, so the connection to the graph is
// made once.
void MainWindow::CmdFieldMap() {
  if (!fieldMap_) {
    fieldMap_ = new FieldMapWindow(
        prompts_, [this] { return FieldMapAntennas(); }, this);
    connect(Graph, &Graph::SeriesPushed, fieldMap_, [this] {
      // A hidden map skips the work on each redraw; the Recompute below brings it up to date when
      // the command shows it again.
      if (fieldMap_->isVisible()) fieldMap_->Recompute();
    });
  }
  fieldMap_->Recompute();
  fieldMap_->show();
  fieldMap_->raise();
  fieldMap_->activateWindow();
}

// The preferences are filled in before the site is looked for, so that a result with a problem
// still carries the heights, limits and unit.
SitePlanSource MainWindow::SitePlanNow() const {
  SitePlanSource source;
  const ExposurePreferences& p = compliance_->preferences();
  source.heights = EvaluationHeights();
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

void MainWindow::CmdSitePlan() {
  if (!sitePlan_) {
    sitePlan_ = new SitePlanWindow(
        prompts_, [this] { return SitePlanNow(); }, this);
    // Every Update Graph of the site, and the return to the fields when it closes.
    connect(Graph, &Graph::SeriesPushed, sitePlan_, [this] {
      if (sitePlan_->isVisible()) sitePlan_->Recompute();
    });
    sitePlan_->SetBackgroundSink([this](const std::string& path) {
      // Tested at each call, because the plan window stays when the site window closes and there
      // may be no site to take the background.
      if (siteWindow_) siteWindow_->SetBackground(path);
    });
  }
  sitePlan_->Recompute();
  sitePlan_->show();
  sitePlan_->raise();
  sitePlan_->activateWindow();
}

// Returns the one site window, making it if needed. The type names are passed in the order of
// Combo1, so that a type's position means the same in both. From here on siteWindow_ is set, and
// the next sweep is the site's.
SiteWindow* MainWindow::EnsureSiteWindow() {
  if (siteWindow_) return siteWindow_;
  std::vector<std::string> types;
  for (int i = 0; i < Combo1->count(); ++i) types.push_back(Cp1252(Combo1->itemText(i)));
  siteWindow_ = new SiteWindow({prompts_, std::move(types), PatternFilePath()}, this);
  connect(siteWindow_, &SiteWindow::UpdateRequested, this, &MainWindow::DrawGraph);
  connect(siteWindow_, &SiteWindow::Closed, this, &MainWindow::SiteClosed);
  return siteWindow_;
}

void MainWindow::SiteClosed() {
  if (!siteWindow_) return;
  // This runs from a signal of that very window. Deleting it at once would destroy the sender
  // while its own code is still running, so the deletion waits for the event loop.
  siteWindow_->deleteLater();
  // Cleared before DrawGraph, since the sweep chooses between site and fields by this pointer. A
  // second Closed then ends at the test above and draws nothing.
  siteWindow_ = nullptr;
  siteAntennas_.reset();
  siteStudy_.reset();
  // Back to the single model of the fields.
  DrawGraph();
}

void MainWindow::CmdOpenSite() {
  const FileDialogRequest request{QStringLiteral("Open Site"), QString::fromLatin1(kSiteFileFilter),
                                  QString::fromLatin1(kSiteFileSuffix),
                                  siteWindow_ && !siteWindow_->path().empty()
                                      ? FromPathBytes(siteWindow_->path())
                                      : ExportFolder::Of(this).Folder()};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (chosen) OpenSitePath(*chosen);
}

void MainWindow::CmdSaveSite() {
  if (!siteWindow_) {
    // A site starts from the model of the fields.
    SiteEntry first;
    first.name = "Antenna 1";
    first.frequencyMHz = compliance_->preferences().frequencyMHz;
    first.horizontalErp = ParseLenientNumber(model_.horizontalErp);
    first.verticalErp = ParseLenientNumber(model_.verticalErp);
    first.antennaHeight = ParseLenientNumber(model_.antennaHeight);
    // The form counts types from 0 and the site from 1: the first type becomes 1, and -1, no
    // selection, becomes 0.
    first.antennaType = model_.antennaType + 1;
    first.elements = ParseLenientNumber(model_.numberOfElements);
    first.spacing = ParseLenientNumber(model_.elementSpacing);
    EnsureSiteWindow()->StartWith(first, ParseLenientNumber(model_.distance),
                                  model_.numberOfSamplePoints);
    siteWindow_->ShowInFront();
  }
  // Cancelling here keeps a site window that was just made, with its first antenna. The file joins
  // the recent ones only when Save reports success.
  const std::optional<QString> chosen = prompts_.SaveFileName(this, siteWindow_->SaveRequest());
  if (chosen && siteWindow_->Save(PathBytes(*chosen))) NoteRecent(*chosen, RecentKind::kSite);
}

}  // namespace tolvane
