/*
 * Looks up a window's widgets, menus and actions by type and object name and hands them to tests
 * as plain pointers. Ui() builds a Form1Controls, whose member initialisers each run Find, which
 * passes the stored window to NamedChild. The lookups all happen during construction, so one
 * missing name throws std::logic_error and no object results, even for a test that wanted another
 * control. The pointers are not owned and hold only while the window keeps those children.
 */
#pragma once
// Form1's controls and menus as the tests reach them: found by their object names, so the
// window keeps them to itself.

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>
#include <stdexcept>
#include <string>

#include "pictures/graph.hpp"

namespace tolvane::testing {

// The child of that type and name; a missing one fails the test that asked for it.
template <typename T>
T* NamedChild(const QObject& parent, const char* name) {
  // findChild searches the whole tree below parent, not just its direct children, and T must match
  // as well as the name. A child with the right name but another class therefore counts as
  // missing.
  T* found = parent.findChild<T*>(QString::fromLatin1(name));
  if (!found) {
    throw std::logic_error(parent.objectName().toStdString() + " has no child named " + name);
  }
  return found;
}

class Form1Controls {
 public:
  explicit Form1Controls(const QWidget& form1) : form1_(form1) {}

 private:
  // Must stay declared ahead of the pointers below: members are initialised in declaration order,
  // and every Find call reads this reference.
  const QWidget& form1_;
  template <typename T>
  T* Find(const char* name) const {
    return NamedChild<T>(form1_, name);
  }

 public:
  QPushButton* CmdDraw = Find<QPushButton>("CmdDraw");
  tolvane::Graph* Graph = Find<tolvane::Graph>("Graph");
  QGroupBox* Frame1 = Find<QGroupBox>("Frame1");
  QLabel* Label1 = Find<QLabel>("Label1");
  QLabel* Label2 = Find<QLabel>("Label2");
  QLabel* Label3 = Find<QLabel>("Label3");
  QLabel* Label4 = Find<QLabel>("Label4");
  QLabel* Label5 = Find<QLabel>("Label5");
  QLabel* Label6 = Find<QLabel>("Label6");
  QLabel* Label7 = Find<QLabel>("Label7");
  QLineEdit* Text1 = Find<QLineEdit>("Text1");
  QLineEdit* Text3 = Find<QLineEdit>("Text3");
  QLineEdit* Text4 = Find<QLineEdit>("Text4");
  QLineEdit* Text5 = Find<QLineEdit>("Text5");
  QLineEdit* Text6 = Find<QLineEdit>("Text6");
  QLineEdit* Text7 = Find<QLineEdit>("Text7");
  QComboBox* Combo1 = Find<QComboBox>("Combo1");

  QMenu* mFile = Find<QMenu>("mFile");
  QAction* mOpen = Find<QAction>("mOpen");
  QAction* mSaveAs = Find<QAction>("mSaveAs");
  QAction* mPrint = Find<QAction>("mPrint");
  QAction* mPrinterSetup = Find<QAction>("mPrinterSetup");
  QAction* mCopyToClipboard = Find<QAction>("mCopyToClipboard");
  QAction* mblanka = Find<QAction>("mblanka");
  QAction* mRedrawGraph = Find<QAction>("mRedrawGraph");
  QAction* mBlankf = Find<QAction>("mBlankf");
  QAction* mExit = Find<QAction>("mExit");
  QMenu* mOptions = Find<QMenu>("mOptions");
  QMenu* mYAxisSetup = Find<QMenu>("mYAxisSetup");
  QAction* mYLinear = Find<QAction>("mYLinear");
  QAction* mYLog = Find<QAction>("mYLog");
  QMenu* mXAxisSetup = Find<QMenu>("mXAxisSetup");
  QMenu* mNumberOfSamplePoints = Find<QMenu>("mNumberOfSamplePoints");
  QAction* mFixValue = Find<QAction>("mFixValue");
  QAction* mOnePerMeter = Find<QAction>("mOnePerMeter");
  QMenu* mSpecialFunctions = Find<QMenu>("mSpecialFunctions");
  QAction* mDisplayData = Find<QAction>("mDisplayData");
  QAction* mDisplayMaximum = Find<QAction>("mDisplayMaximum");
  QMenu* mHelp = Find<QMenu>("mHelp");
  QMenu* mTolvaneInstructions = Find<QMenu>("mTolvaneInstructions");
  QAction* mCommandButtons = Find<QAction>("mCommandButtons");
  QAction* mDataEntry = Find<QAction>("mDataEntry");
  QAction* mblank3 = Find<QAction>("mblank3");
  QAction* mOrvexaHelp = Find<QAction>("mOrvexaHelp");
  QAction* mblank2 = Find<QAction>("mblank2");
  QAction* mFileInformation = Find<QAction>("mFileInformation");
  QAction* mblank1 = Find<QAction>("mblank1");
  QAction* mAboutTolvane = Find<QAction>("mAboutTolvane");
};

// Each call repeats all the lookups. The result refers to form1, so it must not be used after the
// window is destroyed; a new window needs a new call.
inline Form1Controls Ui(const QWidget& form1) { return Form1Controls(form1); }

}  // namespace tolvane::testing
