#pragma once
// The main window's menu bar: every item under the name the tests and the stored menus know it
// by, built in one place. The window connects the items; the menus built by ComplianceMenu,
// ExportMenu and EvaluationMenu place themselves between the two steps.

class QAction;
class QMainWindow;
class QMenu;

namespace tolvane {

struct MainMenus {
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

  // The items past the stored menus.
  QAction* mFieldMap = nullptr;
  QAction* mSitePlan = nullptr;
  QAction* mblankSite = nullptr;
  QAction* mOpenSite = nullptr;
  QAction* mSaveSite = nullptr;
  QMenu* mOpenRecent = nullptr;
  QAction* mImportAntennaPattern = nullptr;
};

// The stored menus of the window's menu bar, the display commands disabled until a graph is
// drawn; the tick pairs show a tick only.
MainMenus BuildMainMenus(QMainWindow& window);
// Field Map, Site Plan, the site's File items, Open Recent and Import Antenna Pattern, after the
// other menus have placed theirs.
void AddStudyItems(MainMenus& menus, QMainWindow& window);

}  // namespace tolvane
