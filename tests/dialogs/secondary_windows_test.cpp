/*
 * Checks when the program's secondary windows close, how they are named, and how their size and
 * place follow a frame that arrives late. A parameterised fixture opens three windows through a
 * common Opener, and the plain tests after it build their own target and prompts. Windows are held
 * in a QPointer where they may close by themselves, because it turns null on deletion and so tells
 * a deleted window from a hidden one. Closing follows a focus change, so a test activates or
 * settles first and then looks at the pointer.
 */
#include "dialogs/secondary_windows.hpp"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>

#include "dialogs/data_list.hpp"
#include "dialogs/window_support.hpp"
#include "dialogs_test_support.hpp"
#include "tests/support/fake_prompts.hpp"

namespace tolvane {
namespace {

using testing::Activate;
using testing::FakePrompts;
using testing::FakeTarget;
using testing::Settle;

// Lets one test body run for windows whose open functions take different arguments: an entry uses
// what it needs and ignores the rest. The name is both the expected objectName and the suffix of
// the test name, so it must be unique and made of letters, digits or underscores.
struct Opener {
  const char* name;
  std::function<QWidget*(FakeTarget&, FakePrompts&, const QString& dir)> open;
};

class SecondaryWindowTest : public ::testing::TestWithParam<Opener> {
 protected:
  void SetUp() override { Activate(&target.window); }
  // The returned window may be deleted at the next focus change, so callers put the pointer into a
  // QPointer at once.
  QWidget* Open() {
    QWidget* w = GetParam().open(target, prompts, dir.path());
    Settle();
    return w;
  }
  FakeTarget target;
  FakePrompts prompts;
  QTemporaryDir dir;
};

const Opener kOpeners[] = {
    {"Form2", [](FakeTarget& t, FakePrompts& p, const QString&) { return OpenPrintDialog(t, p); }},
    {"Form3",
     [](FakeTarget& t, FakePrompts& p, const QString& dir) {
       // Nothing in these tests creates TOLVANE.OUT, so the list opens on a path in an empty
       // folder.
       return OpenDataList((dir + "/TOLVANE.OUT").toStdString(), p, &t.window);
     }},
    {"CreditsPanel",
     [](FakeTarget& t, FakePrompts&, const QString&) { return OpenCreditsPanel(&t.window); }},
};

TEST_P(SecondaryWindowTest, ClosesWhenAnotherProgramWindowBecomesActiveAndOpensAfresh) {
  QPointer<QWidget> window = Open();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->objectName(), GetParam().name);
  EXPECT_TRUE(IsSecondaryWindowName(window->objectName()));
  // The new window must really be the active one. Otherwise activating the main window next would
  // be no change and would say nothing about closing.
  EXPECT_EQ(QApplication::activeWindow(), window.data());

  Activate(&target.window);
  EXPECT_TRUE(window.isNull()) << "closed and deleted";

  QPointer<QWidget> again = Open();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->isVisible());
  Activate(&target.window);
  EXPECT_TRUE(again.isNull());
}

TEST_P(SecondaryWindowTest, StaysOpenForItsOwnDialogsAndOtherApplications) {
  QPointer<QWidget> window = Open();
  ASSERT_TRUE(window);

  // A message box or the printer dialog has the window as its transient parent.
  auto* own = new QDialog(window);
  own->setModal(true);
  Activate(own);
  EXPECT_EQ(QGuiApplication::focusWindow(), own->windowHandle());
  EXPECT_TRUE(window);
  // Closing only hides this dialog, as it is not set to delete on close. It stays a child and is
  // deleted with the window.
  own->close();
  Activate(window);
  EXPECT_TRUE(window);

  // Its own menu opens.
  if (auto* bar = window->findChild<QMenuBar*>()) {
    // Needs a menu bar whose first entry is a menu: first() requires a non-empty list, and menu()
    // is null for a plain action.
    QMenu* menu = bar->actions().first()->menu();
    menu->popup(window->mapToGlobal(QPoint(5, 5)));
    testing::Settle();
    EXPECT_EQ(QGuiApplication::focusWindow(), menu->windowHandle());
    EXPECT_TRUE(window);
    menu->close();
    Activate(window);
    EXPECT_TRUE(window);
  }

  // A popup without an owner, as a completer of the system print dialog opens.
  {
    QWidget completer(nullptr, Qt::Popup);
    completer.resize(50, 50);
    Activate(&completer);
    EXPECT_EQ(QGuiApplication::focusWindow(), completer.windowHandle());
    EXPECT_TRUE(window);
  }
  ASSERT_TRUE(window);
  Activate(window);

  // While a modal dialog of its own is up, even a window without an owner (a helper window
  // of that dialog) leaves it open.
  {
    // A QPointer, because a window that did close would take this child with it; the delete below
    // then gets null and not a dangling pointer.
    QPointer<QDialog> own = new QDialog(window);
    own->setModal(true);
    Activate(own);
    QWidget helper;
    Activate(&helper);
    EXPECT_EQ(QGuiApplication::focusWindow(), helper.windowHandle());
    EXPECT_TRUE(window);
    // The modal dialog has to go before the window is activated again, since it blocks input to
    // its parent.
    delete own.data();
  }
  ASSERT_TRUE(window);
  Activate(window);

  // Another application takes the focus: the program has no focus window at all.
  emit qGuiApp->focusWindowChanged(nullptr);
  Settle();
  EXPECT_TRUE(window);
  // The window is still open at this point, so it is deleted while target, prompts and dir still
  // exist.
  delete window.data();
}

INSTANTIATE_TEST_SUITE_P(All, SecondaryWindowTest, ::testing::ValuesIn(kOpeners),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SecondaryWindows, AnotherSecondaryWindowClosesTheFirst) {
  FakeTarget target;
  FakePrompts prompts;
  Activate(&target.window);
  QPointer<QWidget> print = OpenPrintDialog(target, prompts);
  Settle();
  QPointer<QWidget> credits = OpenCreditsPanel(&target.window);
  Settle();
  EXPECT_TRUE(print.isNull());
  EXPECT_TRUE(credits);
  delete credits.data();
}

TEST(SecondaryWindows, NamesOfTheSecondaryWindows) {
  for (const char* name : {"Form2", "Form3", "CreditsPanel"}) {
    EXPECT_TRUE(IsSecondaryWindowName(name)) << name;
  }
  // The match is exact: "form2" differs only in case and is still no secondary window.
  for (const char* name : {"Form1", "", "form2", "QMessageBox"}) {
    EXPECT_FALSE(IsSecondaryWindowName(name)) << name;
  }
}

TEST(SecondaryWindows, AMenuOrPopupCountsAsTheWindowItBelongsTo) {
  FakeTarget target;
  FakePrompts prompts;
  QTemporaryDir dir;
  Activate(&target.window);
  QPointer<QWidget> list =
      OpenDataList((dir.path() + "/TOLVANE.OUT").toStdString(), prompts, &target.window);
  Settle();
  ASSERT_TRUE(list);
  auto* file = list->findChild<QMenu*>("mFile");
  auto* sub = file->addMenu(QStringLiteral("sub"));
  QMenu mainMenu(&target.window);
  auto* box = new QDialog(list);  // a message box of the list
  box->setObjectName(QStringLiteral("qt_msgbox"));
  QWidget completer(nullptr, Qt::Popup);
  completer.setObjectName(QStringLiteral("completer"));
  // A menu is traced up to the window that owns it: sub goes through file to the list and gives
  // "Form3", mainMenu gives "Form1". A dialog counts as itself although the list is its parent,
  // and a popup without a parent has just its own name.
  const std::pair<QWidget*, const char*> cases[] = {
      {list, "Form3"},      {file, "Form3"},    {sub, "Form3"},
      {&mainMenu, "Form1"}, {box, "qt_msgbox"}, {&completer, "completer"},
  };
  for (const auto& [widget, name] : cases) {
    widget->winId();  // gives it its window
    EXPECT_EQ(ProgramWindowName(widget->windowHandle()), name) << name;
  }
  EXPECT_EQ(ProgramWindowName(nullptr), "");
  delete list.data();
}

// A window manager frames a window some time after it is shown; here a window shown without a
// frame gets one afterwards (the offscreen frame is 2 px on each side).
void GiveFrame(QWidget* window, bool frame) {
  window->hide();
  // The native window is destroyed so that the next showing makes a new one with the changed flag.
  // The widget must have been shown before, as windowHandle() is null until a native window
  // exists.
  window->windowHandle()->destroy();
  window->setWindowFlag(Qt::FramelessWindowHint, !frame);
  Activate(window);
}

TEST(SecondaryWindows, OuterSizeIsKeptOnceTheFrameIsKnown) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  int framed = 0;
  // The size includes the frame. Without one the client area is 300x200; with 2 px on each side it
  // has to shrink to 296x196. The callback is expected once for each of the two showings.
  KeepOuterSize(&window, QSize(300, 200), [&] { ++framed; });
  Activate(&window);
  EXPECT_EQ(window.frameGeometry().size(), QSize(300, 200));

  GiveFrame(&window, true);
  ASSERT_NE(window.frameGeometry().size(), window.size()) << "framed now";
  EXPECT_EQ(window.frameGeometry().size(), QSize(300, 200));
  EXPECT_EQ(framed, 2);

  // The user's size stays.
  window.resize(400, 250);
  Settle();
  // The move causes another geometry change, which must not bring the kept outer size back over
  // 400x250.
  window.move(10, 10);
  Settle();
  EXPECT_EQ(window.size(), QSize(400, 250));
}

TEST(SecondaryWindows, AMaximisedWindowIsSizedWhenItIsBackToNormal) {
  QWidget window(nullptr, Qt::FramelessWindowHint);
  window.resize(300, 200);
  KeepOuterSize(&window, QSize(300, 200));
  Activate(&window);
  window.hide();
  window.windowHandle()->destroy();
  window.setWindowFlag(Qt::FramelessWindowHint, false);
  // The frame comes while the window is maximised, so the sizing has to wait for showNormal.
  // Without it, the client size of 300x200 plus the frame would come out as 304x204.
  window.showMaximized();
  Settle();
  const QSize maximised = window.size();
  EXPECT_NE(maximised, QSize(296, 196));
  window.showNormal();
  Settle();
  EXPECT_EQ(window.frameGeometry().size(), QSize(300, 200));
}

TEST(SecondaryWindows, DataListMinimumFollowsALateFrame) {
  FakePrompts prompts;
  QTemporaryDir dir;
  QWidget main;
  Activate(&main);
  // Shown first without a frame, then framed.
  QPointer<QWidget> list =
      new DataList((dir.path() + "/TOLVANE.OUT").toStdString(), prompts, &main);
  list->setWindowFlag(Qt::FramelessWindowHint, true);
  Activate(list);
  GiveFrame(list, true);
  const int frame = list->frameGeometry().height() - list->height();
  ASSERT_GT(frame, 0);
  // At 15 twips a pixel, 1140 twips are 76 px for the outer height. With 2 px of frame above and
  // below, the client minimum is 76 - 4 = 72.
  EXPECT_EQ(list->minimumHeight(), 76 - frame);  // 1140 twips outer
  EXPECT_EQ(list->frameGeometry().size(), QSize(246, 216));
  delete list.data();
}

TEST(SecondaryWindows, PlacedCentredWithAQuarterOfTheFreeHeightAbove) {
  FakeTarget target;
  FakePrompts prompts;
  Activate(&target.window);
  const QRect screen = target.window.screen()->geometry();
  // Both windows are opened before the first pass, and no Settle comes between, because a settled
  // second window closes the first and would leave a dangling pointer here.
  for (QWidget* w : {OpenPrintDialog(target, prompts), OpenCreditsPanel(&target.window)}) {
    const QRect frame = w->frameGeometry();
    EXPECT_EQ(frame.x(), screen.x() + (screen.width() - frame.width()) / 2)
        << w->objectName().toStdString();
    // On a screen 800 px high, a window 200 px high leaves 600 px free: 150 go above it and 450
    // below.
    EXPECT_EQ(frame.y(), screen.y() + (screen.height() - frame.height()) / 4)
        << w->objectName().toStdString();
    delete w;
  }

  // A window framed only after its showing is placed again by its outer size (the panel has
  // no frame of its own, so here it gets one late).
  QWidget* panel = OpenCreditsPanel(&target.window);
  Settle();
  GiveFrame(panel, true);
  const QRect outer = panel->frameGeometry();
  ASSERT_NE(outer.size(), panel->size());
  EXPECT_EQ(outer.x(), screen.x() + (screen.width() - outer.width()) / 2);
  EXPECT_EQ(outer.y(), screen.y() + (screen.height() - outer.height()) / 4);
  delete panel;
}

}  // namespace
}  // namespace tolvane
