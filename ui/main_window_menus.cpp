// Form1's menu bar and the commands its items run.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <algorithm>
#include <limits>
#include <new>

#include "common/lenient_number.hpp"
#include "common/messages.hpp"
#include "files/model_file.hpp"
#include "files/save_as_file.hpp"
#include "pictures/graph.hpp"
#include "pictures/graph_overlay.hpp"
#include "platform/prompts.hpp"
#include "platform/qt_text.hpp"
#include "ui/exports.hpp"
#include "ui/main_window.hpp"
#include "ui/recent_files.hpp"
#include "ui/site_plan_window.hpp"

namespace tolvane {

namespace {

// The tick pairs: a ticked item shows a tick and an unticked one nothing, where the
// widget style would draw an empty check box.
class TickOnlyStyle : public QProxyStyle {
 public:
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_IndicatorCheckBox || qobject_cast<const QMenu*>(widget) == nullptr) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    if (!(option->state & State_On)) return;
    const QRectF r = QRectF(option->rect).adjusted(3, 3, -3, -3);
    const bool selected = option->state & State_Selected;
    QPen pen(option->palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    pen.setWidthF(std::max(1.5, r.width() / 7));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    const QPointF tick[] = {
        {r.left(), r.center().y()}, {r.left() + r.width() * 0.4, r.bottom()}, {r.right(), r.top()}};
    painter->drawPolyline(tick, 3);
    painter->restore();
  }
};

}  // namespace

void MainWindow::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setFont(QApplication::font());
  auto menu = [](QMenu* m, const char* name) {
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
  };
  auto item = [](QMenu* m, const char* caption, const char* name, const QKeySequence& key = {}) {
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
  auto* tickStyle = new TickOnlyStyle;
  tickStyle->setParent(this);
  for (QMenu* m : {mYAxisSetup, mNumberOfSamplePoints}) m->setStyle(tickStyle);
  ApplyTicks();
  mDisplayData->setEnabled(false);
  mDisplayMaximum->setEnabled(false);

  compliance_ = new ComplianceMenu(
      {this, prompts_, *Graph, mOptions, mSpecialFunctions, mDisplayMaximum, sweptCurve_});

  exports_ = new ExportMenu({this,
                             prompts_,
                             *Graph,
                             mFile,
                             mblanka,
                             mDisplayMaximum,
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
  compliance_->SetHeights([this] { return EvaluationHeights(); });
  exports_->SetConditions(
      [this] { return compliance_->Conditions(siteWindow_ != nullptr && siteStudy_ != nullptr); });
  CreateStudyMenus();

  mImportAntennaPattern = new QAction(QStringLiteral("&Import Antenna Pattern..."), this);
  mImportAntennaPattern->setObjectName(QStringLiteral("mImportAntennaPattern"));
  mFile->insertAction(mblanka, mImportAntennaPattern);
  connect(mImportAntennaPattern, &QAction::triggered, this, &MainWindow::CmdImportAntennaPattern);
}

void MainWindow::ApplyTicks() {
  mYLinear->setChecked(model_.yAxisLinear);
  mYLog->setChecked(!model_.yAxisLinear);
  mOnePerMeter->setChecked(model_.onePerMeter);
  mFixValue->setChecked(!model_.onePerMeter);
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
  c.evaluationHeights = EvaluationHeights();
  c.nearFieldNote = compliance_->overlay().NearFieldNote();
  const ExposurePreferences& limits = compliance_->preferences();
  c.unit = limits.EffectiveUnit();
  if (siteWindow_ && siteStudy_) {
    c.site = SiteReport(*siteStudy_, siteStudy_->Judge({limits.standard, limits.custom}));
    c.plan = PlanForReport(SitePlanNow());
  }
  if (limits.standard != LimitStandard::None) c.compliance = SiteReportCompliance();
  if (limits.standard != LimitStandard::None && !c.compliance) {
    c.compliance = ReportCompliance{
        {limits.standard, limits.frequencyMHz, limits.EffectiveUnit()},
        SummariseCompliance(sweptCurve_.points, limits.Limits(), sweptCurve_.antennaHeight)};
  }
  return c;
}

}  // namespace tolvane
