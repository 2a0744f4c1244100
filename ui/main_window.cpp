#include "ui/main_window.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <new>
#include <utility>

#include "common/messages.hpp"
#include "common/text_lines.hpp"
#include "dialogs/secondary_windows.hpp"
#include "dialogs/window_support.hpp"
#include "files/curve_file.hpp"
#include "files/pattern_file.hpp"
#include "pictures/graph.hpp"
#include "pictures/help_messages.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "platform/single_instance.hpp"
#include "ui/app_icon.hpp"
#include "ui/evaluation_menu.hpp"
#include "ui/model_form.hpp"
#include "ui/recent_files.hpp"
#include "ui/site_window.hpp"
#include "ui/study_presenter.hpp"

namespace tolvane {
namespace {

// The key is the shortcut of one of the window's enabled commands.
bool IsCommandShortcut(const QWidget& window, const QKeyEvent& key) {
  // Typing stays with the field.
  if ((key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
    return false;
  }
  const QKeySequence pressed(key.keyCombination());
  for (const QAction* action : window.findChildren<QAction*>()) {
    if (action->isEnabled() && action->shortcuts().contains(pressed)) return true;
  }
  return false;
}

// Each point goes into the graph; the sweep itself writes the curve file's lines.
class WindowSweepSink : public SweepSink {
 public:
  explicit WindowSweepSink(Graph& graph) : graph_(graph) {}
  void Point(int i, const PointResult& point) override {
    graph_.SelectPoint(i + 1);
    graph_.SetValue(point.P);
    graph_.SetXPosition(point.xPosition);
  }

 private:
  Graph& graph_;
};

}  // namespace

MainWindow::MainWindow(ProgramPaths paths, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      paths_(std::move(paths)),
      prompts_(prompts),
      layout_(StoredMainWindowLayout()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  setWindowIcon(TolvaneIcon());
  setFont(ProgramFont(9));

  CreateControls();
  ShowFocusFrames(this);
  CreateMenus();
  ApplyPalettes(false);
  ConnectAll();

  // The stored outer rectangle; the program normally opens maximised.
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  const QSize outer(TwipsToPixels(8100, dpiX), TwipsToPixels(4095, dpiY));
  setGeometry(QRect(QPoint(TwipsToPixels(1020, dpiX), TwipsToPixels(1905, dpiY)), outer));
  KeepOuterSize(this, outer);
  setAcceptDrops(true);
  Graph->setAccessibleName(QStringLiteral("Graph"));
}

MainWindow::~MainWindow() = default;

SiteWindow* MainWindow::siteWindow() const { return study_->siteWindow(); }
FieldMapWindow* MainWindow::fieldMap() const { return study_->fieldMap(); }
bool MainWindow::OpenSitePath(const QString& path) { return study_->OpenSitePath(path); }
void MainWindow::CmdFieldMap() { study_->CmdFieldMap(); }
SitePlanWindow* MainWindow::sitePlan() const { return study_->sitePlan(); }
void MainWindow::CmdSitePlan() { study_->CmdSitePlan(); }

void MainWindow::MarkGraphStale() {
  CmdDraw->setEnabled(true);
  menus_.mDisplayData->setEnabled(false);
  menus_.mDisplayMaximum->setEnabled(false);
}

void MainWindow::LoadPatternForType() {
  MarkGraphStale();
  const std::string name = model().antennaType >= 0 ? Cp1252(Combo1->currentText()) : "";
  try {
    tolvane::LoadPatternForType(PatternFilePath(), name, patterns_);
  } catch (const std::bad_alloc&) {
    // A change of the list runs from the event loop: report it there, as a sweep would.
    ShowMessage(QString::fromUtf8(kGeneralErrorTitle),
                QString::fromUtf8(GeneralErrorText(Failure(FailureKind::OutOfMemory))), true);
  }
}

void MainWindow::EnterPressed(QLineEdit* field) {
  QWidget* next = nullptr;
  if (field == Text1) next = Text3;
  if (field == Text3) next = Text4;
  if (field == Text4) next = Text5;
  if (field == Text5) next = Text6;
  if (field == Text6) next = Text7;
  if (field == Text7) next = CmdDraw;
  // The button cannot take the focus while the graph is current: the focus stays.
  if (next && next->isEnabled() && next->isVisible()) next->setFocus(Qt::TabFocusReason);
}

const ProgramPaths& MainWindow::paths() const { return paths_; }

std::string MainWindow::CurveFilePath() const {
  return tolvane::CurveFilePath(paths_.workingDirectory, paths_.baseName);
}
std::string MainWindow::SettingsFilePath() const {
  return paths_.workingDirectory + paths_.baseName + ".ini";
}
std::string MainWindow::PatternFilePath() const {
  return paths_.workingDirectory + paths_.baseName + ".ANT";
}

void MainWindow::ConnectAll() {
  connect(CmdDraw, &QPushButton::clicked, this, &MainWindow::DrawGraph);
  connect(form_, &ModelForm::Edited, this, &MainWindow::MarkGraphStale);
  connect(form_, &ModelForm::TypeChosen, this, &MainWindow::LoadPatternForType);
  connect(form_, &ModelForm::LogarithmicRead, this, &MainWindow::CmdLogarithmic);
  connect(evaluation_, &EvaluationMenu::Changed, this, &MainWindow::MarkGraphStale);
  connect(files_, &ModelFileCommands::Opened, this, &MainWindow::DrawGraph);
  connect(files_, &ModelFileCommands::FileUsed, this,
          [this](const QString& path) { NoteRecent(path, RecentKind::kModel); });
  connect(study_.get(), &StudyPresenter::RedrawRequested, this, &MainWindow::DrawGraph);
  connect(study_.get(), &StudyPresenter::SiteFileUsed, this,
          [this](const QString& path) { NoteRecent(path, RecentKind::kSite); });
  for (QLineEdit* field : {Text1, Text3, Text4, Text5, Text6, Text7}) {
    connect(field, &QLineEdit::returnPressed, this, [this, field] { EnterPressed(field); });
  }

  connect(menus_.mOpen, &QAction::triggered, this, &MainWindow::CmdOpen);
  connect(menus_.mSaveAs, &QAction::triggered, this, &MainWindow::CmdSaveAs);
  connect(menus_.mOpenSite, &QAction::triggered, study_.get(), &StudyPresenter::CmdOpenSite);
  connect(menus_.mSaveSite, &QAction::triggered, study_.get(), &StudyPresenter::CmdSaveSite);
  connect(menus_.mImportAntennaPattern, &QAction::triggered, this,
          &MainWindow::CmdImportAntennaPattern);
  connect(menus_.mPrint, &QAction::triggered, this, [this] { OpenPrintDialog(*this, prompts_); });
  connect(menus_.mPrinterSetup, &QAction::triggered, this, [this] { prompts_.PrinterSetup(this); });
  connect(menus_.mCopyToClipboard, &QAction::triggered, this, &MainWindow::CmdCopyToClipboard);
  connect(menus_.mRedrawGraph, &QAction::triggered, this, &MainWindow::DrawGraph);
  connect(menus_.mExit, &QAction::triggered, this, &QWidget::close);

  connect(menus_.mYLinear, &QAction::triggered, this, &MainWindow::CmdLinear);
  connect(menus_.mYLog, &QAction::triggered, this, &MainWindow::CmdLogarithmic);
  connect(menus_.mNumberOfSamplePoints, &QMenu::aboutToShow, this,
          [this] { CmdDraw->setEnabled(true); });
  connect(menus_.mFixValue, &QAction::triggered, this, &MainWindow::CmdFixValue);
  connect(menus_.mOnePerMeter, &QAction::triggered, this, &MainWindow::CmdOnePerMeter);
  connect(menus_.mFieldMap, &QAction::triggered, this, &MainWindow::CmdFieldMap);
  connect(menus_.mSitePlan, &QAction::triggered, this, &MainWindow::CmdSitePlan);
  connect(menus_.mDisplayData, &QAction::triggered, this,
          [this] { OpenDataList(CurveFilePath(), prompts_, this, study_->SiteDataListUnit()); });
  connect(menus_.mDisplayMaximum, &QAction::triggered, this, &MainWindow::CmdDisplayMaximum);

  auto help = [this](QAction* action, auto message) {
    connect(action, &QAction::triggered, this, [this, message] {
      const HelpMessage m = message();
      prompts_.Message(this, m.title, m.text, m.icon);
    });
  };
  help(menus_.mCommandButtons, [] { return CommandButtonsMessage(); });
  help(menus_.mDataEntry, [] { return DataEntryMessage(); });
  help(menus_.mFileInformation, [this] {
    return FileInformationMessage(FromPathBytes(paths_.baseName),
                                  FromPathBytes(paths_.workingDirectory),
                                  FromPathBytes(paths_.systemFilesDirectory));
  });
  help(menus_.mAboutTolvane, [] { return AboutMessage(); });
  connect(menus_.mOrvexaHelp, &QAction::triggered, this, [this] { OpenCreditsPanel(this); });

  connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::FocusWindowChanged);
  connect(Graph, &Graph::SeriesPushed, this, &MainWindow::DescribeGraph);
}

void MainWindow::DescribeGraph() { Graph->setAccessibleDescription(study_->GraphDescription()); }

// ---- Load and unload ----

bool MainWindow::Load() {
  std::vector<std::string> names;
  try {
    names = LoadAntennaTypes(PatternFilePath());
  } catch (const std::exception& e) {
    // A file too large to hold, or memory running out, is the general error with its cause;
    // the program ends as for a missing file either way, writing nothing.
    const auto* failure = dynamic_cast<const Failure*>(&e);
    if (failure != nullptr && failure->kind() == FailureKind::OutOfMemory) {
      prompts_.Message(this, QString::fromUtf8(kGeneralErrorTitle),
                       FromPathBytes(GeneralErrorText(*failure)), MessageIcon::None);
      return false;
    }
    prompts_.Message(
        this, QString::fromUtf8(kFatalErrorTitle),
        FromPathBytes(FatalPatternText(paths_.baseName + ".ANT", paths_.workingDirectory)),
        MessageIcon::None);
    return false;
  }
  form_->SetTypes(names);
  loaded_ = true;
  LoadModelFile(SettingsFilePath());
  return true;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  // An open site's changes are asked about before anything of the close happens.
  if (!study_->SettleForClose()) {
    e->ignore();
    return;
  }
  if (loaded_) settingsNotSaved_ = !SaveModelFile(SettingsFilePath());
  e->accept();
}

void MainWindow::RestoreFromSecondStart() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

void MainWindow::ActivateFromSecondStart(const std::string& token) {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  // Before the activation that uses it up: a compositor raises only a window that shows the
  // token of the user's start.
  PassActivationToken(windowHandle(), token, QGuiApplication::platformName());
  raise();
  activateWindow();
}

void MainWindow::OpenFromSecondStart(const std::string& path) {
  RestoreFromSecondStart();
  const bool waiting = pendingOpen_.has_value();
  pendingOpen_ = path;  // a later request replaces one still waiting
  if (!waiting) OpenPendingModel();
}

void MainWindow::OpenPendingModel() {
  if (!pendingOpen_) return;
  // Not from inside a message box's or a dialog's own loop: that prompt waits for the user
  // and expects the window as it left it.
  if (QApplication::activeModalWidget() != nullptr) {
    QTimer::singleShot(kOpenRetryMs, this, &MainWindow::OpenPendingModel);
    return;
  }
  const std::string path = *std::exchange(pendingOpen_, std::nullopt);
  // As File > Open: the report and Open Recent then name the file.
  OpenModelPath(FromPathBytes(path));
}

// ---- Model files ----

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  // A file dragged over a field is one to open, not its name to type in.
  // The filter is in place while the controls are made, before the model's form.
  const std::optional<ModelField> field = form_ ? form_->FieldOf(watched) : std::nullopt;
  if (field && TakeFileDrag(e)) return true;
  if (e->type() == QEvent::ShortcutOverride &&
      IsCommandShortcut(*this, *static_cast<QKeyEvent*>(e))) {
    // A field claims some keys for its editing (on X11 Ctrl+E goes to the end of the line);
    // a command of the menus comes first. Left unaccepted, the key goes to the menu's shortcut.
    return true;
  }
  if (e->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    // A menu, a message box or another program taking the focus for a while is no move.
    const bool moved = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                       reason != Qt::MenuBarFocusReason;
    if (field && moved) {
      form_->LeaveField(*field);
    }
  } else if (e->type() == QEvent::KeyPress && watched == CmdDraw) {
    // Enter on the focused button presses it, as Space does.
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && CmdDraw->isEnabled()) {
      CmdDraw->click();
      return true;
    }
  } else if (e->type() == QEvent::Wheel && watched == Combo1 && !Combo1->hasFocus()) {
    return true;
  } else if (e->type() == QEvent::MouseButtonPress) {
    if (auto* label = qobject_cast<QLabel*>(watched); label && label->buddy()) {
      label->buddy()->setFocus(Qt::MouseFocusReason);
      return true;
    }
  } else if (e->type() == QEvent::Resize && watched == centralWidget()) {
    LayoutMainWindow();
  }
  return QMainWindow::eventFilter(watched, e);
}

// ---- Commands ----

// ---- The sweep ----

void MainWindow::ShowMessage(const QString& title, const QString& text, bool information) {
  const ArrowCursor arrow;
  prompts_.Message(this, title, text, information ? MessageIcon::Information : MessageIcon::None);
}

bool MainWindow::CheckAntennaHeight() {
  QString title;
  QString message;
  if (study_->HeightAcceptable(title, message)) return true;
  if (SiteWindow* site = study_->siteWindow(); site && site->isVisible()) {
    // The site's rows are at fault: said over the site window, which keeps the focus after.
    const ArrowCursor arrow;
    prompts_.Message(site, title, message, MessageIcon::Information);
    return false;
  }
  ShowMessage(title, message, true);
  Text5->setFocus(Qt::OtherFocusReason);
  return false;
}

void MainWindow::DrawGraph() {
  const WaitCursor hourglass;
  files_->ForgetFileName();
  maximum_.maxPowerDensity = 0;
  if (!CheckAntennaHeight()) return;

  Graph->Discard();
  // The kept points follow the graph's series, also when the sweep fails before its first.
  sweptCurve_.points.clear();
  Graph->SetSweepSetting(0);
  std::optional<CurveFileWriter> file;
  bool written = false;
  try {
    try {
      // A disabled button hands its focus on to Distance with the text selected, where the
      // next key would overwrite it; the graph takes the focus instead.
      if (CmdDraw->hasFocus()) Graph->setFocus(Qt::OtherFocusReason);
      CmdDraw->setEnabled(false);
      const SweepInputs in = study_->Inputs();
      CheckSeriesLength(in.N);
      Graph->SetNumberOfPoints(in.N + 1);
      file.emplace(CurveFilePath());
      WindowSweepSink sink(*Graph);
      // The points are kept for the compliance report, as far as the sweep comes.
      sweptCurve_.points.clear();
      sweptCurve_.points.reserve(static_cast<std::size_t>(in.N + 1));
      sweptCurve_.antennaHeight = in.H;
      CurveRecorder recorder(sweptCurve_.points, &sink);
      study_->Run(in, recorder, maximum_);
      written = true;
      file->Write(study_->Lines());
      Graph->Draw();
      file->Finish();
      file.reset();
      menus_.mDisplayData->setEnabled(true);
      menus_.mDisplayMaximum->setEnabled(true);
    } catch (const std::bad_alloc&) {
      throw Failure(FailureKind::OutOfMemory);
    }
  } catch (const Failure& failure) {
    // The file keeps the lines of the points computed before the failure.
    if (file) {
      try {
        if (!written) file->Write(study_->Lines());
        file->Finish();
      } catch (const Failure&) {
      }
      file.reset();
    }
    ShowMessage(QString::fromUtf8(kGeneralErrorTitle), QString::fromUtf8(GeneralErrorText(failure)),
                true);
    CmdDraw->setEnabled(true);
    CmdDraw->setFocus(Qt::OtherFocusReason);
  }
}

void MainWindow::SetSweepThreads(unsigned threads) { study_->SetThreads(threads); }

// ---- Window events ----

void MainWindow::FocusWindowChanged(QWindow* window) {
  previousFocusWindow_ = focusWindow_;
  previousFocusWindowName_ = focusWindowName_;
  focusWindow_ = window;
  focusWindowName_ = ProgramWindowName(window);
}

bool MainWindow::event(QEvent* e) {
  const bool result = QMainWindow::event(e);
  if (e->type() == QEvent::WindowActivate) Activated();
  return result;
}

void MainWindow::Activated() {
  // Where the activation comes from: the focus window before this one. The application
  // reports the new focus window after the activation, or, when activated directly, before.
  const QString from = (focusWindow_ && focusWindow_ == windowHandle()) ? previousFocusWindowName_
                                                                        : focusWindowName_;
  const bool first = !activatedOnce_;
  activatedOnce_ = true;
  // Redraw on the first showing and on a return from one of the program's own windows; not
  // after a message box or a dialog closes, nor when the user comes back from another
  // program (a refused height would otherwise ask again and again).
  if (!first && !IsSecondaryWindowName(from)) return;
  if (Graph->lastAction() == GraphAction::Draw) return;
  DrawGraph();
}

// ---- Printing ----

QWidget* MainWindow::PrintWindow() { return this; }
QWidget* MainWindow::ClientArea() { return centralWidget(); }

void MainWindow::SetPrintColours(bool printing) {
  CmdDraw->setVisible(!printing);
  ApplyPalettes(printing);
  Graph->SetPrintDisplaySetting(printing ? 1 : 0);
}

void MainWindow::PrintGraph(QPrinter& printer) { Graph->Print(printer); }

}  // namespace tolvane
