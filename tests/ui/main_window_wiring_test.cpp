// Form1's commands that open the program's other windows and messages, and the print colours.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "pictures/graph.hpp"
#include "pictures/help_messages.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

// Finds a visible top-level window by object name. A closed window may exist until its deferred
// deletion runs, so hidden ones are passed over and null means "not on screen".
QWidget* TopLevel(const QString& name) {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == name && w->isVisible()) return w;
  }
  return nullptr;
}

// Tests here leave other windows open. They are closed and deleted before the base class tears
// down, so that none is found by name in the next test.
class WindowWiringTest : public WindowTest {
 protected:
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      // The main window is left out because closing it writes the settings file. It is left to the
      // base class.
      if (w != window.get() && w->isVisible()) w->close();
    }
    // Deferred deletions wait for an event loop, and none is running here, so they are carried out
    // by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowTest::TearDown();
  }
};

TEST_F(WindowWiringTest, HelpItemsShowTheirMessages) {
  StartDrawn();
  const HelpMessage info =
      FileInformationMessage("tolvane", QString::fromStdString(Dir()), "/usr/lib/");
  struct Case {
    QAction* item;
    HelpMessage expected;
  };
  const Case cases[] = {
      {Ui(*window).mCommandButtons, CommandButtonsMessage()},
      {Ui(*window).mDataEntry, DataEntryMessage()},
      {Ui(*window).mFileInformation, info},
      {Ui(*window).mAboutTolvane, AboutMessage()},
  };
  for (const Case& c : cases) {
    // Each item must give exactly one message, so the record is emptied before every trigger.
    prompts.Clear();
    c.item->trigger();
    ASSERT_EQ(prompts.calls.size(), 1u) << c.item->objectName().toStdString();
    EXPECT_EQ(prompts.calls[0].title, c.expected.title);
    EXPECT_EQ(prompts.calls[0].text, c.expected.text);
    EXPECT_EQ(prompts.calls[0].icon, c.expected.icon);
  }
  prompts.Clear();
  Ui(*window).mPrinterSetup->trigger();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].kind, PromptCall::PrinterSetup);
}

TEST_F(WindowWiringTest, CopyThenTheDataListAndBackRecomputesTheGraph) {
  StartDrawn();
  QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
  Settle();
  QWidget* list = TopLevel("Form3");
  ASSERT_NE(list, nullptr);
  // Back from the data list with the graph drawn: nothing to do.
  window->activateWindow();
  Settle();
  // Activating the main window is enough to close the data list.
  EXPECT_EQ(TopLevel("Form3"), nullptr);
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);

  window->CmdCopyToClipboard();
  // With the curve file gone, the 101 lines found at the end can come only from a new sweep, not
  // from the first drawing.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(PathOf("tolvane.OUT"))));
  Ui(*window).mDisplayData->trigger();
  Settle();
  ASSERT_NE(TopLevel("Form3"), nullptr);
  // The list is made active first, so that the main window then sees a real change of activation.
  TopLevel("Form3")->activateWindow();
  Settle();
  window->activateWindow();
  Settle();
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
  EXPECT_EQ(LineCount("tolvane.OUT"), 101);
}

TEST_F(WindowWiringTest, TheDataListsOwnExitRecomputesTheGraph) {
  StartDrawn();
  window->CmdCopyToClipboard();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(PathOf("tolvane.OUT"))));
  QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
  Settle();
  QWidget* list = TopLevel("Form3");
  ASSERT_NE(list, nullptr);
  // File > Exit: the menu has the focus when the list closes.
  auto* file = list->findChild<QMenu*>("mFile");
  // popup() returns at once, whereas exec() would block the test until the menu closed.
  file->popup(list->mapToGlobal(QPoint(5, 5)));
  Settle();
  // Without the focus in the menu, the test would pass without trying the case it is for.
  ASSERT_EQ(QGuiApplication::focusWindow(), file->windowHandle());
  list->findChild<QAction*>("mExit")->trigger();
  // Triggering an action from code does not close its menu as a click would.
  file->close();
  window->activateWindow();
  Settle();
  EXPECT_EQ(TopLevel("Form3"), nullptr);
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
  EXPECT_EQ(LineCount("tolvane.OUT"), 101);
}

TEST_F(WindowWiringTest, PrintDialogAndCreditsPanelOpenFromTheirItems) {
  StartDrawn();
  Ui(*window).mPrint->trigger();
  Settle();
  EXPECT_NE(TopLevel("Form2"), nullptr);
  window->activateWindow();
  Settle();
  Ui(*window).mOrvexaHelp->trigger();
  Settle();
  EXPECT_NE(TopLevel("CreditsPanel"), nullptr);
}

TEST_F(WindowWiringTest, PrintColoursHideTheButtonAndGiveItBackAsItWas) {
  StartDrawn();
  MainWindow& w = *window;
  // Disabled is the state to be given back. Were the button enabled here, the last check could not
  // tell restoring from plain enabling.
  ASSERT_FALSE(Ui(w).CmdDraw->isEnabled());
  w.SetPrintColours(true);
  EXPECT_FALSE(Ui(w).CmdDraw->isVisible());
  EXPECT_EQ(NamedChild<QWidget>(w, "ClientArea")->palette().color(QPalette::Window),
            QColor(Qt::white));
  EXPECT_EQ(Ui(w).Graph->printDisplaySetting(), 1);
  w.SetPrintColours(false);
  // Visible and enabled are separate: the button must return to the screen without becoming
  // usable, since the curve is still current.
  EXPECT_TRUE(Ui(w).CmdDraw->isVisible());
  EXPECT_FALSE(Ui(w).CmdDraw->isEnabled());
  EXPECT_EQ(NamedChild<QWidget>(w, "ClientArea")->palette().color(QPalette::Window),
            QColor(0, 0, 0x80));
  EXPECT_EQ(Ui(w).Graph->printDisplaySetting(), 0);
  EXPECT_EQ(w.PrintWindow(), &w);
  // The print window and the area to recolour are different widgets: the whole form, and the child
  // behind its controls.
  EXPECT_EQ(w.ClientArea(), NamedChild<QWidget>(w, "ClientArea"));  // what the print recolours
}

TEST_F(WindowWiringTest, SecondStartBringsTheWindowBack) {
  StartDrawn();
  window->showMinimized();
  Settle();
  window->RestoreFromSecondStart();
  Settle();
  // A minimised window still counts as visible in Qt, so both states are checked.
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
}  // namespace tolvane::testing
