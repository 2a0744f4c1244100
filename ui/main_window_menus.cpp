// Form1's menus wired to the parts that run them, and the commands the window runs itself.
#include <QAction>
#include <QComboBox>
#include <QMenu>

#include "common/messages.hpp"
#include "pictures/graph.hpp"
#include "pictures/report.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/evaluation_menu.hpp"
#include "ui/exports.hpp"
#include "ui/main_window.hpp"
#include "ui/model_form.hpp"
#include "ui/recent_files.hpp"
#include "ui/study_presenter.hpp"

namespace tolvane {

// CreateControls must have run, because the fields, the list and *Graph are used here. The order
// of the steps matters as well: the menus come first since the later parts are handed their items,
// form_ precedes files_, which is given *form_, and study_ comes last because form_, compliance_
// and evaluation_ are dereferenced for it.
void MainWindow::CreateMenus() {
  menus_ = BuildMainMenus(*this);
  form_ = new ModelForm({{Text1, Text3, Text4, Text5, Text6, Text7},
                         Combo1,
                         menus_.mNumberOfSamplePoints,
                         menus_.mYLinear,
                         menus_.mYLog,
                         menus_.mFixValue,
                         menus_.mOnePerMeter},
                        *this, prompts_);
  // As a child, form_ is deleted by the base class destructor, after the window's own members.
  // study_ is such a member and was given form_'s model, so it goes first.
  form_->setParent(this);
  files_ = new ModelFileCommands({*this, prompts_, *form_, [this] { return CurrentModel(); },
                                  CurveFilePath(), paths_.baseName});
  files_->setParent(this);

  compliance_ = new ComplianceMenu({this, prompts_, *Graph, menus_.mOptions,
                                    menus_.mSpecialFunctions, menus_.mDisplayMaximum, sweptCurve_});
  // The unit, the report and the base name are passed as callables, so each is worked out when
  // asked for and follows later changes.
  exports_ = new ExportMenu({this,
                             prompts_,
                             *Graph,
                             menus_.mFile,
                             menus_.mblanka,
                             menus_.mDisplayMaximum,
                             sweptCurve_.points,
                             [this] { return ShownUnit(); },
                             [this] { return ReportNow(); },
                             [this] { return files_->ExportBaseName(); },
                             {PatternFilePath(), SettingsFilePath(), CurveFilePath()},
                             FromPathBytes(paths_.workingDirectory)});
  // study_ is still null here. The lambda captures the window and reads study_ when called, so it
  // must not run before this method ends.
  exports_->SetConditions([this] { return compliance_->Conditions(study_->ShowsSite()); });
  evaluation_ = new EvaluationMenu(this, prompts_, menus_.mOptions);
  AddStudyItems(menus_, *this);
  CreateRecentMenu();

  study_ = std::make_unique<StudyPresenter>(StudyPresenter::Parts{
      *this, prompts_, *Graph, *compliance_, *evaluation_, form_->model(), patterns_, sweptCurve_,
      PatternFilePath(), [this] { return form_->TypeNames(); }});
}

void MainWindow::CmdLinear() {
  form_->SetLinear(true);
  Graph->SetGraphType(GraphType::Line);
  Graph->SetSecondYAxisSetting(1);
  // This redraws through the graph and not through DrawGraph, so no new sweep runs. After a Clear
  // the graph stays blank and only its settings change.
  if (Graph->lastAction() != GraphAction::Clear) Graph->Draw();
}

// Gives the three settings of CmdLinear their other values, so a setting added to one command
// belongs in both.
void MainWindow::CmdLogarithmic() {
  form_->SetLinear(false);
  Graph->SetGraphType(GraphType::LogLin);
  Graph->SetSecondYAxisSetting(0);
  if (Graph->lastAction() != GraphAction::Clear) Graph->Draw();
}

void MainWindow::CmdOnePerMeter() { form_->CmdOnePerMeter(); }
void MainWindow::CmdFixValue() { form_->CmdFixValue(); }

void MainWindow::CmdCopyToClipboard() {
  // The curve goes beside the picture, for pasting into a spreadsheet.
  Graph->Copy(sweptCurve_.points.empty() ? QString()
                                         : CurveTabText(sweptCurve_.points, ShownUnit()));
  prompts_.Message(this, QStringLiteral("Clipboard"),
                   QStringLiteral("Graph Copied to the Clipboard"), MessageIcon::None);
}

void MainWindow::CmdDisplayMaximum() {
  // A site's curve has the site's points, not those of the model in the fields.
  const int points = study_->ShowsSite() ? study_->Inputs().N : model().numberOfSamplePoints;
  prompts_.Message(
      this, QString::fromUtf8(kMaximumTitle),
      QString::fromUtf8(MaximumText(maximum_.maxPowerDensity, maximum_.maxDistance, points)),
      MessageIcon::None);
}

// form_ is null until CreateMenus has created it, so neither this nor CurrentModel may be called
// earlier.
const Model& MainWindow::model() const { return form_->model(); }
ModelValues MainWindow::CurrentModel() const { return form_->CurrentModel(); }

// Read from the preferences on each call and not cached, so the callable given to exports_ follows
// the current choice.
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
  // Runs last, on contents already filled in: moved up, its values could be overwritten by the
  // assignments above.
  study_->FillReport(c);
  return c;
}

}  // namespace tolvane
