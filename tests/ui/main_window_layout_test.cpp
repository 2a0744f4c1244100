// Form1 as it first shows: start-up, the controls and the menu bar with their names and
// order, the ticks, the type list's width and the window's size and layout.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "pictures/graph.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

// Start-up is checked in three stages: Open() only builds the window, Load() reads the pattern and
// settings files into it, and the first showing makes the first curve. Each stage has its own
// checks, so work moved into an earlier stage fails here.
TEST_F(MainWindowTest, StartUpFillsTheWindowAndTheFirstShowingDrawsTheGraph) {
  Model m;
  m.distance = "100.0";
  m.type = 2;
  WriteSettings(m);
  Open();
  MainWindow& w = *window;
  EXPECT_EQ(w.objectName(), "Form1");
  EXPECT_EQ(w.windowTitle(), "Tolvane for Windows");
  EXPECT_EQ(w.font().family(), "Arial");
  EXPECT_TRUE(w.font().bold());
  EXPECT_EQ(w.font().pointSize(), 9);
  EXPECT_FALSE(w.windowIcon().isNull());
  // The initial state before the load.
  EXPECT_EQ(Caption(), "&Number of sample points [500]");
  // The list has no entries before Load(), so there is no selection and the index is -1.
  EXPECT_EQ(Ui(w).Combo1->currentIndex(), -1);
  ExpectStale();

  ASSERT_TRUE(w.Load());
  EXPECT_TRUE(prompts.calls.empty());
  EXPECT_EQ(Ui(w).Combo1->count(), 2);
  // The type in the settings file counts from 1: type 2 is list index 1, "Half".
  EXPECT_EQ(Ui(w).Combo1->currentText(), "Half");
  // The caption alone would not prove that the type's data was read. The 0.5 shows that the table
  // holds the gains of the selected type.
  EXPECT_EQ(w.patternTable().Horizontal[0], 0.5);
  // The settings text "100.0" comes back as "100", so the field shows the value and not the
  // characters of the file.
  EXPECT_EQ(Ui(w).Text1->text(), "100");
  EXPECT_EQ(Ui(w).Text5->text(), "10");
  EXPECT_EQ(w.numberOfSamplePoints(), 100);
  // The comparison is case-sensitive: the caption set by the load has capitals in "Sample Points",
  // while the initial one does not.
  EXPECT_EQ(Caption(), "&Number of Sample Points [100]");
  EXPECT_FALSE(Exists("tolvane.OUT"));  // the reader never draws
  ExpectStale();

  ShowAndActivate();
  EXPECT_TRUE(prompts.calls.empty());
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);
  // Both ends of the range are computed, so 100 sample points give 101 lines, and the graph must
  // hold the same number.
  EXPECT_EQ(LineCount("tolvane.OUT"), 101);
  EXPECT_EQ(Ui(w).Graph->numberOfPoints(), 101);
  ExpectCurrent();
  EXPECT_TRUE(w.rememberedFileName().isEmpty());
  // A cursor set for the duration of the drawing must be taken off again by now, or it would stay
  // over the whole application.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainWindowTest, ControlsCarryTheirNamesCaptionsAndTabOrder) {
  WriteSettings(Model());
  Open();
  MainWindow& w = *window;
  struct Label {
    const char* name;
    const char* caption;
    const char* field;
    bool right;
  };
  const Label labels[] = {
      {"Label1", "&Distance (m):", "Text1", false},
      {"Label2", "Antenna &Type:", "Combo1", false},
      {"Label3", "Ho&rizontal ERP (W):", "Text3", true},
      {"Label4", "&Vertical ERP (W):", "Text4", true},
      {"Label5", "&Antenna Height (m):", "Text5", true},
      {"Label6", "Number of &Elements:", "Text6", true},
      {"Label7", "Element &Spacing:", "Text7", true},
  };
  for (const Label& l : labels) {
    auto* label = w.findChild<QLabel*>(l.name);
    ASSERT_NE(label, nullptr) << l.name;
    EXPECT_EQ(label->text(), l.caption);
    // The buddy is the field that gets the focus on the label's Alt+letter key. Without one the
    // "&" in the caption would lead nowhere.
    ASSERT_NE(label->buddy(), nullptr);
    EXPECT_EQ(label->buddy()->objectName(), l.field);
    // alignment() also carries the vertical flags, so only the right-hand bit is tested.
    EXPECT_EQ(bool(label->alignment() & Qt::AlignRight), l.right) << l.name;
    EXPECT_EQ(label->parentWidget(), Ui(w).Frame1);
  }
  EXPECT_EQ(w.findChild<QPushButton*>("CmdDraw")->text(), "Update &Graph");
  EXPECT_NE(w.findChild<QWidget*>("Graph"), nullptr);
  EXPECT_NE(w.findChild<QGroupBox*>("Frame1"), nullptr);
  // The office is the one the credits panel names.
  EXPECT_EQ(Ui(w).Frame1->title(), "Orvexa  Office of Antenna Field Studies");
  EXPECT_FALSE(Ui(w).Combo1->isEditable());
  // A twip is 1/1440 inch, which makes 15 twips a pixel at 96 dpi: 7935 / 15 = 529 and 1815 / 15 =
  // 121.
  EXPECT_EQ(Ui(w).Frame1->size(), QSize(529, 121));  // 7935 x 1815 twips

  // Tab order: Distance, the two ERPs, height, the list, elements, spacing, the button.
  const QStringList order = {"Text1",  "Text3", "Text4", "Text5",
                             "Combo1", "Text6", "Text7", "CmdDraw"};
  QWidget* at = Ui(w).Text1;
  for (int i = 1; i < order.size(); ++i) {
    // The focus chain also holds labels, frames and inner widgets, so whatever Tab would pass over
    // is skipped. The chain is a ring: a control out of place shows up as a wrong name, not as a
    // null pointer.
    at = at->nextInFocusChain();
    while (at->focusPolicy() == Qt::NoFocus || !at->isEnabled()) at = at->nextInFocusChain();
    EXPECT_EQ(at->objectName(), order[i]);
  }
}

TEST_F(MainWindowTest, MenuBarItemsTheirShortcutsTicksAndOrder) {
  WriteSettings(Model());
  Open();
  MainWindow& w = *window;
  struct Item {
    const char* name;
    const char* caption;
    const char* shortcut;
    int checked;  // -1: not checkable
    bool enabled;
  };
  // These are the states right after Open(), before any load or curve: 500 points in the caption,
  // and the two display items still disabled.
  const Item items[] = {
      {"mFile", "&File", "", -1, true},
      {"mOpen", "&Open...", "Ctrl+O", -1, true},
      {"mSaveAs", "Save &As...", "", -1, true},
      {"mPrint", "&Print...", "Ctrl+P", -1, true},
      {"mPrinterSetup", "Printer &Setup...", "", -1, true},
      {"mCopyToClipboard", "&Copy to Clipboard", "", -1, true},
      {"mRedrawGraph", "Redraw &Graph", "", -1, true},
      {"mExit", "E&xit", "", -1, true},
      {"mOptions", "&Options", "", -1, true},
      {"mYAxisSetup", "&Y-axis setup", "", -1, true},
      {"mYLinear", "Linear", "", 1, true},
      {"mYLog", "Logarithmic", "", 0, true},
      {"mXAxisSetup", "&X-axis setup", "", -1, true},
      {"mNumberOfSamplePoints", "&Number of sample points [500]", "", -1, true},
      {"mFixValue", "&Fix Value...", "", 1, true},
      {"mOnePerMeter", "&One per meter", "", 0, true},
      {"mSpecialFunctions", "&Special Functions", "", -1, true},
      {"mDisplayData", "&Display Data...", "Ctrl+D", -1, false},
      {"mDisplayMaximum", "&Display Maximum...", "Ctrl+M", -1, false},
      {"mHelp", "&Help", "", -1, true},
      {"mTolvaneInstructions", "&Tolvane Instructions", "", -1, true},
      {"mCommandButtons", "&Command Buttons...", "", -1, true},
      {"mDataEntry", "&Data Entry...", "", -1, true},
      {"mOrvexaHelp", "&Orvexa...", "", -1, true},
      {"mFileInformation", "File &Information...", "", -1, true},
      {"mAboutTolvane", "&About Tolvane...", "", -1, true},
  };
  for (const Item& it : items) {
    // The search by type matters for the menus: mFile is the name of both a QMenu and the QAction
    // that stands for it in the bar, and the text is read from the action.
    auto* a = w.findChild<QAction*>(it.name);
    ASSERT_NE(a, nullptr) << it.name;
    EXPECT_EQ(a->text(), it.caption) << it.name;
    EXPECT_EQ(a->shortcut().toString(), it.shortcut) << it.name;
    // Folds two properties into one number, so that an item that is merely unticked (0) is not
    // taken for one that cannot be ticked (-1).
    EXPECT_EQ(a->isCheckable() ? int(a->isChecked()) : -1, it.checked) << it.name;
    EXPECT_EQ(a->isEnabled(), it.enabled) << it.name;
  }
  // Menu order, separators included.
  auto names = [](QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->objectName();
    return out;
  };
  // The whole list is compared, so an item added to this menu must be added here too, at its
  // place. Separators count because they have object names of their own.
  EXPECT_EQ(names(Ui(w).mFile), QStringList({"mOpen", "mSaveAs", "mPrint", "mPrinterSetup",
                                             "mCopyToClipboard", "mExport", "mImportAntennaPattern",
                                             "mblanka", "mRedrawGraph", "mblankSite", "mOpenSite",
                                             "mSaveSite", "mOpenRecent", "mBlankf", "mExit"}));
  EXPECT_EQ(names(Ui(w).mHelp),
            QStringList({"mTolvaneInstructions", "mblank3", "mOrvexaHelp", "mblank2",
                         "mFileInformation", "mblank1", "mAboutTolvane"}));
  // The name lists cannot tell a separator from a command, so one is checked for its kind.
  EXPECT_TRUE(w.findChild<QAction*>("mblanka")->isSeparator());
  QStringList bar;
  for (QAction* a : w.menuBar()->actions()) bar << a->objectName();
  EXPECT_EQ(bar, QStringList({"mFile", "mOptions", "mHelp"}));
}

// Pixels of the menu's picture left of the item's text (the tick's place) that differ from
// the item's background.
int MarksBeforeText(QMenu* menu, QAction* action, const QImage& picture) {
  // The row is in menu coordinates and is used directly as picture coordinates, which holds only
  // while the picture has one pixel per menu unit.
  const QRect row = menu->actionGeometry(action);
  // The start of the text is estimated from the font height and is not asked of the style. A style
  // with a narrower tick column would have letters counted as marks.
  const int textLeft = row.left() + menu->fontMetrics().height() + 4;
  // One pixel just inside the left edge, at mid-height, stands for the background, so nothing may
  // be drawn there.
  const QRgb background = picture.pixel(row.left() + 1, row.center().y());
  int marks = 0;
  // The margins keep row borders out of the count. bottom() is top + height - 1, so a row of
  // height 20 at top 0 is scanned from y = 2 to 17.
  for (int y = row.top() + 2; y < row.bottom() - 1; ++y) {
    for (int x = row.left() + 2; x < textLeft; ++x) marks += picture.pixel(x, y) != background;
  }
  return marks;
}

TEST_F(MainWindowTest, TickPairsShowATickOrNothing) {
  StartDrawn();
  MainWindow& w = *window;
  // Two rounds, with a switch at the end of each, so that every item is seen both ticked and
  // unticked.
  for (int round = 0; round < 2; ++round) {
    const std::pair<QAction*, QAction*> pairs[] = {{Ui(w).mYLinear, Ui(w).mYLog},
                                                   {Ui(w).mFixValue, Ui(w).mOnePerMeter}};
    for (auto [a, b] : pairs) {
      // Exactly one item of a pair is ticked. The choice of ticked and unticked below relies on
      // it.
      ASSERT_NE(a->isChecked(), b->isChecked());
      QAction* ticked = a->isChecked() ? a : b;
      QAction* unticked = a->isChecked() ? b : a;
      QMenu* menu = qobject_cast<QMenu*>(a->parent());
      ASSERT_NE(menu, nullptr);
      // The menu is not popped up here, so it gets its full size by hand before the picture is
      // taken.
      menu->resize(menu->sizeHint());
      const QImage picture = menu->grab().toImage();
      EXPECT_EQ(MarksBeforeText(menu, unticked, picture), 0)
          << unticked->objectName().toStdString();
      // A tick must leave more than 4 differing pixels, so a stray one or two do not pass for a
      // tick.
      EXPECT_GT(MarksBeforeText(menu, ticked, picture), 4) << ticked->objectName().toStdString();
    }
    // Then the other item of each pair.
    Ui(w).mYLinear->isChecked() ? w.CmdLogarithmic() : w.CmdLinear();
    // Answers the question for the number of points, should the item triggered next ask it.
    prompts.inputAnswers = {"100"};
    (Ui(w).mOnePerMeter->isChecked() ? Ui(w).mFixValue : Ui(w).mOnePerMeter)->trigger();
  }
}

TEST_F(MainWindowTest, ALongTypeNameIsShownWholeInTheDropDownAndTheTooltip) {
  const QString longName = "Circularly polarised (loop + vertical dipole) with a long tail";
  // The standard pattern file has two types, so the one appended here becomes list index 2.
  WriteFile("tolvane.ANT", std::string(kPatternFile) + "[" + longName.toStdString() +
                               "]\r\n"
                               "Horizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
                               "Vertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
  WriteSettings(Model());
  // false keeps the fixture from supplying its own pattern file in place of the one written above.
  Open(false);
  ASSERT_TRUE(window->Load());
  ShowAndActivate();
  QComboBox* list = Ui(*window).Combo1;
  // The closed list's width is kept for comparison: a long name may widen the drop-down but not
  // the control in the window.
  const int width = list->width();
  list->setCurrentIndex(2);
  EXPECT_EQ(list->toolTip(), longName);
  EXPECT_EQ(list->itemData(2, Qt::ToolTipRole).toString(), longName);
  list->setCurrentIndex(0);
  EXPECT_EQ(list->toolTip(), "Unity");

  // Also under a style whose drop-down is only as wide as the list itself.
  std::unique_ptr<QStyle> narrowPopups(QStyleFactory::create(QStringLiteral("Windows")));
  ASSERT_NE(narrowPopups, nullptr);
  for (QStyle* style : {list->style(), narrowPopups.get()}) {
    list->setStyle(style);
    list->showPopup();
    Settle();
    EXPECT_TRUE(list->view()->window()->isVisible());
    // The viewport is measured, not the view, because a frame or scroll bar takes room that the
    // text cannot use.
    EXPECT_GE(list->view()->viewport()->width(),
              list->view()->fontMetrics().horizontalAdvance(longName))
        << style->name().toStdString();
    list->hidePopup();
    EXPECT_EQ(list->width(), width);
  }
  // setStyle() does not take ownership, and narrowPopups is destroyed at the end of this test
  // while the list lives on. The list must let go of it first.
  list->setStyle(nullptr);
}

TEST_F(MainWindowTest, TheStoredSizeIsTheOuterOne) {
  StartDrawn();
  MainWindow& w = *window;
  // 8100 x 4095 twips at 96 dpi, frame included, and the layout made for that width.
  ASSERT_NE(w.frameGeometry().size(), w.size()) << "offscreen windows have a frame";
  // At 15 twips a pixel, 8100 / 15 = 540 and 4095 / 15 = 273.
  EXPECT_EQ(w.frameGeometry().size(), QSize(540, 273));
  // The graph takes 98% of the outer width, not of the client's: 540 * 0.98 = 529.2, so 529 or 530
  // pixels pass.
  EXPECT_NEAR(Ui(w).Graph->width(), 540 * 0.98, 1);
}

TEST_F(MainWindowTest, MaximisedWindowIsLaidOutInsideItsClientArea) {
  StartDrawn();
  MainWindow& w = *window;
  w.showMaximized();
  Settle();
  const QWidget* client = w.centralWidget();
  const QRect frame = Ui(w).Frame1->geometry();
  const QRect button = Ui(w).CmdDraw->geometry();
  const QRect graph = Ui(w).Graph->geometry();
  // The normal outer height is 273, so a client area above 300 shows that the window really grew.
  EXPECT_GT(client->height(), 300);
  EXPECT_LE(frame.bottom(), client->height());
  // bottom() is the last row inside the rectangle, so a difference of 1 means the frame ends
  // exactly on the client's last row, and 0 means one row is cut off.
  EXPECT_GE(client->height() - frame.bottom(), 1);
  EXPECT_LE(button.bottom(), client->height());
  // right() + 1 is the true right edge, left plus width. It is expected at 98.5% of the outer
  // width.
  EXPECT_NEAR(button.right() + 1, w.frameGeometry().width() * 0.985, 1.5);
  EXPECT_EQ(graph.top(), 0);
  // The graph fills the space from the top down to whichever of the frame and the button starts
  // higher, so it covers neither.
  EXPECT_NEAR(graph.height(), std::min(frame.top(), button.top()), 1);
  EXPECT_NEAR(graph.width(), w.frameGeometry().width() * 0.98, 1);
  // Only the graph grows with the window. The frame keeps its fixed size.
  EXPECT_EQ(frame.size(), QSize(529, 121));
  // Minimised and restored: the same layout.
  w.showMinimized();
  Settle();
  w.showMaximized();
  Settle();
  // Compared exactly, without tolerance, so a layout that was computed from the minimised size or
  // that drifts a little each time is caught.
  EXPECT_EQ(Ui(w).Frame1->geometry(), frame);
  EXPECT_EQ(Ui(w).Graph->geometry(), graph);
}

}  // namespace
}  // namespace tolvane::testing
