// Form1's fields and type list: edits make the graph stale and reach the model, tidying on a
// real focus move, the Enter chain, the keyboard sweep and the wheel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFocusEvent>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <utility>

#include "pictures/graph.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

// The redraw at the top of each pass clears the staleness left by the field before, so each field
// has to cause its own.
TEST_F(MainWindowTest, EveryEditAndTypeChangeMakesTheGraphStale) {
  StartDrawn();
  const Form1Controls ui(*window);
  for (QLineEdit* field : {ui.Text1, ui.Text3, ui.Text4, ui.Text5, ui.Text6, ui.Text7}) {
    window->DrawGraph();
    ExpectCurrent();
    field->setFocus();
    // The cursor goes to the end without a selection, so the 5 is appended and Backspace takes
    // away just that digit. The text ends as it began, and the graph must be stale all the same:
    // an edit counts even when its net effect is nothing.
    field->end(false);
    QTest::keyClick(field, Qt::Key_5);
    QTest::keyClick(field, Qt::Key_Backspace);
    ExpectStale();
  }
  window->DrawGraph();
  ExpectCurrent();
  Ui(*window).Combo1->setCurrentIndex(1);
  ExpectStale();
  // No sweep runs between the choice and this check, so the new type's table has to be there
  // before the next draw.
  EXPECT_EQ(window->patternTable().Vertical[18], 0.5);
}

TEST_F(MainWindowTest, AFocusedUpdateGraphButtonShowsItsFocusFrame) {
  StartDrawn();
  const Form1Controls ui(*window);
  ui.Text1->setText("50");  // stale: the button is enabled
  ASSERT_TRUE(ui.CmdDraw->isEnabled());
  ui.Text7->setFocus(Qt::MouseFocusReason);
  // Both pictures are taken with the button enabled, so the focus is what sets them apart. A
  // disabled button could not take it.
  const QImage unfocused = ui.CmdDraw->grab().toImage();
  ui.CmdDraw->setFocus(Qt::MouseFocusReason);
  ASSERT_EQ(QApplication::focusWidget(), ui.CmdDraw);
  EXPECT_NE(ui.CmdDraw->grab().toImage(), unfocused);
}

TEST_F(MainWindowTest, EveryEditAndChoiceReachesTheModelThatIsSavedAndSwept) {
  StartDrawn();
  const Form1Controls ui(*window);
  const std::pair<QLineEdit*, ModelField> fields[] = {
      {ui.Text1, ModelField::Distance},    {ui.Text3, ModelField::HorizontalErp},
      {ui.Text4, ModelField::VerticalErp}, {ui.Text5, ModelField::AntennaHeight},
      {ui.Text6, ModelField::Elements},    {ui.Text7, ModelField::Spacing}};
  // Each field gets its own number, 40 to 45, so a value that lands in the wrong model field shows
  // up.
  int k = 0;
  for (const auto& [widget, field] : fields) {
    // Typed, then a character that is one byte in the files.
    Type(widget, QString::number(40 + k++));
    widget->insert(QString::fromUtf8("\u00e9"));
    // k has already moved on, hence k - 1: the first field holds 40 and the accented letter,
    // expected as "40" and the single byte E9, where UTF-8 would give two bytes.
    EXPECT_EQ(window->model().Text(field), "4" + std::to_string(k - 1) + "\xE9")
        << widget->objectName().toStdString();
    EXPECT_EQ(window->CurrentModel().Text(field), window->model().Text(field));
  }
  ui.Combo1->setCurrentIndex(0);
  EXPECT_EQ(window->model().antennaType, 0);
  EXPECT_EQ(window->CurrentModel().antennaName, "Unity");
  // Index -1 is a combo box with no choice; the name must empty with it and not keep "Unity".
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
  // The number at the start is kept and the rest dropped: "1,5" ends at the comma and gives 1, and
  // "abc" gives 0. Elements are cut, not rounded, so 3.9 becomes 3. With one element the spacing
  // is forced to 1, whether the elements field (1.9 to 1) or the spacing field is the one left.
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
    // This comes after the two lines above because the field under test may be Text6 or Text7, and
    // the typed text has to win.
    c.field->setText(c.typed);
    w.DrawGraph();
    // False for the last row alone: with two elements a spacing of 0.5 stays as typed.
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
    // The event is sent by hand, so the field sees a loss of focus with this reason while the real
    // focus stays put. Tidying would turn "12 m" into "12".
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
  const QLineEdit* chain[] = {Ui(w).Text3, Ui(w).Text4, Ui(w).Text5, Ui(w).Text6, Ui(w).Text7};
  for (const QLineEdit* next : chain) {
    // The key goes to whichever widget has the focus, so each pass carries on from where the last
    // one ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
  }
  // The graph is current: the button is disabled and the focus stays.
  QTest::keyClick(Ui(w).Text7, Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text7);
  // The edit makes the graph stale, which enables the button. The next key is the keypad's Enter,
  // a different key code from Return, and it must move the focus too.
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
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text5);
  QTest::mouseClick(Ui(w).Label2, Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Combo1);
  QTest::keyClick(&w, Qt::Key_E, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text6);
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
  // A successful sweep disables the button while it has the focus, and Qt then passes the focus
  // along the tab order, where a field or the type list could receive it.
  QTest::keyClick(Ui(w).CmdDraw, Qt::Key_Return);
  ExpectCurrent();

  QStringList before;
  for (QLineEdit* f : fields) before << f->text();
  const int type = Ui(w).Combo1->currentIndex();
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(focus), nullptr) << focus->objectName().toStdString();
  // The 9 would change a line edit and Down would step the type list; either would alter the input
  // behind the curve just drawn.
  QTest::keyClicks(focus, "9");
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
  // Starting at the first entry leaves room for one step down.
  list->setCurrentIndex(0);
  Ui(w).Text1->setFocus();
  auto wheelDown = [list] {
    const QPointF at(list->width() / 2.0, list->height() / 2.0);
    // An angle delta of -120 is one notch towards the user. The event goes straight to the list,
    // whatever has the focus.
    QWheelEvent wheel(at, list->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &wheel);
  };
  wheelDown();
  EXPECT_EQ(list->currentIndex(), 0);
  // The wheel must not pull the focus to the list either, or the next notch would change the type.
  EXPECT_EQ(QApplication::focusWidget(), Ui(w).Text1);

  list->setFocus();
  wheelDown();
  EXPECT_EQ(list->currentIndex(), 1);
}

}  // namespace
}  // namespace tolvane::testing
