#pragma once
// Form1, the program's main window.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/model.hpp"
#include "calc/parallel_sweep.hpp"
#include "calc/pattern_table.hpp"
#include "calc/sweep.hpp"
#include "common/messages.hpp"
#include "dialogs/print_target.hpp"
#include "files/model_file.hpp"
#include "ui/compliance_menu.hpp"
#include "ui/layout.hpp"

class QAction;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWindow;

namespace tolvane {

class EvaluationMenu;
class RecentFiles;
struct RecentEntry;
enum class RecentKind;
struct DataListUnit;
class ExportMenu;
class FieldMapWindow;
class SitePlanWindow;
struct SitePlanSource;
class SiteWindow;
struct SiteAntenna;
struct SiteCurve;
class SiteStudy;
struct ReportCompliance;
class Graph;
class Prompts;
struct CurveUnit;
struct FieldMapSource;
struct ReportContents;

// Recorded once at start-up; every data file is workingDirectory + baseName + extension.
struct ProgramPaths {
  std::string workingDirectory;      // ends in "/"
  std::string baseName;              // program file name without directory and extension
  std::string systemFilesDirectory;  // ends in "/"
};

inline constexpr const char* kModelFileFilter = "Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*";
inline constexpr const char* kModelFileSuffix = "TOL";

class MainWindow : public QMainWindow, public PrintTarget {
  Q_OBJECT
 public:
  MainWindow(ProgramPaths paths, Prompts& prompts, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The window's load: the antenna types from the pattern file, then the settings file.
  // False when the pattern file could not be read: the "Fatal Error" message has been shown
  // and the caller ends the program at once, without showing the window and without
  // writing the settings file.
  bool Load();

  // Brings the window back when a second copy of the program was started.
  void RestoreFromSecondStart();
  // Brings the window back and opens the model file at path as File > Open does, once no
  // prompt of the program is open any more.
  void OpenFromSecondStart(const std::string& path);
  // Raises the window for a second start whose desktop gave it an activation token
  // (XDG_ACTIVATION_TOKEN on Wayland, the startup id on X11); empty: raised as it can be.
  void ActivateFromSecondStart(const std::string& token);

  const ProgramPaths& paths() const;

  // The sweep: recomputes the curve from the fields, writes the curve file and draws it.
  void DrawGraph();
  // How many threads a long sweep uses (0: every core); the same curve on any count.
  void SetSweepThreads(unsigned threads);
  // Update Graph enabled, the two display commands disabled.
  void MarkGraphStale();
  // Read and write a model file, showing their own failures. Each is false when it failed.
  bool LoadModelFile(const std::string& path);
  bool SaveModelFile(const std::string& path);
  // Whether the last close could not write the settings file.
  bool settingsNotSaved() const { return settingsNotSaved_; }

  // The model as the fields, the list and the menus hold it.
  ModelValues CurrentModel() const;
  const Model& model() const { return model_; }
  std::int16_t numberOfSamplePoints() const { return model_.numberOfSamplePoints; }
  const SweepMaximum& maximum() const { return maximum_; }
  const PatternTable& patternTable() const { return patterns_; }
  // The points of the last sweep, as far as it came.
  const std::vector<CurvePoint>& curve() const { return sweptCurve_.points; }
  // What a report made now shows: the fields' model, the graph and the last sweep's results.
  ReportContents ReportNow() const;
  // The unit the graph shows the curve in; exports and the clipboard use it too.
  CurveUnit ShownUnit() const;
  // The model file last opened or saved, with a note when the model has changed since;
  // empty when there is none.
  QString ModelName() const;
  // The name the file dialogs offer; every sweep clears it.
  const QString& rememberedFileName() const { return rememberedFileName_; }

  std::string CurveFilePath() const;
  std::string SettingsFilePath() const;
  std::string PatternFilePath() const;

  // The layout in force, in client-area twips.
  const MainWindowLayout& layoutTwips() const { return layout_; }
  // Lays the controls out for the window's current size.
  void LayoutMainWindow();

  // PrintTarget.
  QWidget* PrintWindow() override;
  QWidget* ClientArea() override;
  void SetPrintColours(bool printing) override;
  void PrintGraph(QPrinter& printer) override;

  // The commands, as the menus run them.
  void CmdLinear();
  void CmdLogarithmic();
  void CmdOnePerMeter();
  void CmdFixValue();
  void CmdCopyToClipboard();
  void CmdDisplayMaximum();
  void CmdOpen();
  void CmdSaveAs();
  void CmdFieldMap();
  void CmdSitePlan();
  void CmdOpenSite();
  void CmdSaveSite();
  SiteWindow* siteWindow() const { return siteWindow_; }

  // The heights the sweep evaluates at, and the antennas of the field map.
  std::vector<double> EvaluationHeights() const;
  // Where the drawn curve is closer to an antenna than its far-field distance.
  std::optional<double> NearFieldReach() const;
  FieldMapSource FieldMapAntennas() const;
  FieldMapWindow* fieldMap() const { return fieldMap_; }
  // The open site for its plan: the table's antennas, places and receptors, the heights, the
  // limits and the unit chosen.
  SitePlanSource SitePlanNow() const;
  SitePlanWindow* sitePlan() const { return sitePlan_; }
  // File > Import Antenna Pattern: a measured pattern appended to the pattern file as a new
  // type, which then joins the list; the existing types and the selection stay.
  void CmdImportAntennaPattern();
  // A model or a site file opened as File > Open or Open Site does after its dialog; false
  // after the failure's message.
  bool OpenModelPath(const QString& path);
  bool OpenSitePath(const QString& path);
  RecentFiles* recentFiles() const { return recent_; }

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  // One model, site or pattern file at a time may be dropped onto the window.
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  class WindowModelSink;
  std::unique_ptr<ModelSink> NewModelSink();

  // main_window_controls.cpp: the controls, their colours and their layout.
  void CreateControls();
  void ApplyPalettes(bool printing);
  void ShowWholeTypeNames();
  // main_window_menus.cpp: the menu bar and its ticks.
  void CreateMenus();
  void ApplyTicks();
  // main_window_study.cpp: evaluation heights and the field map.
  void CreateStudyMenus();
  bool StudyHeightAcceptable(QString& title, QString& message);
  SweepInputs StudyInputs() const;
  void RunStudySweep(const SweepInputs& inputs, SweepSink& sink);
  SiteWindow* EnsureSiteWindow();
  void SiteClosed();
  // The compliance message and the report's verdict of the site shown, each antenna at its own
  // frequency; nothing without a site.
  std::optional<std::string> SiteComplianceMessage() const;
  std::optional<ReportCompliance> SiteReportCompliance() const;
  // A site's data list is in the unit chosen; a plain model's keeps the curve file's.
  std::optional<DataListUnit> SiteDataListUnit() const;
  // The curve file's lines of the last sweep, as far as it came.
  std::span<const std::string_view> StudyLines() const;
  // recent_files_window.cpp: File > Open Recent and dropped files.
  void CreateRecentMenu();
  void NoteRecent(const QString& path, RecentKind kind);
  void OpenRecent(const RecentEntry& entry);
  void ImportPatternFrom(const QString& path);
  // A drag of files over a field goes to the window: true when e was one and is handled.
  bool TakeFileDrag(QEvent* e);
  // main_window_model.cpp: the model and the widgets that show it.
  QLineEdit* Field(ModelField field) const;
  std::optional<ModelField> FieldOf(const QObject* widget) const;
  void FieldEdited(ModelField field, const QString& text);
  void AntennaTypeChosen(int position);
  void SetNumberOfSamplePoints(std::int16_t n);
  void ShowSamplePointsCaption();
  void LoadPatternForType();
  // main_window_import.cpp: the type list read again after the pattern file grew.
  void ReloadAntennaTypes();
  void LeaveField(ModelField field);
  void EnterPressed(QLineEdit* field);

  void ConnectAll();
  bool CheckAntennaHeight();
  void ShowMessage(const QString& title, const QString& text, bool information);
  void Activated();
  void FocusWindowChanged(QWindow* window);
  void OpenPendingModel();
  // The graph's accessible description follows each draw.
  void DescribeGraph();

  // The controls, under the names the tests and the stored layout know them by.
  QPushButton* CmdDraw = nullptr;
  tolvane::Graph* Graph = nullptr;
  QGroupBox* Frame1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* Text1 = nullptr;
  QLineEdit* Text3 = nullptr;
  QLineEdit* Text4 = nullptr;
  QLineEdit* Text5 = nullptr;
  QLineEdit* Text6 = nullptr;
  QLineEdit* Text7 = nullptr;
  QComboBox* Combo1 = nullptr;

  // The menus and their commands.
  QMenu* mFile = nullptr;
  QAction* mOpen = nullptr;
  QAction* mSaveAs = nullptr;
  QAction* mPrint = nullptr;
  QAction* mPrinterSetup = nullptr;
  QAction* mCopyToClipboard = nullptr;
  QAction* mblanka = nullptr;
  QAction* mRedrawGraph = nullptr;
  QAction* mBlankf = nullptr;
  QAction* mExit = nullptr;
  QMenu* mOptions = nullptr;
  QMenu* mYAxisSetup = nullptr;
  QAction* mYLinear = nullptr;
  QAction* mYLog = nullptr;
  QMenu* mXAxisSetup = nullptr;
  QMenu* mNumberOfSamplePoints = nullptr;
  QAction* mFixValue = nullptr;
  QAction* mOnePerMeter = nullptr;
  QMenu* mSpecialFunctions = nullptr;
  QAction* mDisplayData = nullptr;
  QAction* mDisplayMaximum = nullptr;
  QMenu* mHelp = nullptr;
  QMenu* mTolvaneInstructions = nullptr;
  QAction* mCommandButtons = nullptr;
  QAction* mDataEntry = nullptr;
  QAction* mblank3 = nullptr;
  QAction* mOrvexaHelp = nullptr;
  QAction* mblank2 = nullptr;
  QAction* mFileInformation = nullptr;
  QAction* mblank1 = nullptr;
  QAction* mAboutTolvane = nullptr;
  QAction* mImportAntennaPattern = nullptr;

  ProgramPaths paths_;
  Prompts& prompts_;
  std::unique_ptr<ModelSink> sink_;
  // The model the widgets show; every change of a field or of the list is copied here.
  Model model_;
  PatternTable patterns_;
  SweepMaximum maximum_;
  unsigned sweepThreads_ = 0;
  std::unique_ptr<ParallelSweep> sweep_;  // made on the first sweep, kept with its threads
  QString rememberedFileName_;
  MainWindowLayout layout_;
  // The exposure-limit items and the curve they judge.
  SweptCurve sweptCurve_;
  ComplianceMenu* compliance_ = nullptr;
  EvaluationMenu* evaluation_ = nullptr;
  QAction* mFieldMap = nullptr;
  // The lines of a sweep at several heights, which the kept sweep does not write.
  bool studySweep_ = false;
  std::string studyText_;
  std::string_view studyPiece_;
  FieldMapWindow* fieldMap_ = nullptr;  // a child, made on first use
  QAction* mSitePlan = nullptr;
  SitePlanWindow* sitePlan_ = nullptr;  // a child, made on first use
  QAction* mOpenSite = nullptr;
  QAction* mSaveSite = nullptr;
  QAction* mblankSite = nullptr;
  SiteWindow* siteWindow_ = nullptr;  // open while the graph shows a site
  // The site's antennas as the height check found them, and the last site sweep.
  std::shared_ptr<std::vector<SiteAntenna>> siteAntennas_;
  std::shared_ptr<const SiteStudy> siteStudy_;
  // The model and heights of the last sweep, for what is drawn beside its curve: the fields and
  // the choices may have changed since.
  std::optional<SweepInputs> sweptInputs_;
  std::vector<double> sweptHeights_;
  // A model a second start asked for, while a prompt keeps it waiting.
  std::optional<std::string> pendingOpen_;
  static constexpr int kOpenRetryMs = 200;
  // The model file last opened or saved, and its nine lines as they were then.
  QString modelFile_;
  std::string modelFileText_;
  ExportMenu* exports_ = nullptr;
  RecentFiles* recent_ = nullptr;

  bool loaded_ = false;
  bool settingsNotSaved_ = false;
  bool activatedOnce_ = false;
  // The program's focus windows, to tell where an activation comes from.
  QPointer<QWindow> focusWindow_;
  QPointer<QWindow> previousFocusWindow_;
  QString focusWindowName_;
  QString previousFocusWindowName_;
};

}  // namespace tolvane
