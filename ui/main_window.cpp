#include "ui/main_window.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <limits>
#include <new>

#include "calc/curve_file.hpp"
#include "calc/model_rules.hpp"
#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "dialogs/secondary_windows.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"
#include "files/save_as_file.hpp"
#include "platform/look.hpp"
#include "platform/prompts.hpp"
#include "ui/app_icon.hpp"
#include "ui/graph.hpp"
#include "ui/help_messages.hpp"

namespace tolvane {
namespace {

constexpr const char* kFrameCaption = "Orvexa  Office of Engineering and Technology";

// Field texts are Windows-1252 in the core and in files.
std::string Cp1252(const QString& text) { return Utf8ToCp1252(text.toStdString()); }
QString FromCp1252(std::string_view bytes) { return QString::fromStdString(Cp1252ToUtf8(bytes)); }

// Paths and the messages that carry them are in the file system's encoding.
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }
QString FromPathBytes(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// The curve file, emptied when opened. The lines are collected in memory and written in
// one go; after a failure the lines computed before it are written all the same.
class CurveFile {
 public:
  explicit CurveFile(const std::string& path) : path_(path) {
    // Non-blocking, so that a pipe in place of the file cannot hang the sweep.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0) Throw(errno);
    struct stat st;
    if (::fstat(fd_, &st) != 0) Throw(errno);
    if (!S_ISREG(st.st_mode)) {
      Close();
      throw Failure(FailureKind::BadFileName, path_);
    }
    if (::ftruncate(fd_, 0) != 0) Throw(errno);
  }
  ~CurveFile() { Close(); }
  CurveFile(const CurveFile&) = delete;
  CurveFile& operator=(const CurveFile&) = delete;

  void Write(std::string_view bytes) {
    if (!WriteAll(fd_, bytes)) Throw(errno);
  }
  void Finish() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) Throw(errno);
  }

 private:
  [[noreturn]] void Throw(int err) {
    Close();
    throw Failure(FailureFromErrno(err), path_);
  }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  std::string path_;
  int fd_ = -1;
};

// Each point goes to the curve file's buffer and into the graph.
class WindowSweepSink : public SweepSink {
 public:
  WindowSweepSink(std::string& lines, Graph& graph) : lines_(lines), graph_(graph) {}
  void Point(int i, const PointResult& point) override {
    AppendCurveLine(lines_, point.x, point.P);
    graph_.SelectPoint(i + 1);
    graph_.SetValue(point.P);
    graph_.SetXPosition(point.xPosition);
  }

 private:
  std::string& lines_;
  Graph& graph_;
};

// The name of the program's window behind a focus window (its widget's objectName).
QString WindowName(QWindow* window) {
  if (!window) return {};
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->windowHandle() == window) return w->objectName();
  }
  return window->objectName();
}

// Bold Arial here runs a little wider than the captions' designed widths: a caption that
// does not fit grows away from its aligned edge, never over its own field.
void FitLabel(QLabel* label, bool rightAligned) {
  QString caption = label->text();
  caption.remove(QLatin1Char('&'));
  const int need = label->fontMetrics().horizontalAdvance(caption) + 2;
  QRect g = label->geometry();
  if (need <= g.width()) return;
  if (rightAligned) {
    g.setLeft(std::max(2, g.right() - need + 1));
  } else {
    g.setWidth(need);
    const int limit = label->buddy() ? label->buddy()->x() - 3 : g.right();
    if (g.right() > limit) g.moveRight(limit);
  }
  label->setGeometry(g);
}

}  // namespace

// The model reader applies each value by setting the widgets, so that every change has the
// effects of a user's edit.
class MainWindow::WindowModelSink : public ModelSink {
 public:
  explicit WindowModelSink(MainWindow& w) : w_(w) {}
  void SetDistance(const std::string& text) override { w_.Text1->setText(FromCp1252(text)); }
  void SetHorizontalErp(const std::string& text) override { w_.Text3->setText(FromCp1252(text)); }
  void SetVerticalErp(const std::string& text) override { w_.Text4->setText(FromCp1252(text)); }
  void SetAntennaHeight(const std::string& text) override { w_.Text5->setText(FromCp1252(text)); }
  void SelectAntennaType(int position) override {
    if (position < -1 || position >= w_.Combo1->count()) throw Failure(FailureKind::ValueRefused);
    w_.Combo1->setCurrentIndex(position);
  }
  void SetNumberOfElements(const std::string& text) override {
    w_.Text6->setText(FromCp1252(text));
  }
  void SetElementSpacing(const std::string& text) override { w_.Text7->setText(FromCp1252(text)); }
  void RunLogarithmic() override { w_.CmdLogarithmic(); }
  void RunOnePerMeter() override { w_.CmdOnePerMeter(); }
  void SetNumberOfSamplePoints(std::int16_t n) override { w_.SetNumberOfSamplePoints(n); }

 private:
  MainWindow& w_;
};

MainWindow::MainWindow(ProgramPaths paths, Prompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      paths_(std::move(paths)),
      prompts_(prompts),
      sink_(std::make_unique<WindowModelSink>(*this)),
      layout_(StoredMainWindowLayout()) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf8(kProgramTitle));
  setWindowIcon(TolvaneIcon());
  setFont(DesignFont(9));

  CreateControls();
  CreateMenus();
  ApplyPalettes(false);
  ConnectAll();

  // The stored outer rectangle; the program normally opens maximised.
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  setGeometry(TwipsToPixels(1020, dpiX), TwipsToPixels(1905, dpiY), TwipsToPixels(8100, dpiX),
              TwipsToPixels(4095, dpiY));
}

MainWindow::~MainWindow() = default;

const ProgramPaths& MainWindow::paths() const { return paths_; }

std::string MainWindow::CurveFilePath() const {
  return paths_.workingDirectory + paths_.baseName + ".OUT";
}
std::string MainWindow::SettingsFilePath() const {
  return paths_.workingDirectory + paths_.baseName + ".ini";
}
std::string MainWindow::PatternFilePath() const {
  return paths_.workingDirectory + paths_.baseName + ".ANT";
}

void MainWindow::CreateControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);
  client->installEventFilter(this);

  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  auto place = [&](QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(TwipsToPixels(left, dpiX), TwipsToPixels(top, dpiY), TwipsToPixels(width, dpiX),
                   TwipsToPixels(height, dpiY));
  };

  CmdDraw = new QPushButton(tr("Update &Graph"), client);
  CmdDraw->setObjectName(QStringLiteral("CmdDraw"));
  CmdDraw->setAutoDefault(false);
  CmdDraw->installEventFilter(this);
  place(CmdDraw, 6450, 75, kButtonWidth, kButtonHeight);
  // Kept above the frame: in narrow windows the button overlaps the frame but stays usable.

  Graph = new tolvane::Graph(client);
  place(Graph, 0, 0, 6315, 2130);

  Frame1 = new QGroupBox(QString::fromUtf8(kFrameCaption), client);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  place(Frame1, 0, 2250, kFrameWidth, kFrameHeight);

  struct Row {
    QLabel** label;
    const char* labelName;
    const char* caption;
    double left, top, width;
    bool right;
    QWidget* field;
    double fieldLeft, fieldTop, fieldWidth;
  };
  auto edit = [&](QLineEdit** target, const char* name) {
    *target = new QLineEdit(Frame1);
    (*target)->setObjectName(QString::fromLatin1(name));
    (*target)->installEventFilter(this);
    return *target;
  };
  edit(&Text1, "Text1");
  edit(&Text3, "Text3");
  edit(&Text4, "Text4");
  edit(&Text5, "Text5");
  Combo1 = new QComboBox(Frame1);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(false);
  edit(&Text6, "Text6");
  edit(&Text7, "Text7");

  const Row rows[] = {
      {&Label1, "Label1", "&Distance (m):", 120, 360, 1125, false, Text1, 1425, 300, 975},
      {&Label3, "Label3", "Ho&rizontal ERP (W):", 330, 720, 1635, true, Text3, 2175, 675, 1695},
      {&Label4, "Label4", "&Vertical ERP (W):", 525, 1050, 1440, true, Text4, 2175, 1050, 1695},
      {&Label5, "Label5", "&Antenna Height (m):", 300, 1425, 1665, true, Text5, 2175, 1425, 1695},
      {&Label2, "Label2", "Antenna &Type:", 2640, 360, 1200, false, Combo1, 3975, 300, 3720},
      {&Label6, "Label6", "Number of &Elements:", 4320, 900, 1770, true, Text6, 6225, 825, 1455},
      {&Label7, "Label7", "Element &Spacing:", 4605, 1425, 1470, true, Text7, 6225, 1350, 1455},
  };
  for (const Row& r : rows) {
    auto* label = new QLabel(QString::fromUtf8(r.caption), Frame1);
    label->setObjectName(QString::fromLatin1(r.labelName));
    label->setAlignment((r.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    label->setBuddy(r.field);
    label->installEventFilter(this);
    place(label, r.left, r.top, r.width, 225);
    place(r.field, r.fieldLeft, r.fieldTop, r.fieldWidth, 330);
    FitLabel(label, r.right);
    *r.label = label;
  }

  CmdDraw->raise();

  setTabOrder(Text1, Text3);
  setTabOrder(Text3, Text4);
  setTabOrder(Text4, Text5);
  setTabOrder(Text5, Combo1);
  setTabOrder(Combo1, Text6);
  setTabOrder(Text6, Text7);
  setTabOrder(Text7, CmdDraw);
  Text1->setFocus(Qt::OtherFocusReason);
}

void MainWindow::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setFont(QApplication::font());
  auto menu = [](QMenu* m, const char* name) {
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  auto item = [](QMenu* m, const char* caption, const char* name, QKeySequence key = {}) {
    QAction* a = m->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty()) a->setShortcut(key);
    return a;
  };
  auto separator = [](QMenu* m, const char* name) {
    QAction* a = m->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };

  mFile = menu(bar->addMenu(tr("&File")), "mFile");
  mOpen = item(mFile, "&Open...", "mOpen", QKeySequence(Qt::CTRL | Qt::Key_O));
  mSaveAs = item(mFile, "Save &As...", "mSaveAs");
  mPrint = item(mFile, "&Print...", "mPrint", QKeySequence(Qt::CTRL | Qt::Key_P));
  mPrinterSetup = item(mFile, "Printer &Setup...", "mPrinterSetup");
  mCopyToClipboard = item(mFile, "&Copy to Clipboard", "mCopyToClipboard");
  mblanka = separator(mFile, "mblanka");
  mRedrawGraph = item(mFile, "Redraw &Graph", "mRedrawGraph");
  mBlankf = separator(mFile, "mBlankf");
  mExit = item(mFile, "E&xit", "mExit");

  mOptions = menu(bar->addMenu(tr("&Options")), "mOptions");
  mYAxisSetup = menu(mOptions->addMenu(tr("&Y-axis setup")), "mYAxisSetup");
  mYLinear = item(mYAxisSetup, "Linear", "mYLinear");
  mYLog = item(mYAxisSetup, "Logarithmic", "mYLog");
  mXAxisSetup = menu(mOptions->addMenu(tr("&X-axis setup")), "mXAxisSetup");
  mNumberOfSamplePoints =
      menu(mXAxisSetup->addMenu(QString::fromLatin1(kInitialSamplePointsCaption)),
           "mNumberOfSamplePoints");
  mFixValue = item(mNumberOfSamplePoints, "&Fix Value...", "mFixValue");
  mOnePerMeter = item(mNumberOfSamplePoints, "&One per meter", "mOnePerMeter");
  mSpecialFunctions = menu(mOptions->addMenu(tr("&Special Functions")), "mSpecialFunctions");
  mDisplayData = item(mSpecialFunctions, "&Display Data...", "mDisplayData",
                      QKeySequence(Qt::CTRL | Qt::Key_D));
  mDisplayMaximum = item(mSpecialFunctions, "&Display Maximum...", "mDisplayMaximum",
                         QKeySequence(Qt::CTRL | Qt::Key_M));

  mHelp = menu(bar->addMenu(tr("&Help")), "mHelp");
  mTolvaneInstructions = menu(mHelp->addMenu(tr("&Tolvane Instructions")), "mTolvaneInstructions");
  mCommandButtons = item(mTolvaneInstructions, "&Command Buttons...", "mCommandButtons");
  mDataEntry = item(mTolvaneInstructions, "&Data Entry...", "mDataEntry");
  mblank3 = separator(mHelp, "mblank3");
  mOrvexaHelp = item(mHelp, "&Orvexa...", "mOrvexaHelp");
  mblank2 = separator(mHelp, "mblank2");
  mFileInformation = item(mHelp, "File &Information...", "mFileInformation");
  mblank1 = separator(mHelp, "mblank1");
  mAboutTolvane = item(mHelp, "&About Tolvane...", "mAboutTolvane");

  for (QAction* a : {mYLinear, mYLog, mFixValue, mOnePerMeter}) a->setCheckable(true);
  ApplyTicks();
  mDisplayData->setEnabled(false);
  mDisplayMaximum->setEnabled(false);
}

void MainWindow::ApplyPalettes(bool printing) {
  const QColor back = printing ? QColor(Qt::white) : kDarkBlue;
  const QColor frame = printing ? QColor(Qt::white) : kLightGrey;

  QWidget* client = centralWidget();
  QPalette cp = client->palette();
  cp.setColor(QPalette::Window, back);
  client->setPalette(cp);
  client->setAutoFillBackground(true);

  QPalette fp = Frame1->palette();
  fp.setColor(QPalette::Window, frame);
  fp.setColor(QPalette::WindowText, Qt::black);
  fp.setColor(QPalette::Base, kLightGrey);
  fp.setColor(QPalette::Button, kLightGrey);
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    fp.setColor(group, QPalette::Text, Qt::black);
    fp.setColor(group, QPalette::ButtonText, Qt::black);
  }
  Frame1->setPalette(fp);
  Frame1->setAutoFillBackground(true);
  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7}) {
    QPalette lp = label->palette();
    lp.setColor(QPalette::Window, frame);
    lp.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(lp);
    label->setAutoFillBackground(true);
  }

  // Disabled text keeps the style's grey: a disabled Update Graph is how a current graph shows.
  QPalette bp = CmdDraw->palette();
  bp.setColor(QPalette::Button, kLightGrey);
  bp.setColor(QPalette::Active, QPalette::ButtonText, Qt::black);
  bp.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::black);
  CmdDraw->setPalette(bp);
}

void MainWindow::ConnectAll() {
  connect(CmdDraw, &QPushButton::clicked, this, &MainWindow::DrawGraph);
  connect(Combo1, &QComboBox::currentIndexChanged, this, &MainWindow::LoadPatternForType);

  connect(Text1, &QLineEdit::textChanged, this, &MainWindow::DistanceEdited);
  for (QLineEdit* field : {Text3, Text4, Text5, Text6, Text7}) {
    connect(field, &QLineEdit::textChanged, this, &MainWindow::MarkGraphStale);
  }
  for (QLineEdit* field : {Text1, Text3, Text4, Text5, Text6, Text7}) {
    connect(field, &QLineEdit::returnPressed, this, [this, field] { EnterPressed(field); });
  }

  connect(mOpen, &QAction::triggered, this, &MainWindow::CmdOpen);
  connect(mSaveAs, &QAction::triggered, this, &MainWindow::CmdSaveAs);
  connect(mPrint, &QAction::triggered, this, [this] { OpenPrintDialog(*this, prompts_); });
  connect(mPrinterSetup, &QAction::triggered, this, [this] { prompts_.PrinterSetup(this); });
  connect(mCopyToClipboard, &QAction::triggered, this, &MainWindow::CmdCopyToClipboard);
  connect(mRedrawGraph, &QAction::triggered, this, &MainWindow::DrawGraph);
  connect(mExit, &QAction::triggered, this, &QWidget::close);

  connect(mYLinear, &QAction::triggered, this, &MainWindow::CmdLinear);
  connect(mYLog, &QAction::triggered, this, &MainWindow::CmdLogarithmic);
  connect(mNumberOfSamplePoints, &QMenu::aboutToShow, this, [this] { CmdDraw->setEnabled(true); });
  connect(mFixValue, &QAction::triggered, this, &MainWindow::CmdFixValue);
  connect(mOnePerMeter, &QAction::triggered, this, &MainWindow::CmdOnePerMeter);
  connect(mDisplayData, &QAction::triggered, this,
          [this] { OpenDataList(CurveFilePath(), prompts_, this); });
  connect(mDisplayMaximum, &QAction::triggered, this, &MainWindow::CmdDisplayMaximum);

  auto help = [this](QAction* action, auto message) {
    connect(action, &QAction::triggered, this, [this, message] {
      const HelpMessage m = message();
      prompts_.Message(this, m.title, m.text, m.icon);
    });
  };
  help(mCommandButtons, [] { return CommandButtonsMessage(); });
  help(mDataEntry, [] { return DataEntryMessage(); });
  help(mFileInformation, [this] {
    return FileInformationMessage(FromPathBytes(paths_.baseName),
                                  FromPathBytes(paths_.workingDirectory),
                                  FromPathBytes(paths_.systemFilesDirectory));
  });
  help(mAboutTolvane, [] { return AboutMessage(); });
  connect(mOrvexaHelp, &QAction::triggered, this, [this] { OpenCreditsPanel(this); });

  connect(qApp, &QGuiApplication::focusWindowChanged, this, &MainWindow::FocusWindowChanged);
}

// ---- Load and unload ----

bool MainWindow::Load() {
  std::vector<std::string> names;
  try {
    names = LoadAntennaTypes(PatternFilePath());
  } catch (const std::exception&) {
    prompts_.Message(
        this, QString::fromUtf8(kFatalErrorTitle),
        FromPathBytes(FatalPatternText(paths_.baseName + ".ANT", paths_.workingDirectory)),
        MessageIcon::None);
    return false;
  }
  {
    // Filling the list selects nothing.
    const QSignalBlocker block(Combo1);
    for (const std::string& name : names) Combo1->addItem(FromCp1252(name));
    Combo1->setCurrentIndex(-1);
  }
  loaded_ = true;
  LoadModelFile(SettingsFilePath());
  return true;
}

void MainWindow::closeEvent(QCloseEvent* e) {
  if (loaded_) SaveModelFile(SettingsFilePath());
  e->accept();
}

void MainWindow::RestoreFromSecondStart() {
  if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
  show();
  raise();
  activateWindow();
}

// ---- Model files ----

ModelValues MainWindow::CurrentModel() const {
  ModelValues m;
  m.distance = Cp1252(Text1->text());
  m.horizontalErp = Cp1252(Text3->text());
  m.verticalErp = Cp1252(Text4->text());
  m.antennaHeight = Cp1252(Text5->text());
  m.antennaType = Combo1->currentIndex();
  m.antennaName = m.antennaType >= 0 ? Cp1252(Combo1->currentText()) : std::string();
  m.numberOfElements = Cp1252(Text6->text());
  m.elementSpacing = Cp1252(Text7->text());
  m.yAxisLinear = yAxisLinear_;
  m.onePerMeter = onePerMeter_;
  m.numberOfSamplePoints = numberOfSamplePoints_;
  return m;
}

void MainWindow::LoadModelFile(const std::string& path) {
  std::optional<LoadError> error;
  try {
    error = ReadModelFile(path, *sink_);
  } catch (const std::bad_alloc&) {
    error = LoadError{" PreOpen " + path, Failure(FailureKind::OutOfMemory)};
  }
  if (error) {
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     FromPathBytes(LoadingErrorText(*error)), MessageIcon::None);
  }
}

void MainWindow::SaveModelFile(const std::string& path) {
  try {
    WriteModelFile(path, CurrentModel());
  } catch (const Failure& failure) {
    prompts_.Message(this, QString::fromUtf8(kProgramTitle),
                     FromPathBytes(DiskErrorText(path, failure)), MessageIcon::None);
  }
}

void MainWindow::CmdOpen() {
  FileDialogRequest request{QStringLiteral("File Open"), QString::fromLatin1(kModelFileFilter),
                            QString::fromLatin1(kModelFileSuffix), rememberedFileName_};
  const std::optional<QString> chosen = prompts_.OpenFileName(this, request);
  if (!chosen) return;
  rememberedFileName_ = *chosen;
  LoadModelFile(PathBytes(*chosen));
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
}

// ---- Inputs ----

void MainWindow::MarkGraphStale() {
  CmdDraw->setEnabled(true);
  mDisplayData->setEnabled(false);
  mDisplayMaximum->setEnabled(false);
}

void MainWindow::DistanceEdited() {
  MarkGraphStale();
  if (!onePerMeter_) return;
  // A distance beyond the count's range keeps the count; the caption is rewritten anyway.
  if (auto n = RoundToSamplePoints(ParseLenientNumber(Cp1252(Text1->text())))) {
    numberOfSamplePoints_ = *n;
  }
  SetNumberOfSamplePoints(numberOfSamplePoints_);
}

void MainWindow::SetNumberOfSamplePoints(std::int16_t n) {
  numberOfSamplePoints_ = n;
  mNumberOfSamplePoints->setTitle(QString::fromStdString(SamplePointsCaption(n)));
}

void MainWindow::LoadPatternForType() {
  MarkGraphStale();
  const std::string name = Combo1->currentIndex() >= 0 ? Cp1252(Combo1->currentText()) : "";
  tolvane::LoadPatternForType(PatternFilePath(), name, patterns_);
}

void MainWindow::LeaveField(QLineEdit* field) {
  auto set = [](QLineEdit* f, const std::string& text) {
    const QString q = FromCp1252(text);
    if (f->text() != q) f->setText(q);
  };
  if (field == Text6) {
    const ArrayTexts t = LeaveElementsField(Cp1252(Text6->text()), Cp1252(Text7->text()));
    set(Text6, t.elements);
    set(Text7, t.spacing);
  } else if (field == Text7) {
    const ArrayTexts t = LeaveSpacingField(Cp1252(Text6->text()), Cp1252(Text7->text()));
    set(Text7, t.spacing);
  } else {
    set(field, NormaliseNumberText(Cp1252(field->text())));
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

bool MainWindow::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut) {
    auto* field = qobject_cast<QLineEdit*>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    // A menu, a message box or another program taking the focus for a while is no move.
    const bool moved = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                       reason != Qt::MenuBarFocusReason;
    if (field && moved &&
        (field == Text1 || field == Text3 || field == Text4 || field == Text5 || field == Text6 ||
         field == Text7)) {
      LeaveField(field);
    }
  } else if (e->type() == QEvent::KeyPress && watched == CmdDraw) {
    // Enter on the focused button presses it, as Space does.
    const int key = static_cast<QKeyEvent*>(e)->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && CmdDraw->isEnabled()) {
      CmdDraw->click();
      return true;
    }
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

void MainWindow::ApplyTicks() {
  mYLinear->setChecked(yAxisLinear_);
  mYLog->setChecked(!yAxisLinear_);
  mOnePerMeter->setChecked(onePerMeter_);
  mFixValue->setChecked(!onePerMeter_);
}

void MainWindow::CmdLinear() {
  yAxisLinear_ = true;
  ApplyTicks();
  Graph->SetGraphType(GraphType::Line);
  Graph->SetSecondYAxisSetting(1);
  if (Graph->lastAction() != GraphAction::Clear) Graph->Draw();
}

void MainWindow::CmdLogarithmic() {
  yAxisLinear_ = false;
  ApplyTicks();
  Graph->SetGraphType(GraphType::LogLin);
  Graph->SetSecondYAxisSetting(0);
  if (Graph->lastAction() != GraphAction::Clear) Graph->Draw();
}

void MainWindow::CmdOnePerMeter() {
  onePerMeter_ = true;
  ApplyTicks();
  if (auto n = RoundToSamplePoints(ParseLenientNumber(Cp1252(Text1->text())))) {
    numberOfSamplePoints_ = *n;
  }
  SetNumberOfSamplePoints(numberOfSamplePoints_);
}

void MainWindow::CmdFixValue() {
  static const QString kPrompt = QStringLiteral(
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.");
  for (;;) {
    const QString answer = prompts_.InputBox(
        this, QStringLiteral("X-axis Setup [Number of Points]"), kPrompt, QStringLiteral("500"));
    if (answer.isEmpty()) break;
    const double v = ParseLenientNumber(Cp1252(answer));
    if (v < 1) {
      prompts_.Message(this, QStringLiteral("Number Out of Range."),
                       QStringLiteral("Please enter a positive value."), MessageIcon::None);
      continue;
    }
    onePerMeter_ = false;
    // The count is a 16-bit number: a larger answer gets the largest count there is.
    const std::optional<std::int16_t> n = RoundToSamplePoints(v);
    SetNumberOfSamplePoints(n ? *n : std::numeric_limits<std::int16_t>::max());
    break;
  }
  // Qt toggled the clicked item; the ticks follow the model, also after a cancel.
  ApplyTicks();
}

void MainWindow::CmdCopyToClipboard() {
  Graph->Copy();
  prompts_.Message(this, QStringLiteral("Clipboard"),
                   QStringLiteral("Graph Copied to the Clipboard"), MessageIcon::None);
}

void MainWindow::CmdDisplayMaximum() {
  prompts_.Message(this, QString::fromUtf8(kMaximumTitle),
                   QString::fromUtf8(MaximumText(maximum_.maxPowerDensity, maximum_.maxDistance,
                                                 numberOfSamplePoints_)),
                   MessageIcon::None);
}

// ---- The sweep ----

void MainWindow::ShowMessage(const QString& title, const QString& text, bool information) {
  const ArrowCursor arrow;
  prompts_.Message(this, title, text, information ? MessageIcon::Information : MessageIcon::None);
}

bool MainWindow::CheckAntennaHeight() {
  if (HeightAcceptable(ParseLenientNumber(Cp1252(Text5->text())))) return true;
  ShowMessage(QString::fromUtf8(kHeightErrorTitle), QString::fromUtf8(kHeightErrorText), true);
  Text5->setFocus(Qt::OtherFocusReason);
  return false;
}

void MainWindow::DrawGraph() {
  const WaitCursor hourglass;
  rememberedFileName_.clear();
  maximum_.maxPowerDensity = 0;
  if (!CheckAntennaHeight()) return;

  Graph->Discard();
  Graph->SetSweepSetting(0);
  std::string lines;
  std::optional<CurveFile> file;
  bool written = false;
  try {
    try {
      CmdDraw->setEnabled(false);
      const SweepInputs in =
          ReadSweepInputs(Cp1252(Text1->text()), Cp1252(Text3->text()), Cp1252(Text4->text()),
                          Cp1252(Text5->text()), Cp1252(Text6->text()), Cp1252(Text7->text()),
                          numberOfSamplePoints_);
      CheckSeriesLength(in.N);
      Graph->SetNumberOfPoints(in.N + 1);
      file.emplace(CurveFilePath());
      lines.reserve(static_cast<std::size_t>(in.N + 1) * 48);
      WindowSweepSink sink(lines, *Graph);
      RunSweep(in, patterns_, sink, maximum_);
      written = true;
      file->Write(lines);
      Graph->Draw();
      file->Finish();
      file.reset();
      mDisplayData->setEnabled(true);
      mDisplayMaximum->setEnabled(true);
    } catch (const std::bad_alloc&) {
      throw Failure(FailureKind::OutOfMemory);
    }
  } catch (const Failure& failure) {
    // The file keeps the lines of the points computed before the failure.
    if (file) {
      try {
        if (!written) file->Write(lines);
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

// ---- Window events ----

void MainWindow::FocusWindowChanged(QWindow* window) {
  previousFocusWindow_ = focusWindow_;
  previousFocusWindowName_ = focusWindowName_;
  focusWindow_ = window;
  focusWindowName_ = WindowName(window);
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

void MainWindow::LayoutMainWindow() {
  QWidget* client = centralWidget();
  const double dpiX = logicalDpiX();
  const double dpiY = logicalDpiY();
  // The outer width is the window's; for the height, the real title and menu bars are taken
  // off and the design's allowance for them put back, so that the frame always ends just
  // above the bottom of the client area whatever the window manager's decorations measure.
  const double W = PixelsToTwips(frameGeometry().width(), dpiX);
  const double H = PixelsToTwips(client->height(), dpiY) + kNonClientHeight;
  layout_ = tolvane::LayoutMainWindow(W, H, kFrameHeight, layout_);
  auto px = [](double twips, double dpi) { return TwipsToPixels(twips, dpi); };
  CmdDraw->setGeometry(px(layout_.button.left, dpiX), px(layout_.button.top, dpiY),
                       px(layout_.button.width, dpiX), px(layout_.button.height, dpiY));
  Frame1->move(px(layout_.frameLeft, dpiX), px(layout_.frameTop, dpiY));
  Graph->setGeometry(px(layout_.graphLeft, dpiX), 0, px(layout_.graphWidth, dpiX),
                     px(layout_.graphHeight, dpiY));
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
