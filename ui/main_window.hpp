#pragma once
// Form1, the program's main window.

#include <QMainWindow>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/model.hpp"
#include "calc/pattern_table.hpp"
#include "calc/sweep.hpp"
#include "common/messages.hpp"
#include "dialogs/print_target.hpp"
#include "files/model_file.hpp"
#include "ui/compliance_menu.hpp"
#include "ui/layout.hpp"
#include "ui/main_menus.hpp"
#include "ui/model_file_commands.hpp"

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
class ExportMenu;
class FieldMapWindow;
class SitePlanWindow;
class SiteWindow;
class ModelForm;
class StudyPresenter;
class Graph;
class Prompts;
struct CurveUnit;
struct ReportContents;

// Recorded once at start-up; every data file is workingDirectory + baseName + extension.
struct ProgramPaths {
  std::string workingDirectory;      // ends in "/"
  std::string baseName;              // program file name without directory and extension
  std::string systemFilesDirectory;  // ends in "/"
};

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
  bool LoadModelFile(const std::string& path) { return files_->Load(path); }
  bool SaveModelFile(const std::string& path) { return files_->Save(path); }
  // Whether the last close could not write the settings file.
  bool settingsNotSaved() const { return settingsNotSaved_; }

  // The model as the fields, the list and the menus hold it.
  ModelValues CurrentModel() const;
  const Model& model() const;
  std::int16_t numberOfSamplePoints() const { return model().numberOfSamplePoints; }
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
  QString ModelName() const { return files_->ModelName(); }
  // The name the file dialogs offer; every sweep clears it.
  const QString& rememberedFileName() const { return files_->rememberedFileName(); }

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
  void CmdOpen() { files_->CmdOpen(); }
  void CmdSaveAs() { files_->CmdSaveAs(); }
  void CmdFieldMap();
  void CmdSitePlan();
  // The studies past the fields' model: heights, sites, the field map and the site plan.
  StudyPresenter& study() const { return *study_; }
  SiteWindow* siteWindow() const;
  FieldMapWindow* fieldMap() const;
  SitePlanWindow* sitePlan() const;
  // File > Import Antenna Pattern: a measured pattern appended to the pattern file as a new
  // type, which then joins the list; the existing types and the selection stay.
  void CmdImportAntennaPattern();
  // A model or a site file opened as File > Open or Open Site does after its dialog; false
  // after the failure's message.
  bool OpenModelPath(const QString& path) { return files_->Open(path); }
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
  // main_window_controls.cpp: the controls, their colours and their layout.
  void CreateControls();
  void ApplyPalettes(bool printing);
  // main_window_menus.cpp: the menus, the model's form and files, and the studies, wired.
  void CreateMenus();
  // recent_files_window.cpp: File > Open Recent and dropped files.
  void CreateRecentMenu();
  void NoteRecent(const QString& path, RecentKind kind);
  void OpenRecent(const RecentEntry& entry);
  void ImportPatternFrom(const QString& path);
  // A drag of files over a field goes to the window: true when e was one and is handled.
  bool TakeFileDrag(QEvent* e);
  // The chosen type's pattern, read when the list's choice changes.
  void LoadPatternForType();
  // main_window_import.cpp: the type list read again after the pattern file grew.
  void ReloadAntennaTypes();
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
  MainMenus menus_;

  ProgramPaths paths_;
  Prompts& prompts_;
  // The model the widgets show, and its files.
  ModelForm* form_ = nullptr;
  ModelFileCommands* files_ = nullptr;
  PatternTable patterns_;
  SweepMaximum maximum_;
  MainWindowLayout layout_;
  // The exposure-limit items and the curve they judge.
  SweptCurve sweptCurve_;
  ComplianceMenu* compliance_ = nullptr;
  EvaluationMenu* evaluation_ = nullptr;
  std::unique_ptr<StudyPresenter> study_;
  // A model a second start asked for, while a prompt keeps it waiting.
  std::optional<std::string> pendingOpen_;
  static constexpr int kOpenRetryMs = 200;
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
