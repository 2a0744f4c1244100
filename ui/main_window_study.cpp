// The main window's sweep at other heights, and the antennas the field map draws.
#include <QAction>
#include <QMenu>
#include <algorithm>

#include "calc/heights.hpp"
#include "calc/site.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "files/curve_file.hpp"
#include "platform/prompts.hpp"
#include "ui/evaluation_menu.hpp"
#include "ui/field_map_window.hpp"
#include "ui/graph.hpp"
#include "ui/main_window.hpp"

namespace tolvane {

void MainWindow::CreateStudyMenus() {
  evaluation_ = new EvaluationMenu(this, prompts_, mOptions);
  connect(evaluation_, &EvaluationMenu::Changed, this, &MainWindow::MarkGraphStale);

  mFieldMap = mSpecialFunctions->addAction(QStringLiteral("Field &Map"));
  mFieldMap->setObjectName(QStringLiteral("mFieldMap"));
  mFieldMap->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  connect(mFieldMap, &QAction::triggered, this, &MainWindow::CmdFieldMap);
}

std::vector<double> MainWindow::EvaluationHeights() const {
  return evaluation_->preferences().Heights();
}

bool MainWindow::StudyHeightAcceptable(QString& message) {
  // Nothing of the last sweep's lines is written by this one until it has run.
  studySweep_ = false;
  studyText_.clear();
  studyPiece_ = {};
  if (evaluation_->preferences().IsStandard()) {
    message = QString::fromUtf8(kHeightErrorText);
    return model_.HeightAcceptable();
  }
  const std::vector<double> heights = EvaluationHeights();
  message =
      QString::fromStdString(HeightErrorTextFor(*std::max_element(heights.begin(), heights.end())));
  return HeightAcceptableForAll(ParseLenientNumber(model_.antennaHeight), heights);
}

void MainWindow::RunStudySweep(const SweepInputs& inputs, SweepSink& sink) {
  const std::vector<double> heights = EvaluationHeights();
  studyText_.clear();
  studyPiece_ = {};
  studySweep_ = heights.size() != 1;
  if (!studySweep_) {
    // One height: the window's own sweep, point by point.
    SweepInputs in = inputs;
    in.evaluationHeight = heights.front();
    sweep_->Run(in, patterns_, CurveLineFormat(), &sink, maximum_);
    return;
  }
  // The average is taken over whole curves, so it reaches the sink only once complete.
  const SiteAntenna antenna{{}, compliance_->preferences().frequencyMHz, inputs, patterns_};
  const SiteCurve curve = SweepSite(std::span(&antenna, 1), heights);
  if (curve.maximum.maxDistance) maximum_ = curve.maximum;
  studyText_.reserve(curve.x.size() * 48);
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    AppendCurveLine(studyText_, curve.x[i], curve.total[i]);
  }
  studyPiece_ = studyText_;
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    PointResult point;
    point.x = curve.x[i];
    point.P = curve.total[i];
    point.xPosition = (static_cast<double>(i) / inputs.N) * inputs.D;
    sink.Point(static_cast<int>(i), point);
  }
}

std::span<const std::string_view> MainWindow::StudyLines() const {
  if (studySweep_) return {&studyPiece_, studyPiece_.empty() ? 0u : 1u};
  if (sweep_) return sweep_->lines();
  return {};
}

FieldMapSource MainWindow::FieldMapAntennas() const {
  FieldMapSource source;
  source.limits = compliance_->preferences().Limits();
  try {
    SiteAntenna antenna{
        {}, compliance_->preferences().frequencyMHz, model_.ReadSweepInputs(), patterns_};
    source.antennas.push_back(std::move(antenna));
  } catch (const Failure& failure) {
    source.problem = QString::fromUtf8(GeneralErrorText(failure));
  }
  return source;
}

void MainWindow::CmdFieldMap() {
  if (!fieldMap_) {
    fieldMap_ = new FieldMapWindow(
        prompts_, [this] { return FieldMapAntennas(); }, this);
    connect(Graph, &Graph::SeriesPushed, fieldMap_, [this] {
      if (fieldMap_->isVisible()) fieldMap_->Recompute();
    });
  }
  fieldMap_->Recompute();
  fieldMap_->show();
  fieldMap_->raise();
  fieldMap_->activateWindow();
}

}  // namespace tolvane
