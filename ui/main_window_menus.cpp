// Form1's menu bar and the commands its items run.
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QMenu>
#include <limits>
#include <new>

#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "files/model_file.hpp"
#include "files/save_as_file.hpp"
#include "platform/prompts.hpp"
#include "ui/evaluation_menu.hpp"
#include "ui/exports.hpp"
#include "ui/graph.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_text.hpp"
#include "ui/recent_files.hpp"
#include "ui/study_presenter.hpp"

namespace tolvane {

void MainWindow::CreateMenus() {
  menus_ = BuildMainMenus(*this);
  ApplyTicks();

  compliance_ = new ComplianceMenu({this, prompts_, *Graph, menus_.mOptions,
                                    menus_.mSpecialFunctions, menus_.mDisplayMaximum, sweptCurve_});

  exports_ = new ExportMenu({this,
                             prompts_,
                             *Graph,
                             menus_.mFile,
                             menus_.mblanka,
                             menus_.mDisplayMaximum,
                             sweptCurve_.points,
                             [this] { return ShownUnit(); },
                             [this] { return ReportNow(); },
                             [this] {
                               return modelFile_.isEmpty()
                                          ? FromPathBytes(paths_.baseName)
                                          : QFileInfo(modelFile_).completeBaseName();
                             },
                             {PatternFilePath(), SettingsFilePath(), CurveFilePath()},
                             FromPathBytes(paths_.workingDirectory)});
  exports_->SetConditions([this] { return compliance_->Conditions(study_->ShowsSite()); });
  evaluation_ = new EvaluationMenu(this, prompts_, menus_.mOptions);
  connect(evaluation_, &EvaluationMenu::Changed, this, &MainWindow::MarkGraphStale);
  AddStudyItems(menus_, *this);
  CreateRecentMenu();
  study_ = std::make_unique<StudyPresenter>(
      StudyPresenter::Parts{*this, prompts_, *Graph, *compliance_, *evaluation_, model_, patterns_,
                            sweptCurve_, PatternFilePath(), [this] {
                              std::vector<std::string> types;
                              for (int i = 0; i < Combo1->count(); ++i)
                                types.push_back(Cp1252(Combo1->itemText(i)));
                              return types;
                            }});
  connect(study_.get(), &StudyPresenter::RedrawRequested, this, &MainWindow::DrawGraph);
  connect(study_.get(), &StudyPresenter::SiteFileUsed, this,
          [this](const QString& path) { NoteRecent(path, RecentKind::kSite); });
  connect(menus_.mFieldMap, &QAction::triggered, this, &MainWindow::CmdFieldMap);
  connect(menus_.mOpenSite, &QAction::triggered, study_.get(), &StudyPresenter::CmdOpenSite);
  connect(menus_.mSaveSite, &QAction::triggered, study_.get(), &StudyPresenter::CmdSaveSite);
  connect(menus_.mImportAntennaPattern, &QAction::triggered, this,
          &MainWindow::CmdImportAntennaPattern);
}

void MainWindow::ApplyTicks() {
  menus_.mYLinear->setChecked(model_.yAxisLinear);
  menus_.mYLog->setChecked(!model_.yAxisLinear);
  menus_.mOnePerMeter->setChecked(model_.onePerMeter);
  menus_.mFixValue->setChecked(!model_.onePerMeter);
}

void MainWindow::CmdLinear() {
  model_.yAxisLinear = true;
  ApplyTicks();
  Graph->SetGraphType(GraphType::Line);
  Graph->SetSecondYAxisSetting(1);
  if (Graph->lastAction() != GraphAction::Clear) Graph->Draw();
}

void MainWindow::CmdLogarithmic() {
  model_.yAxisLinear = false;
  ApplyTicks();
  Graph->SetGraphType(GraphType::LogLin);
  Graph->SetSecondYAxisSetting(0);
  if (Graph->lastAction() != GraphAction::Clear) Graph->Draw();
}

void MainWindow::CmdOnePerMeter() {
  model_.ChooseOnePerMeter();
  ApplyTicks();
  ShowSamplePointsCaption();
}

void MainWindow::CmdFixValue() {
  static const QString kPrompt = QStringLiteral(
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.");
  QString proposed = QStringLiteral("500");
  for (;;) {
    const QString answer = prompts_.InputBox(
        this, QStringLiteral("X-axis Setup [Number of Points]"), kPrompt, proposed);
    if (answer.isEmpty()) break;
    const double v = ParseLenientNumber(Cp1252(answer));
    if (v < 1) {
      prompts_.Message(this, QStringLiteral("Number Out of Range."),
                       QStringLiteral("Please enter a positive value."), MessageIcon::None);
      continue;
    }
    // The count is a 16-bit number: a larger answer is refused, and the largest count is
    // offered in its place.
    const std::optional<std::int16_t> n = RoundToSamplePoints(v);
    if (!n) {
      constexpr int kMost = std::numeric_limits<std::int16_t>::max();
      prompts_.Message(this, QStringLiteral("Number Out of Range."),
                       QStringLiteral("The largest number of sample points is %1.").arg(kMost),
                       MessageIcon::None);
      proposed = QString::number(kMost);
      continue;
    }
    model_.FixSamplePoints(*n);
    ShowSamplePointsCaption();
    break;
  }
  // Qt toggled the clicked item; the ticks follow the model, also after a cancel.
  ApplyTicks();
}

void MainWindow::CmdCopyToClipboard() {
  // The curve goes beside the picture, for pasting into a spreadsheet.
  Graph->Copy(sweptCurve_.points.empty() ? QString()
                                         : CurveTabText(sweptCurve_.points, ShownUnit()));
  prompts_.Message(this, QStringLiteral("Clipboard"),
                   QStringLiteral("Graph Copied to the Clipboard"), MessageIcon::None);
}

void MainWindow::CmdDisplayMaximum() {
  prompts_.Message(this, QString::fromUtf8(kMaximumTitle),
                   QString::fromUtf8(MaximumText(maximum_.maxPowerDensity, maximum_.maxDistance,
                                                 model_.numberOfSamplePoints)),
                   MessageIcon::None);
}

void MainWindow::CmdOpen() {
  FileDialogRequest request{QStringLiteral("File Open"), QString::fromLatin1(kModelFileFilter),
                            QString::fromLatin1(kModelFileSuffix), rememberedFileName_};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (!chosen) return;
  rememberedFileName_ = *chosen;
  const bool whole = LoadModelFile(PathBytes(*chosen));
  // A model read only in part is not the file's.
  modelFile_ = whole ? *chosen : QString();
  modelFileText_ = ModelFileText(CurrentModel());
  if (whole) NoteRecent(*chosen, RecentKind::kModel);
  DrawGraph();
}

void MainWindow::CmdSaveAs() {
  FileDialogRequest request{QStringLiteral("File Save As"), QString::fromLatin1(kModelFileFilter),
                            QString::fromLatin1(kModelFileSuffix), rememberedFileName_};
  const std::optional<QString> chosen = prompts_.SaveFileName(this, request);
  const QString title = QString::fromUtf8(kProgramTitle);
  if (!chosen) {
    prompts_.Message(this, title, FromPathBytes(SaveAsErrorText(CancelledSaveAsError())),
                     MessageIcon::None);
    return;
  }
  rememberedFileName_ = *chosen;
  const std::string path = PathBytes(*chosen);
  SaveAsResult result;
  try {
    result = WriteSaveAsFile(path, CurrentModel(), CurveFilePath(), paths_.baseName);
  } catch (const std::bad_alloc&) {
    result.error = SaveAsError{{}, Failure(FailureKind::OutOfMemory)};
  }
  if (result.modelFailure) {
    prompts_.Message(this, title, FromPathBytes(DiskErrorText(path, *result.modelFailure)),
                     MessageIcon::None);
  }
  if (result.error) {
    prompts_.Message(this, title, FromPathBytes(SaveAsErrorText(*result.error)), MessageIcon::None);
  }
  if (!result.modelFailure && !result.error) {
    modelFile_ = *chosen;
    modelFileText_ = ModelFileText(CurrentModel());
    NoteRecent(*chosen, RecentKind::kModel);
  }
}

QString MainWindow::ModelName() const {
  if (modelFile_.isEmpty()) return QString();
  QString name = QFileInfo(modelFile_).fileName();
  if (ModelFileText(CurrentModel()) != modelFileText_) name += QStringLiteral(" (changed since)");
  return name;
}

CurveUnit MainWindow::ShownUnit() const {
  const ExposurePreferences& limits = compliance_->preferences();
  return {limits.EffectiveUnit(), limits.Limits().generalPublic};
}

ReportContents MainWindow::ReportNow() const {
  ReportContents c;
  c.made = QDateTime::currentDateTime();
  c.modelName = ModelName();
  c.model = CurrentModel();
  c.pattern = patterns_;
  c.maximum = maximum_;
  c.plot = Graph->plot();
  study_->FillReport(c);
  return c;
}

}  // namespace tolvane
