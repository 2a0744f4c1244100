// Form1 driven offscreen: start-up, the stale and current states, the fields, the sweep and
// the commands of the menus.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "calc/sweep.hpp"
#include "common/number_format.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/graph.hpp"

namespace tolvane::testing {
namespace {

// Form1 is driven here by keys, clicks, focus changes and menu triggers, and the results are read
// from the fields, tolvane.OUT, the graph's last action and the recorded prompts. An edit makes
// the graph stale and enables CmdDraw; a successful sweep makes it current and disables the
// button; a failed one reports a message and leaves the button enabled. Tests that begin with
// StartDrawn() have a current curve of 101 points to compare with. The start-up tests instead call
// WriteSettings(), Open(), Load() and ShowAndActivate() themselves, in that order. Boxes are
// answered from prompts, whose list of calls grows until it is cleared.
const QString kGeneralTitle = "A general error has occured.";
const QString kHeightTitle = "Error: Value of the Antenna Height";
// Compared letter for letter with the box the window shows, double spaces included.
const QString kHeightText =
    "An error occured with the entry of antenna height above the ground.  Acceptable values for "
    "antenna radiation center height above ground level must be greater than two meters.";

// Number and description are joined by three spaces: 11 and "Division by zero" end the text with
// "Error Code: 11   Division by zero".
QString GeneralErrorText(int number, const QString& description) {
  return "A general Error has occured.  Please check to see if all data is enter corectly.\r\n\r\n"
         "Error Code: " +
         QString::number(number) + "   " + description;
}

TEST_F(MainWindowTest, StartUpFillsTheWindowAndTheFirstShowingDrawsTheGraph) {
  Model m;
  m.distance = "100.0";
  // The second entry, counted from one: currentText() below is "Half" and not "Unity".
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
  EXPECT_EQ(Ui(w).Combo1->currentIndex(), -1);
  ExpectStale();

  ASSERT_TRUE(w.Load());
  EXPECT_TRUE(prompts.calls.empty());
  EXPECT_EQ(Ui(w).Combo1->count(), 2);
  EXPECT_EQ(Ui(w).Combo1->currentText(), "Half");
  // "Half" has 0.5 as its first horizontal value, which shows that the table follows the stored
  // type.
  EXPECT_EQ(w.patternTable().Horizontal[0], 0.5);
  EXPECT_EQ(Ui(w).Text1->text(), "100");
  EXPECT_EQ(Ui(w).Text5->text(), "10");
  EXPECT_EQ(w.numberOfSamplePoints(), 100);
  EXPECT_EQ(Caption(), "&Number of Sample Points [100]");
  EXPECT_FALSE(Exists("tolvane.OUT"));  // the reader never draws
  ExpectStale();

  // Load() has left the graph undrawn, so the curve checked below can only come from this first
  // activation.
  ShowAndActivate();
  EXPECT_TRUE(prompts.calls.empty());
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);
  EXPECT_EQ(LineCount("tolvane.OUT"), 101);
  EXPECT_EQ(Ui(w).Graph->numberOfPoints(), 101);
  ExpectCurrent();
  EXPECT_TRUE(w.rememberedFileName().isEmpty());
  // A null cursor means the drawing left no override cursor behind.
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
    // Whether the caption is set against the right edge; the flag is tested by itself because
    // alignment() also holds the vertical part.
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
    ASSERT_NE(label->buddy(), nullptr);
    EXPECT_EQ(label->buddy()->objectName(), l.field);
    EXPECT_EQ(bool(label->alignment() & Qt::AlignRight), l.right) << l.name;
    EXPECT_EQ(label->parentWidget(), Ui(w).Frame1);
  }
  EXPECT_EQ(w.findChild<QPushButton*>("CmdDraw")->text(), "Update &Graph");
  EXPECT_NE(w.findChild<QWidget*>("Graph"), nullptr);
  EXPECT_NE(w.findChild<QGroupBox*>("Frame1"), nullptr);
  // The office is the one the credits panel names.
  EXPECT_EQ(Ui(w).Frame1->title(), "Orvexa  Office of Antenna Field Studies");
  EXPECT_FALSE(Ui(w).Combo1->isEditable());
  // 15 twips make a pixel at 96 dpi.
  EXPECT_EQ(Ui(w).Frame1->size(), QSize(529, 121));  // 7935 x 1815 twips

  // Tab order: Distance, the two ERPs, height, the list, elements, spacing, the button.
  const QStringList order = {"Text1",  "Text3", "Text4", "Text5",
                             "Combo1", "Text6", "Text7", "CmdDraw"};
  QWidget* at = Ui(w).Text1;
  for (int i = 1; i < order.size(); ++i) {
    // Labels and frames are in this chain too, so a single step may land on a widget that takes no
    // focus; the loop below moves on to the next one that does.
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
    // For a checkable item, 1 is ticked and 0 is not.
    int checked;  // -1: not checkable
    bool enabled;
  };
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
    auto* a = w.findChild<QAction*>(it.name);
    ASSERT_NE(a, nullptr) << it.name;
    EXPECT_EQ(a->text(), it.caption) << it.name;
    // toString() gives the portable form by default, so "Ctrl+O" is expected on every platform.
    EXPECT_EQ(a->shortcut().toString(), it.shortcut) << it.name;
    // Without the -1, an item that had lost its checkable property would look the same as an
    // unticked one.
    EXPECT_EQ(a->isCheckable() ? int(a->isChecked()) : -1, it.checked) << it.name;
    EXPECT_EQ(a->isEnabled(), it.enabled) << it.name;
  }
  // Menu order, separators included.
  auto names = [](QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions()) out << a->objectName();
    return out;
  };
  EXPECT_EQ(names(Ui(w).mFile),
            QStringList({"mOpen", "mSaveAs", "mPrint", "mPrinterSetup", "mCopyToClipboard",
                         "mExport", "mImportAntennaPattern", "mblanka", "mRedrawGraph",
                         "mblankSite", "mOpenSite", "mSaveSite", "mBlankf", "mExit"}));
  EXPECT_EQ(names(Ui(w).mHelp),
            QStringList({"mTolvaneInstructions", "mblank3", "mOrvexaHelp", "mblank2",
                         "mFileInformation", "mblank1", "mAboutTolvane"}));
  EXPECT_TRUE(w.findChild<QAction*>("mblanka")->isSeparator());
  QStringList bar;
  for (QAction* a : w.menuBar()->actions()) bar << a->objectName();
  EXPECT_EQ(bar, QStringList({"mFile", "mOptions", "mHelp"}));
}

TEST_F(MainWindowTest, EveryEditAndTypeChangeMakesTheGraphStale) {
  StartDrawn();
  const Form1Controls ui(*window);
  for (QLineEdit* field : {ui.Text1, ui.Text3, ui.Text4, ui.Text5, ui.Text6, ui.Text7}) {
    // Redrawn for each field, so a stale graph below is the work of that field alone.
    window->DrawGraph();
    ExpectCurrent();
    field->setFocus();
    // Puts the cursor at the end with nothing selected. The 5 is then appended and Backspace
    // removes just that, so the text ends as it began and the graph must still be stale: an edit
    // counts even if it is undone.
    field->end(false);
    QTest::keyClick(field, Qt::Key_5);
    QTest::keyClick(field, Qt::Key_Backspace);
    ExpectStale();
  }
  window->DrawGraph();
  ExpectCurrent();
  Ui(*window).Combo1->setCurrentIndex(1);
  ExpectStale();
  // Choosing a type also loads its pattern at once, without waiting for the next sweep.
  EXPECT_EQ(window->patternTable().Vertical[18], 0.5);
}

TEST_F(MainWindowTest, AFocusedUpdateGraphButtonShowsItsFocusFrame) {
  StartDrawn();
  const Form1Controls ui(*window);
  ui.Text1->setText("50");  // stale: the button is enabled
  ASSERT_TRUE(ui.CmdDraw->isEnabled());
  // The focus is moved away first, so the two pictures show the same enabled button and differ by
  // its focus alone.
  ui.Text7->setFocus(Qt::MouseFocusReason);
  const QImage unfocused = ui.CmdDraw->grab().toImage();
  // Some styles draw a focus frame only after keyboard use, so the harder case is tested, focus
  // given by the mouse.
  ui.CmdDraw->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), ui.CmdDraw);
  EXPECT_NE(ui.CmdDraw->grab().toImage(), unfocused);
}

TEST_F(MainWindowTest, EveryEditAndChoiceReachesTheModelThatIsSavedAndSwept) {
  StartDrawn();
  const Form1Controls ui(*window);
  // Pairs each edit with the model field it must write to; a crossed connection shows up because
  // each field gets a different number.
  const std::pair<QLineEdit*, ModelField> fields[] = {
      {ui.Text1, ModelField::Distance},    {ui.Text3, ModelField::HorizontalErp},
      {ui.Text4, ModelField::VerticalErp}, {ui.Text5, ModelField::AntennaHeight},
      {ui.Text6, ModelField::Elements},    {ui.Text7, ModelField::Spacing}};
  int k = 0;
  for (const auto& [widget, field] : fields) {
    // Typed, then a character that is one byte in the files.
    Type(widget, QString::number(40 + k++));
    // This character is two bytes in UTF-8 but the single byte E9 in the model.
    widget->insert(QString::fromUtf8("\u00e9"));
    // k has already moved on, hence k - 1: the first field holds "40" and E9, the last "45" and
    // E9.
    EXPECT_EQ(window->model().Text(field), "4" + std::to_string(k - 1) + "\xE9")
        << widget->objectName().toStdString();
    // The model kept up to date by the edits and the one put together on request must agree.
    EXPECT_EQ(window->CurrentModel().Text(field), window->model().Text(field));
  }
  ui.Combo1->setCurrentIndex(0);
  // Here the type is the list's index counted from zero, unlike the stored number, where 2 means
  // the second entry.
  EXPECT_EQ(window->model().antennaType, 0);
  EXPECT_EQ(window->CurrentModel().antennaName, "Unity");
  // Clearing the choice must also clear the type in the model, not leave the last one behind.
  ui.Combo1->setCurrentIndex(-1);
  EXPECT_EQ(window->CurrentModel().antennaType, -1);
  EXPECT_EQ(window->CurrentModel().antennaName, "");
}

TEST_F(MainWindowTest, FieldsAreTidiedOnlyWhenTheFocusReallyMoves) {
  StartDrawn();
  MainWindow& w = *window;
  struct Case {
    QLineEdit* field;
    QString typed;
    QString elements;       // Number of Elements before leaving
    QString spacingBefore;  // Element Spacing before leaving
    QString left;           // the field after leaving
    QString spacingAfter;   // Element Spacing after leaving
  };
  // Leading blanks and trailing text are dropped, a comma ends the number, and text without a
  // number becomes 0. Number of Elements loses its fraction, so 3.9 becomes 3. With one element
  // the spacing is forced to 1: "1.9" turns into 1 and takes the spacing from 7 to 1, while a
  // spacing of 0.5 stays when there are two elements.
  const Case cases[] = {
      {Ui(w).Text1, "  150.50 m", "2", "7", "150.5", "7"},
      {Ui(w).Text5, "abc", "2", "7", "0", "7"},
      {Ui(w).Text3, "1,5", "2", "7", "1", "7"},
      {Ui(w).Text6, "3.9", "2", "7", "3", "7"},
      {Ui(w).Text6, "1.9", "2", "7", "1", "1"},
      {Ui(w).Text7, "0.5", "1", "0.5", "1", "1"},
      {Ui(w).Text7, "0.5", "2", "0.5", "0.5", "0.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    Ui(w).Text6->setText(c.elements);
    Ui(w).Text7->setText(c.spacingBefore);
    // Set last, because the field under test may be Text6 or Text7 and must overwrite the value
    // given just before.
    c.field->setText(c.typed);
    // Where this sweep succeeds the graph is current, so a stale one after leaving can come only
    // from the tidying.
    w.DrawGraph();
    // Leaving Text6 may rewrite the spacing rather than its own text, so both are compared. The
    // last case changes neither.
    const bool rewritten = c.left != c.typed || c.spacingAfter != c.spacingBefore;
    Leave(c.field);
    EXPECT_EQ(c.field->text(), c.left);
    EXPECT_EQ(Ui(w).Text7->text(), c.spacingAfter);
    // A tidied text counts as an edit.
    if (rewritten) ExpectStale();
  }

  // A menu, a message box or another program taking the focus is no move.
  Ui(w).Text1->setText("12 m");
  for (Qt::FocusReason reason :
       {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason, Qt::MenuBarFocusReason}) {
    // Sent directly, so the focus does not really move and the field reacts to the reason alone.
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(Ui(w).Text1, &out);
    EXPECT_EQ(Ui(w).Text1->text(), "12 m");
  }
  // Tab is one.
  Ui(w).Text1->setFocus();
  QTest::keyClick(Ui(w).Text1, Qt::Key_Tab);
  EXPECT_EQ(Ui(w).Text1->text(), "12");
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text3);
}

TEST_F(MainWindowTest, EnterMovesThroughTheFieldsToTheButtonWhenItCanTakeTheFocus) {
  StartDrawn();
  MainWindow& w = *window;
  Ui(w).Text1->setFocus();
  // The list is missing between Text5 and Text6 because Enter passes it by, unlike Tab.
  const QLineEdit* chain[] = {Ui(w).Text3, Ui(w).Text4, Ui(w).Text5, Ui(w).Text6, Ui(w).Text7};
  for (const QLineEdit* next : chain) {
    // The key goes to whichever widget has the focus now, so each step depends on the one before.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  // The graph is current: the button is disabled and the focus stays.
  QTest::keyClick(Ui(w).Text7, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text7);
  // The edit makes the graph stale and so enables the button, which can then take the focus.
  // Key_Enter below is the keypad's key and must work like Key_Return.
  QTest::keyClicks(Ui(w).Text7, "2");
  QTest::keyClick(Ui(w).Text7, Qt::Key_Enter);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).CmdDraw);
  // And Enter on the button draws.
  QTest::keyClick(Ui(w).CmdDraw, Qt::Key_Return);
  ExpectCurrent();

  // Tab from Antenna Height reaches the list; Enter skips it.
  Ui(w).Text5->setFocus();
  QTest::keyClick(Ui(w).Text5, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Combo1);

  // Label clicks and access keys put the focus into the label's field.
  QTest::mouseClick(Ui(w).Label5, Qt::LeftButton);
  // A QLabel passes just its access key on to its buddy, so focus on a click needs handling of its
  // own.
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text5);
  QTest::mouseClick(Ui(w).Label2, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Combo1);
  // Alt+E comes from the caption "Number of &Elements:" and is sent to the window, not to the
  // label.
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text6);
}

// Pixels of the menu's picture left of the item's text (the tick's place) that differ from
// the item's background.
int MarksBeforeText(QMenu* menu, QAction* action, const QImage& picture) {
  // The row as the menu has laid it out; the caller must have given the menu its size before.
  const QRect row = menu->actionGeometry(action);
  const int textLeft = row.left() + menu->fontMetrics().height() + 4;
  // One pixel from the left edge at half height, taken as free of any mark; the rest of the column
  // is compared with it.
  const QRgb background = picture.pixel(row.left() + 1, row.center().y());
  int marks = 0;
  for (int y = row.top() + 2; y < row.bottom() - 1; ++y) {
    // The comparison counts as 0 or 1, so marks is the number of differing pixels.
    for (int x = row.left() + 2; x < textLeft; ++x) marks += picture.pixel(x, y) != background;
  }
  return marks;
}

TEST_F(MainWindowTest, TickPairsShowATickOrNothing) {
  StartDrawn();
  MainWindow& w = *window;
  // Round one sees Linear and Fix Value ticked, round two the other items.
  for (int round = 0; round < 2; ++round) {
    const std::pair<QAction*, QAction*> pairs[] = {{Ui(w).mYLinear, Ui(w).mYLog},
                                                   {Ui(w).mFixValue, Ui(w).mOnePerMeter}};
    for (auto [a, b] : pairs) {
      // Exactly one item of a pair is ticked; if both or neither were, the choice below would mean
      // nothing.
      ASSERT_NE(a->isChecked(), b->isChecked());
      QAction* ticked = a->isChecked() ? a : b;
      QAction* unticked = a->isChecked() ? b : a;
      QMenu* menu = qobject_cast<QMenu*>(a->parent());
      ASSERT_NE(menu, nullptr);
      menu->resize(menu->sizeHint());
      const QImage picture = menu->grab().toImage();
      EXPECT_EQ(MarksBeforeText(menu, unticked, picture), 0)
          << unticked->objectName().toStdString();
      // More than 4 pixels are asked for, so that a stray dot does not pass as a tick.
      EXPECT_GT(MarksBeforeText(menu, ticked, picture), 4) << ticked->objectName().toStdString();
    }
    // Then the other item of each pair.
    Ui(w).mYLinear->isChecked() ? w.CmdLogarithmic() : w.CmdLinear();
    // Assigned anew in each round, so no unused answer piles up.
    prompts.inputAnswers = {"100"};
    (Ui(w).mOnePerMeter->isChecked() ? Ui(w).mFixValue : Ui(w).mOnePerMeter)->trigger();
  }
}

TEST_F(MainWindowTest, SweepFromTheKeyboardLeavesTheFocusWhereAStrayKeyChangesNothing) {
  StartDrawn();
  MainWindow& w = *window;
  QLineEdit* const fields[] = {Ui(w).Text1, Ui(w).Text3, Ui(w).Text4,
                               Ui(w).Text5, Ui(w).Text6, Ui(w).Text7};
  Ui(w).Text7->setFocus();
  QTest::keyClicks(Ui(w).Text7, "2");
  QTest::keyClick(Ui(w).Text7, Qt::Key_Return);
  ASSERT_EQ(QApplication::focusWidget(), Ui(w).CmdDraw);
  // This sweep disables the button that has the focus, so the focus has to go somewhere else.
  QTest::keyClick(Ui(w).CmdDraw, Qt::Key_Return);
  ExpectCurrent();

  QStringList before;
  for (QLineEdit* f : fields) before << f->text();
  const int type = Ui(w).Combo1->currentIndex();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  // In a line edit the 9 typed next would change a value and make the graph stale.
  EXPECT_EQ(qobject_cast<QLineEdit*>(focus), nullptr) << focus->objectName().toStdString();
  QTest::keyClicks(focus, "9");
  // In the type list this key would choose the next entry.
  QTest::keyClick(focus, Qt::Key_Down);
  QStringList after;
  for (QLineEdit* f : fields) after << f->text();
  EXPECT_EQ(after, before);
  EXPECT_EQ(Ui(w).Combo1->currentIndex(), type);
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);
}

TEST_F(MainWindowTest, WheelTurnsTheTypeListOnlyWhenItHasTheFocus) {
  StartDrawn();
  MainWindow& w = *window;
  QComboBox* list = Ui(w).Combo1;
  // Starting on the first entry leaves room for a step down.
  list->setCurrentIndex(0);
  Ui(w).Text1->setFocus();
  auto wheelDown = [list] {
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    // A delta of -120 is one notch of the wheel towards the user, which moves a combo box to its
    // next entry.
    QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
  };
  wheelDown();
  EXPECT_EQ(list->currentIndex(), 0);
  // The wheel must not pull the focus to the list either, or the following notch would turn it.
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text1);

  list->setFocus();
  wheelDown();
  // The same event now counts: one notch, from 0 to 1.
  EXPECT_EQ(list->currentIndex(), 1);
}

TEST_F(MainWindowTest, ALongTypeNameIsShownWholeInTheDropDownAndTheTooltip) {
  const QString longName = "Circularly polarised (loop + vertical dipole) with a long tail";
  // Added behind the fixture's two types, so the long name is the third entry, index 2.
  WriteFile("tolvane.ANT", std::string(kPatternFile) + "[" + longName.toStdString() +
                               "]\r\n"
                               "Horizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n"
                               "Vertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
  WriteSettings(Model());
  Open(false);
  ASSERT_TRUE(window->Load());
  ShowAndActivate();
  QComboBox* list = Ui(*window).Combo1;
  // The closed list must keep this width whatever is chosen and however wide its drop-down
  // becomes.
  const int width = list->width();
  list->setCurrentIndex(2);
  EXPECT_EQ(list->toolTip(), longName);
  // Entries have their own tooltips, so a long name can also be read in the open list.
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
    // The whole name has to fit into the area where the entries are painted, without the view's
    // frame.
    EXPECT_GE(list->view()->viewport()->width(),
              list->view()->fontMetrics().horizontalAdvance(longName))
        << style->name().toStdString();
    list->hidePopup();
    EXPECT_EQ(list->width(), width);
  }
  // Goes back to the application's style while narrowPopups still exists, because the list keeps a
  // plain pointer to it.
  list->setStyle(nullptr);
}

TEST_F(MainWindowTest, RefusedHeightChangesNothingButTheMaximum) {
  StartDrawn();
  MainWindow& w = *window;
  // The curve from the good start, which every refused height must leave as it is.
  const std::string curve = ReadFile("tolvane.OUT");
  // The height must be above two, so 2 itself is refused. "2 m" is read as 2 and "abc" as 0, which
  // puts both under the same rule.
  for (const char* height : {"2", "2 m", "abc", "-5"}) {
    Ui(w).Text5->setText(height);
    // The focus is placed elsewhere, so finding it in Text5 afterwards shows that the refusal
    // moved it there.
    Ui(w).Text1->setFocus();
    Ui(w).CmdDraw->click();
    ASSERT_EQ(prompts.calls.size(), 1u) << height;
    EXPECT_EQ(prompts.calls[0].title, kHeightTitle);
    EXPECT_EQ(prompts.calls[0].text, kHeightText);
    EXPECT_EQ(prompts.calls[0].icon, MessageIcon::Information);
    EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text5);
    EXPECT_EQ(ReadFile("tolvane.OUT"), curve);
    EXPECT_EQ(Ui(w).Graph->numberOfPoints(), 101);
    EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);
    EXPECT_TRUE(Ui(w).CmdDraw->isEnabled());
    // The maximum is reset although the old curve stays in the file and in the graph.
    EXPECT_EQ(w.maximum().maxPowerDensity, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Emptied for the next height, as the loop expects exactly one call each time.
    prompts.Clear();
  }
  // Just above the limit, so the sweep goes through.
  Ui(w).Text5->setText("2.01");
  w.DrawGraph();
  EXPECT_TRUE(prompts.calls.empty());
  ExpectCurrent();
}

TEST_F(MainWindowTest, FailedSweepReportsKeepsTheLinesBeforeItAndHandsBackTheButton) {
  struct Case {
    const char* what;
    std::string distance, elements, spacing;
    bool onePerMeter;
    int number;
    const char* description;
    // Lines in tolvane.OUT after the failure: 0 if it was opened but no point was finished, 101 if
    // the curve from StartDrawn() was left alone.
    int lines;
    std::string erp = "100";
  };
  // No elements or no spacing fails at the first point. A distance of 0.4 at one point per meter
  // gives N = 0, again a division by zero. A negative distance still writes its first point before
  // the pattern index leaves its range. The ERP of 1e400 is beyond the largest double, about
  // 1.8e308, and is refused before the file is touched.
  const Case cases[] = {
      {"no elements", "100", "0", "1", false, 11, "Division by zero", 0},
      {"no spacing", "100", "2", "0", false, 11, "Division by zero", 0},
      {"N = 0", "0.4", "1", "1", true, 11, "Division by zero", 0},
      {"negative distance", "-100", "1", "1", false, 9, "Pattern index out of range", 1},
      // Refused before the curve file is opened: it keeps the last curve.
      {"negative N", "-10", "1", "1", true, 380, "Invalid property value", 101},
      {"ERP too large to scale", "100", "1", "1", false, 6, "Number too large (overflow)", 101,
       "1e400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case needs a fresh curve of 101 lines, or a line count left by the previous case could
    // pass for its own.
    StartDrawn();
    MainWindow& w = *window;
    if (c.onePerMeter) w.CmdOnePerMeter();
    Ui(w).Text1->setText(QString::fromStdString(c.distance));
    Ui(w).Text6->setText(QString::fromStdString(c.elements));
    Ui(w).Text7->setText(QString::fromStdString(c.spacing));
    Ui(w).Text3->setText(QString::fromStdString(c.erp));
    // Puts the focus off the button, so that the check below shows the failure handing it back.
    Ui(w).Text5->setFocus();
    Ui(w).CmdDraw->click();
    ASSERT_EQ(prompts.calls.size(), 1u);
    EXPECT_EQ(prompts.calls[0].title, kGeneralTitle);
    EXPECT_EQ(prompts.calls[0].text, GeneralErrorText(c.number, c.description));
    EXPECT_EQ(prompts.calls[0].icon, MessageIcon::Information);
    // Tells a sweep that broke off from one that never opened the file.
    EXPECT_EQ(LineCount("tolvane.OUT"), c.lines);
    EXPECT_TRUE(Ui(w).CmdDraw->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Ui(w).CmdDraw);
    EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);  // a failure leaves it
    EXPECT_FALSE(Ui(w).mDisplayData->isEnabled());            // as the edit left them
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

// A long sweep is computed on several threads: the curve file, the graph and the maximum are
// the same on one, two and eight of them, and a failure keeps the lines before it.
TEST_F(MainWindowTest, LongSweepsAreTheSameOnAnyNumberOfThreads) {
  Model m;
  m.distance = "3000";
  m.height = "60";
  m.elements = "4";
  m.spacing = "0.9";
  StartDrawn(m);
  MainWindow& w = *window;
  // The answer for Fix Value, giving 32767 + 1 = 32768 points.
  prompts.inputAnswers = {"32767"};
  Ui(w).mFixValue->trigger();
  std::string curve;
  std::vector<double> values;
  SweepMaximum maximum;
  // One thread has to come first, as its result is the reference for the other two.
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    w.SetSweepThreads(threads);
    Ui(w).mRedrawGraph->trigger();
    // The input box of Fix Value is still in the list, so the last call may be that one; a message
    // after it would mean that a sweep had failed.
    ASSERT_TRUE(prompts.calls.empty() || prompts.calls.back().kind == PromptCall::InputBox);
    ASSERT_EQ(LineCount("tolvane.OUT"), 32768);
    std::vector<double> shown;
    const Graph* graph = Ui(w).Graph;
    // Graph values are numbered from 1 to the number of points.
    for (int i = 1; i <= 32768; ++i) shown.push_back(graph->value(i));
    if (threads == 1) {
      curve = ReadFile("tolvane.OUT");
      values = shown;
      maximum = w.maximum();
    }
    // Compared inside EXPECT_TRUE, so a difference does not print two whole curves.
    EXPECT_TRUE(ReadFile("tolvane.OUT") == curve);
    // The doubles must be exactly equal, with no tolerance, so sharing out the points may not
    // alter the arithmetic of any of them.
    EXPECT_TRUE(shown == values);
    EXPECT_EQ(w.maximum().maxPowerDensity, maximum.maxPowerDensity);
    EXPECT_EQ(w.maximum().maxDistance, maximum.maxDistance);
    // The previous curve was replaced by renaming: nothing but the program's files is left.
    QStringList files = QDir(QString::fromStdString(Dir())).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"tolvane.ANT", "tolvane.OUT", "tolvane.ini"}));
  }
  // The window is still set to eight threads, so this failure happens in a parallel sweep.
  Ui(w).Text1->setText("-3000");
  Ui(w).CmdDraw->click();
  ASSERT_FALSE(prompts.calls.empty());
  EXPECT_EQ(prompts.calls.back().text, GeneralErrorText(9, "Pattern index out of range"));
  // Later points may have been computed on other threads, but just the line before the first
  // failing point is kept. It equals the first line of the good curve.
  EXPECT_EQ(ReadFile("tolvane.OUT"), curve.substr(0, curve.find('\n') + 1));
}

TEST_F(MainWindowTest, FailureWithoutAnEditKeepsTheDisplayCommandsEnabled) {
  StartDrawn();
  MainWindow& w = *window;
  // The curve file cannot be written: a folder stands in its place.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(PathOf("tolvane.OUT"))));
  // A folder cannot be opened for writing as a file, so the sweep fails without any field having
  // been edited.
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(PathOf("tolvane.OUT"))));
  Ui(w).mRedrawGraph->trigger();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, kGeneralTitle);
  // The number and description are left open here; only the fixed beginning of the text is
  // compared.
  EXPECT_TRUE(prompts.calls[0].text.startsWith(
      "A general Error has occured.  Please check to see if all data is enter corectly.\r\n\r\n"
      "Error Code: "));
  // An edit is what disables these commands, not a failure, so they stay available.
  EXPECT_TRUE(Ui(w).mDisplayData->isEnabled());
  EXPECT_TRUE(Ui(w).mDisplayMaximum->isEnabled());
  EXPECT_TRUE(Ui(w).CmdDraw->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).CmdDraw);
}

TEST_F(MainWindowTest, ActivationDrawsOnlyOnTheFirstShowingAndOnReturnFromTheProgramsWindows) {
  StartDrawn();
  MainWindow& w = *window;
  // Drawn: no return redraws.
  ReturnFrom("Form3");
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);

  // Copying sets the last action to Copy, which serves as a marker: a redraw would turn it back to
  // Draw.
  w.CmdCopyToClipboard();
  prompts.Clear();
  // The second marker: a sweep would create the file again.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(PathOf("tolvane.OUT"))));
  // A message box, an input box or a file dialog closing: no sweep.
  ReturnFrom("");
  ReturnFrom("qt_filedialog");
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Copy);
  EXPECT_FALSE(Exists("tolvane.OUT"));

  // Coming back from another program: no sweep.
  emit qApp->focusWindowChanged(nullptr);
  QApplication::setActiveWindow(nullptr);
  QApplication::setActiveWindow(&w);
  Settle();
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Copy);
  EXPECT_FALSE(Exists("tolvane.OUT"));

  // Back from the data list, the print dialog or the credits panel: the graph is redrawn.
  for (const char* name : {"Form3", "Form2", "CreditsPanel"}) {
    // Sets the marker again for each window, so every return has to bring about its own redraw.
    w.CmdCopyToClipboard();
    ReturnFrom(name);
    EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw) << name;
  }
  EXPECT_EQ(LineCount("tolvane.OUT"), 101);
  // The earlier copy message was cleared above, so one is left for each pass of the loop and none
  // for the redraws.
  EXPECT_EQ(prompts.Messages().size(), 3u);  // the three copy messages
}

TEST_F(MainWindowTest, RefusedHeightAtStartUpAsksOncePerActivationNeverInALoop) {
  Model m;
  // Two is just too low, so the first drawing is refused.
  m.height = "2";
  WriteSettings(m);
  Open();
  ASSERT_TRUE(window->Load());
  int shown = 0;
  // Runs while the message is being shown and imitates a real box, which the scripted prompts do
  // not open. If the returning activation started another drawing, the refusal would come again
  // and call this function again.
  prompts.onMessage = [&](const PromptCall&) {
    ++shown;
    // The box takes the activation and gives it back when it closes.
    QWidget box;
    box.show();
    box.activateWindow();
    Settle();
    box.hide();
    window->activateWindow();
    Settle();
  };
  ShowAndActivate();
  // Gives late activation events time to arrive before the count is checked.
  for (int i = 0; i < 5; ++i) Settle();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(prompts.calls[0].title, kHeightTitle);
  // Nothing was drawn, so the graph shows the cleared state and no curve file exists.
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Clear);
  EXPECT_FALSE(Exists("tolvane.OUT"));
  EXPECT_EQ(QApplication::focusWidget(), Ui(*window).Text5);

  // A real return from one of the program's windows asks again, once.
  prompts.onMessage = nullptr;
  ReturnFrom("Form3");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(prompts.Messages().size(), 2u);
}

TEST_F(MainWindowTest, TheStoredSizeIsTheOuterOne) {
  StartDrawn();
  MainWindow& w = *window;
  // 8100 x 4095 twips at 96 dpi, frame included, and the layout made for that width.
  ASSERT_NE(w.frameGeometry().size(), w.size()) << "offscreen windows have a frame";
  // 540 x 273 is 8100 x 4095 twips divided by 15. The inner size is smaller by the frame.
  EXPECT_EQ(w.frameGeometry().size(), QSize(540, 273));
  // 98 % of the outer width is 529.2 pixels; the tolerance of one covers the rounding.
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
  EXPECT_GT(client->height(), 300);
  EXPECT_LE(frame.bottom(), client->height());
  // At least one pixel stays free below the frame's last row.
  EXPECT_GE(client->height() - frame.bottom(), 1);
  EXPECT_LE(button.bottom(), client->height());
  // The widths are shares of the outer width, not of the client area, also when maximised.
  EXPECT_NEAR(button.right() + 1, w.frameGeometry().width() * 0.985, 1.5);
  EXPECT_EQ(graph.top(), 0);
  // The graph ends where the first of the two controls below it begins.
  EXPECT_NEAR(graph.height(), std::min(frame.top(), button.top()), 1);
  EXPECT_NEAR(graph.width(), w.frameGeometry().width() * 0.98, 1);
  EXPECT_EQ(frame.size(), QSize(529, 121));
  // Minimised and restored: the same layout.
  w.showMinimized();
  Settle();
  w.showMaximized();
  Settle();
  // Position and size are compared together, so a frame placed for the minimised size would be
  // noticed.
  EXPECT_EQ(Ui(w).Frame1->geometry(), frame);
  EXPECT_EQ(Ui(w).Graph->geometry(), graph);
}

}  // namespace
}  // namespace tolvane::testing
