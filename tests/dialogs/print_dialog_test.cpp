/*
 * Drives the print dialog with clicks and keys against a fake main window and fake prompts, and
 * checks what is printed, shown and restored. Printing goes to a PDF in a temporary directory,
 * which the tests turn into an image or text with pdftoppm and pdftotext. FakeTarget records the
 * calls that change colours or print the graph, and FakePrompts records the messages and setup
 * requests. The dialog is held by a QPointer, so a null pointer after Settle means it closed and
 * was deleted. The last tests run a nested modal loop from the setup prompt, to check that the
 * dialog outlives it.
 */
#include "dialogs/print_dialog.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "common/failure.hpp"
#include "dialogs/secondary_windows.hpp"
#include "dialogs_test_support.hpp"
#include "tests/support/fake_prompts.hpp"

namespace tolvane {
namespace {

using testing::Activate;
using testing::FakePrompts;
using testing::FakeTarget;
using testing::Settle;

class PrintDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Activate(&target.window);
    pdf = dir.filePath("page.pdf");
    prompts.PrintToPdf(pdf);
    dialog = qobject_cast<PrintDialog*>(OpenPrintDialog(target, prompts));
    ASSERT_TRUE(dialog);
    Settle();
  }
  // Runs before the members are destroyed, so the dialog goes while the target and the prompts it
  // was opened with still exist.
  void TearDown() override { delete dialog.data(); }

  // The page as an image, and its text.
  QImage PageImage() {
    // 48 dots an inch keeps the image small, and -singlefile makes the output page.png, with no
    // page number in the name. execute() waits until the tool has ended, so the image can be
    // loaded at once.
    QProcess::execute("pdftoppm", {"-png", "-r", "48", "-singlefile", pdf, dir.filePath("page")});
    return QImage(dir.filePath("page.png"));
  }
  QString PageText() {
    QProcess p;
    // The dash sends the text to standard output, which is read only after the process has
    // finished.
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
  }

  QTemporaryDir dir;
  QString pdf;
  FakeTarget target;
  FakePrompts prompts;
  QPointer<PrintDialog> dialog;
};

TEST_F(PrintDialogTest, OpensWithScreenSelectedAndHighResNeverSelectable) {
  EXPECT_EQ(dialog->windowTitle(), "Print");
  const std::pair<const char*, const char*> captions[] = {
      {"Command3D1", "&Print"}, {"Command3D3", "&Setup..."}, {"Command3D2", "&Cancel"},
      {"Option3D1", "&Screen"}, {"Option3D2", "&Graph"},     {"Option3D3", "&High Res."}};
  for (const auto& [name, caption] : captions) {
    auto* button = dialog->findChild<QAbstractButton*>(name);
    ASSERT_TRUE(button) << name;
    EXPECT_EQ(button->text(), caption);
  }
  EXPECT_EQ(dialog->findChild<QGroupBox*>("Frame3D1")->title(), "Options");
  EXPECT_TRUE(dialog->Option3D1->isChecked());
  EXPECT_FALSE(dialog->Option3D3->isEnabled());
  EXPECT_EQ(dialog->centralWidget()->size(), QSize(241, 156));  // 3615 x 2340 twips at 96 dpi
  EXPECT_EQ(QApplication::focusWidget(), dialog->Command3D1);

  // Neither a click nor the Alt+H shortcut may take the selection away from "Screen".
  QTest::mouseClick(dialog->Option3D3, Qt::LeftButton);
  QTest::keyClick(dialog, Qt::Key_H, Qt::AltModifier);
  EXPECT_TRUE(dialog->Option3D1->isChecked());
  dialog->Option3D2->setFocus();
  // Space selects "Graph", next to the disabled option. The arrow keys then go both ways through
  // the group and must step over "High Res." each time, for the selection and for the focus.
  QTest::keyClick(dialog->Option3D2, Qt::Key_Space);
  for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_Right}) {
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(dialog->Option3D3->isChecked());
    EXPECT_NE(QApplication::focusWidget(), dialog->Option3D3);
  }
}

TEST_F(PrintDialogTest, ReturnOrEnterOnAFocusedButtonPressesIt) {
  struct Case {
    const char* name;
    Qt::Key key;
    // A pointer to member, since the dialog may be a new one by the time the case runs; it is
    // applied to whichever dialog is open then.
    QPushButton* PrintDialog::*button;
    bool setup, closes;
  };
  const Case cases[] = {
      {"Return on Setup", Qt::Key_Return, &PrintDialog::Command3D3, true, false},
      {"Enter on Setup", Qt::Key_Enter, &PrintDialog::Command3D3, true, false},
      {"Return on Cancel", Qt::Key_Return, &PrintDialog::Command3D2, false, true},
      {"Return on Print", Qt::Key_Return, &PrintDialog::Command3D1, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.Clear();
    // Cancel closes the dialog, so the case after it needs a new one; the setup cases leave theirs
    // open.
    if (!dialog) {
      dialog = qobject_cast<PrintDialog*>(OpenPrintDialog(target, prompts));
      Settle();
    }
    QPushButton* button = (*dialog).*c.button;
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(button, c.key);
    Settle();
    // The calls were cleared at the start of the case, so a setup request found here comes from
    // this key press.
    EXPECT_EQ(!prompts.calls.empty() && prompts.calls[0].kind == testing::PromptCall::PrinterSetup,
              c.setup);
    EXPECT_EQ(dialog.isNull(), c.closes);
  }
  EXPECT_TRUE(QFile::exists(pdf)) << "Return on Print printed";
}

TEST_F(PrintDialogTest, FocusAndDisabledStateCanBeSeen) {
  // The same button focused and not, the focus given by the program or a click.
  dialog->Command3D2->setFocus(Qt::OtherFocusReason);
  // "Print" has the focus when the dialog opens, so the focus was moved to "Cancel" first;
  // otherwise both images would show the focused state.
  const QImage unfocused = dialog->Command3D1->grab().toImage();
  dialog->Command3D1->setFocus(Qt::OtherFocusReason);
  EXPECT_NE(dialog->Command3D1->grab().toImage(), unfocused);

  // Disabled, "High Res." is written in grey, not in the black of "Graph".
  auto darkest = [](QWidget* w) {
    const QImage image = w->grab().toImage();
    // Starts at white and keeps the lowest grey value, so a single dark pixel of the caption
    // decides the result.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
  };
  // The limits lie well apart, 40 and 80, so that small differences in how text is drawn do not
  // matter.
  EXPECT_LT(darkest(dialog->Option3D2), 40);
  EXPECT_GT(darkest(dialog->Option3D3), 80);
}

TEST_F(PrintDialogTest, TabOrder) {
  // Begins at "Print", focused on opening; the fourth Tab has to come round to it again.
  const std::vector<QWidget*> expected = {dialog->Command3D2, dialog->Option3D1, dialog->Command3D3,
                                          dialog->Command3D1};
  // Only the selected option of the group takes part in the tab chain.
  for (QWidget* next : expected) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
  }
}

TEST_F(PrintDialogTest, ScreenPrintsTheWindowWhiteAndRestoresItsColours) {
  // Starts as true, so the check below also fails if the target is never asked for its printing
  // colours.
  bool dialogVisibleWhilePrinting = true;
  target.onSetColours = [&](bool printing) {
    if (printing) dialogVisibleWhilePrinting = dialog && dialog->isVisible();
  };
  QTest::mouseClick(dialog->Command3D1, Qt::LeftButton);
  Settle();

  EXPECT_TRUE(dialog.isNull());
  EXPECT_FALSE(dialogVisibleWhilePrinting);
  EXPECT_TRUE(target.cursorWasWait);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  // One switch to the printing colours and one back, in that order.
  EXPECT_EQ(target.colourCalls, (std::vector<bool>{true, false}));
  EXPECT_TRUE(target.button.isVisibleTo(&target.window));
  EXPECT_TRUE(prompts.Messages().empty());

  // The window fills the page width; count what lies where the label and the button were.
  const QImage page = PageImage();
  ASSERT_FALSE(page.isNull());
  // Page pixels for each pixel of the 400 wide window. A page 408 pixels wide would give 1.02, and
  // the label's left edge at 20 would land on 20.4, cut to 20.
  const double f = page.width() / 400.0;
  auto count = [&](QRect widgetRect, auto pred) {
    const QRect r(QPoint(widgetRect.left() * f, widgetRect.top() * f),
                  QPoint(widgetRect.right() * f, widgetRect.bottom() * f));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += pred(page.pixelColor(x, y));
    return n;
  };
  auto white = [](QColor c) { return c.red() >= 245 && c.green() >= 245 && c.blue() >= 245; };
  auto dark = [](QColor c) { return c.lightness() < 100; };
  auto darkBlue = [](QColor c) { return c.blue() > 100 && c.red() < 40 && c.green() < 40; };
  // One row short of the 300 high client area, which keeps its bottom edge out of the count.
  const QRect area(0, 0, 400, 299);
  EXPECT_EQ(count(area, darkBlue), 0);
  // f * f turns the area into page pixels; the remaining tenth leaves room for the label's text
  // and blurred edges.
  EXPECT_GT(count(area, white), area.width() * area.height() * f * f * 0.9);
  EXPECT_GT(count(QRect(20, 20, 150, 30), dark), 10) << "the label is on the page";
  // The second predicate counts every pixel, so the two are equal only if the whole place of the
  // button is white.
  EXPECT_EQ(count(QRect(250, 230, 120, 40), white),
            count(QRect(250, 230, 120, 40), [](QColor) { return 1; }))
      << "the button is hidden on paper";
}

TEST_F(PrintDialogTest, GraphIsPrintedByTheTarget) {
  QTest::mouseClick(dialog->Option3D2, Qt::LeftButton);
  QTest::mouseClick(dialog->Command3D1, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(dialog.isNull());
  EXPECT_EQ(target.graphPrints, 1);
  // The graph is printed without touching the window's colours, unlike the screen.
  EXPECT_TRUE(target.colourCalls.empty());
  EXPECT_TRUE(PageText().contains("GRAPH PAGE"));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(PrintDialogTest, NoPrinterOrAFailureGivesAMessageAndTheColoursBack) {
  struct Case {
    const char* name;
    bool graph;
    bool noPrinter;
    const char* textStart;
    const char* code;
  };
  const Case cases[] = {
      {"screen without printer", false, true, "No printer is available.", "482"},
      {"graph without printer", true, true, "No printer is available.", "482"},
      {"graph refused", true, false, "Printing failed.", "483"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.Clear();
    target.colourCalls.clear();
    if (c.noPrinter)
      prompts.SetNoPrinter();
    else
      prompts.PrintToPdf(pdf);
    // Set for every case, so code 482 in "graph without printer" also shows that the missing
    // printer is noticed before the target prints.
    target.graphFailure = [] { throw Failure(FailureKind::PrintFailed); };
    // Opens a dialog only if the last case left none; the test accepts either outcome.
    if (!dialog) dialog = qobject_cast<PrintDialog*>(OpenPrintDialog(target, prompts));
    Settle();
    (c.graph ? dialog->Option3D2 : dialog->Option3D1)->setChecked(true);
    // Starts as true, so the message has to appear and find the wait cursor already taken away.
    bool cursorDuringMessage = true;
    prompts.onMessage = [&](const auto&) { cursorDuringMessage = QApplication::overrideCursor(); };
    QTest::mouseClick(dialog->Command3D1, Qt::LeftButton);
    Settle();

    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, "Tolvane for Windows");
    EXPECT_EQ(messages[0].icon, MessageIcon::None);
    EXPECT_TRUE(messages[0].text.startsWith(c.textStart)) << messages[0].text.toStdString();
    EXPECT_TRUE(messages[0].text.contains(c.code));
    EXPECT_FALSE(cursorDuringMessage);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Either the colours were never changed, or the last call put the normal ones back.
    EXPECT_TRUE(target.colourCalls.empty() || !target.colourCalls.back());
    EXPECT_TRUE(target.button.isVisibleTo(&target.window));
    // The hook refers to a local of this pass, so it must be gone before the pass ends.
    prompts.onMessage = nullptr;
  }
}

TEST_F(PrintDialogTest, SetupKeepsTheDialogOpenAndCancelCloses) {
  QTest::mouseClick(dialog->Option3D2, Qt::LeftButton);
  QTest::mouseClick(dialog->Command3D3, Qt::LeftButton);
  Settle();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].kind, testing::PromptCall::PrinterSetup);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->Option3D2->isChecked());

  QTest::mouseClick(dialog->Command3D2, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(dialog.isNull());
  // Choosing "Graph" and opening the setup must not print anything: no graph, no change of
  // colours, no file.
  EXPECT_EQ(target.graphPrints, 0);
  EXPECT_TRUE(target.colourCalls.empty());
  EXPECT_FALSE(QFile::exists(pdf));
}

// Runs `during` inside a modal dialog of `parent` that stands in for the system print dialog,
// as the user's typing would while it is up.
void RunSystemDialog(QWidget* parent, const std::function<void(QDialog&)>& during) {
  QPointer<QDialog> system = new QDialog(parent);  // goes with its parent, if that is deleted
  system->setModal(true);
  // Queued before exec(), so it runs inside the modal loop. With the dialog as its context, the
  // call is dropped if the dialog is deleted first.
  QTimer::singleShot(0, system, [&] {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    // Handling events, and `during` itself, may delete the dialog, so the pointer is tested again
    // before each use. accept() ends the loop that exec() is waiting in.
    if (system) during(*system);
    if (system) system->accept();
  });
  system->exec();
  delete system.data();
}

TEST_F(PrintDialogTest, StaysOpenWhileTheSystemDialogShowsAnOwnerlessPopup) {
  // Typing a file name into the system dialog opens a completer, a popup without an owner,
  // which takes the focus.
  bool popupHadFocus = false, openDuringPopup = false, openAfterLoop = false;
  // Runs while the dialog is still handling the click on "Setup...", with the window it passes as
  // the parent.
  prompts.onPrinterSetup = [&](QWidget* parent) {
    RunSystemDialog(parent, [&](QDialog&) {
      QListView completer;
      completer.setWindowFlags(Qt::Popup);
      completer.show();
      completer.activateWindow();
      // Plain event handling instead of Settle, which would also force deferred deletions while
      // the system dialog is up.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      popupHadFocus = QGuiApplication::focusWindow() == completer.windowHandle();
      openDuringPopup = dialog && dialog->isVisible();
      completer.close();
    });
    // Taken after the modal loop has ended but before the setup call returns to the dialog.
    openAfterLoop = dialog && dialog->isVisible();
  };
  QTest::mouseClick(dialog->Command3D3, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(popupHadFocus);
  EXPECT_TRUE(openDuringPopup);
  EXPECT_TRUE(openAfterLoop);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isVisible());

  // Still the window it was: Cancel closes it as usual.
  Activate(dialog);
  QTest::mouseClick(dialog->Command3D2, Qt::LeftButton);
  Settle();
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(PrintDialogTest, ClosedDuringTheSystemDialogIsDeletedOnlyAfterItsLoopEnds) {
  // Starts as false, so the test fails if the setup prompt is never reached.
  bool aliveAfterClose = false;
  prompts.onPrinterSetup = [&](QWidget* parent) {
    RunSystemDialog(parent, [&](QDialog&) {
      dialog->close();
      // Settle could carry out the deletion at this point; handling only ordinary events shows
      // whether the dialog survives its close while its own click handler is still running below
      // this loop.
      for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
      aliveAfterClose = !dialog.isNull();
    });
  };
  QTest::mouseClick(dialog->Command3D3, Qt::LeftButton);
  EXPECT_TRUE(aliveAfterClose);
  // The click handler has returned by now, so the deferred deletion can go ahead.
  Settle();
  EXPECT_TRUE(dialog.isNull()) << "deleted once the loop has returned";
}

TEST_F(PrintDialogTest, HelpMessages) {
  EXPECT_EQ(dialog->MenuHelp->title(), "&Help");
  EXPECT_EQ(dialog->MenuScreen->text(), "Print &Screen");
  EXPECT_EQ(dialog->MenuGraph->text(), "Print &Graph");
  dialog->MenuScreen->trigger();
  dialog->MenuGraph->trigger();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].title, "Printing the Screen");
  EXPECT_EQ(messages[0].text,
            "Because of the intensive graphics envolved, printing the Tolvane for Windows form "
            "takes a few minutes.");
  EXPECT_EQ(messages[1].title, "Printing the graph");
  EXPECT_EQ(messages[1].text,
            "When you print just the graph a higher quality image of the graph can be printed "
            "without the entire Tolvane for Windows form.");
  for (const auto& m : messages) EXPECT_EQ(m.icon, MessageIcon::None);
  // Reading the help leaves the dialog open.
  EXPECT_TRUE(dialog);
}

}  // namespace
}  // namespace tolvane
