// Form1's menu commands driven offscreen: the sample-point count, the Y axis, the clipboard,
// the maximum and the menu's shortcuts from a field.
#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include "calc/sweep.hpp"
#include "common/number_format.hpp"
#include "pictures/graph.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

// The answers are queued in advance and each prompt takes the next one, so the recorded calls show
// the whole dialogue. A count must round to a value from 1 to 32767; anything else brings a
// message and another input box.
TEST_F(MainWindowTest, FixValueAsksAgainBelowOneAndRoundsHalfToEven) {
  WriteSettings(Model());
  Open();
  ASSERT_TRUE(window->Load());
  MainWindow& w = *window;
  const QString prompt =
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.";
  // One per meter is ticked first so that the accepted answer has a tick to move.
  w.CmdOnePerMeter();
  // Two refusals and one accepted answer make five calls: input boxes at 0, 2 and 4, messages at 1
  // and 3. Text that is no number is refused like a value below one, and 2.5 goes to the even
  // neighbour 2.
  prompts.inputAnswers = {"0.5", "abc", "2.5"};
  Ui(w).mFixValue->trigger();
  ASSERT_EQ(prompts.calls.size(), 5u);
  for (int i : {0, 2, 4}) {
    EXPECT_EQ(prompts.calls[i].kind, PromptCall::InputBox);
    EXPECT_EQ(prompts.calls[i].title, "X-axis Setup [Number of Points]");
    EXPECT_EQ(prompts.calls[i].text, prompt);
    // A refused answer is not offered back; the proposal stays at 500.
    EXPECT_EQ(prompts.calls[i].proposed, "500");
  }
  for (int i : {1, 3}) {
    EXPECT_EQ(prompts.calls[i].title, "Number Out of Range.");
    EXPECT_EQ(prompts.calls[i].text, "Please enter a positive value.");
    EXPECT_EQ(prompts.calls[i].icon, MessageIcon::None);
  }
  EXPECT_EQ(w.numberOfSamplePoints(), 2);
  EXPECT_EQ(Caption(), "&Number of Sample Points [2]");
  EXPECT_TRUE(Ui(w).mFixValue->isChecked());
  EXPECT_FALSE(Ui(w).mOnePerMeter->isChecked());

  struct Case {
    QString answer;
    int n;
  };
  for (const Case& c :
       {Case{"1", 1}, Case{"3.5", 4}, Case{"32767", 32767}, Case{"32767.4", 32767}}) {
    // 3.5 rounds up to the even 4, and 32767.4 still rounds down into range, whereas 32767.5 below
    // would become 32768 and is refused.
    prompts.inputAnswers = {c.answer};
    Ui(w).mFixValue->trigger();
    EXPECT_EQ(w.numberOfSamplePoints(), c.n) << c.answer.toStdString();
    EXPECT_EQ(Caption(), "&Number of Sample Points [" + QString::number(c.n) + "]");
  }

  // Above the largest count: said so, then asked again with the largest count proposed.
  for (const char* tooLarge : {"32767.5", "1e9"}) {
    // The calls recorded so far would upset the count of three: input box, message, input box.
    prompts.Clear();
    prompts.inputAnswers = {tooLarge, "7"};
    Ui(w).mFixValue->trigger();
    ASSERT_EQ(prompts.calls.size(), 3u) << tooLarge;
    EXPECT_EQ(prompts.calls[1].kind, PromptCall::Message);
    EXPECT_EQ(prompts.calls[1].title, "Number Out of Range.");
    EXPECT_EQ(prompts.calls[1].text, "The largest number of sample points is 32767.");
    EXPECT_EQ(prompts.calls[2].kind, PromptCall::InputBox);
    EXPECT_EQ(prompts.calls[2].proposed, "32767");
    EXPECT_EQ(w.numberOfSamplePoints(), 7);
  }

  // Cancel changes nothing, the ticks included.
  w.CmdOnePerMeter();
  // With one per meter ticked, a cancelled prompt that still switched the mode would show in the
  // ticks as well as in the count.
  const int n = w.numberOfSamplePoints();
  prompts.inputAnswers = {""};
  Ui(w).mFixValue->trigger();
  EXPECT_EQ(w.numberOfSamplePoints(), n);
  EXPECT_TRUE(Ui(w).mOnePerMeter->isChecked());
  EXPECT_FALSE(Ui(w).mFixValue->isChecked());
}

// While one per meter is ticked, the count is recomputed from the distance on each text change,
// not only when the command is chosen. The caption has to follow it.
TEST_F(MainWindowTest, OnePerMeterFollowsTheDistance) {
  WriteSettings(Model());
  Open();
  ASSERT_TRUE(window->Load());
  MainWindow& w = *window;
  Ui(w).Text1->setText("1000");
  Ui(w).mOnePerMeter->trigger();
  EXPECT_EQ(w.numberOfSamplePoints(), 1000);
  EXPECT_EQ(Caption(), "&Number of Sample Points [1000]");
  EXPECT_TRUE(Ui(w).mOnePerMeter->isChecked());
  EXPECT_FALSE(Ui(w).mFixValue->isChecked());

  Type(Ui(w).Text1, "25");
  EXPECT_EQ(Caption(), "&Number of Sample Points [25]");
  QTest::keyClicks(Ui(w).Text1, ".5");  // 25.5 goes to the even neighbour
  EXPECT_EQ(w.numberOfSamplePoints(), 26);
  Type(Ui(w).Text1, "40000");  // beyond the count's range: the count stays
  // The distance arrives key by key, so the count passes through 4, 40, 400 and 4000. The last key
  // makes 40000, above 32767, and leaves the count at 4000 rather than at the earlier 26.
  EXPECT_EQ(w.numberOfSamplePoints(), 4000);
  EXPECT_EQ(Caption(), "&Number of Sample Points [4000]");
  Ui(w).mOnePerMeter->trigger();
  EXPECT_EQ(w.numberOfSamplePoints(), 4000);
  EXPECT_TRUE(Ui(w).mOnePerMeter->isChecked());

  // Opening the submenu enables the button, and nothing else.
  w.DrawGraph();
  Ui(w).Text1->setText("4");
  w.DrawGraph();
  // A count of 4 is the number of intervals: points at 0, 1, 2, 3 and 4 meters give five lines.
  EXPECT_EQ(LineCount("tolvane.OUT"), 5);
  EXPECT_EQ(ReadFile("tolvane.OUT").substr(0, 4), " 0  ");
  ExpectCurrent();
  // The graph is current, so the button starts out disabled. The data command staying enabled
  // tells this apart from an edit, which would disable it.
  Ui(w).mNumberOfSamplePoints->popup(QPoint(0, 0));
  Ui(w).mNumberOfSamplePoints->hide();
  EXPECT_TRUE(Ui(w).CmdDraw->isEnabled());
  EXPECT_TRUE(Ui(w).mDisplayData->isEnabled());
}

// Changing the Y axis must only show the existing series differently. The curve file and the
// maximum are therefore recorded before the change and compared after it.
TEST_F(MainWindowTest, YAxisCommandsRedrawTheSameSeries) {
  WriteSettings(Model());
  Open();
  ASSERT_TRUE(window->Load());
  MainWindow& w = *window;
  // Before any sweep: ticks and type only.
  Ui(w).mYLog->trigger();
  EXPECT_TRUE(Ui(w).mYLog->isChecked());
  EXPECT_FALSE(Ui(w).mYLinear->isChecked());
  EXPECT_EQ(Ui(w).Graph->graphType(), GraphType::LogLin);
  EXPECT_EQ(Ui(w).Graph->secondYAxisSetting(), 0);
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Clear);
  // Outside an exclusive group, trigger() flips a checkable QAction, so choosing the current axis
  // again could otherwise clear its tick.
  Ui(w).mYLog->trigger();  // again: still ticked
  EXPECT_TRUE(Ui(w).mYLog->isChecked());

  ShowAndActivate();
  ExpectCurrent();
  const std::string curve = ReadFile("tolvane.OUT");
  const double max = w.maximum().maxPowerDensity;
  // The copy changes the last action from Draw to Copy, so the Draw found after the next command
  // can only come from that command.
  w.CmdCopyToClipboard();
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Copy);
  Ui(w).mYLinear->trigger();
  EXPECT_TRUE(Ui(w).mYLinear->isChecked());
  EXPECT_FALSE(Ui(w).mYLog->isChecked());
  EXPECT_EQ(Ui(w).Graph->graphType(), GraphType::Line);
  EXPECT_EQ(Ui(w).Graph->secondYAxisSetting(), 1);
  EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw);
  EXPECT_EQ(ReadFile("tolvane.OUT"), curve);
  EXPECT_EQ(w.maximum().maxPowerDensity, max);
  ExpectCurrent();  // not stale
}

TEST_F(MainWindowTest, CopyPutsThePictureOnTheClipboardAndSaysSo) {
  WriteSettings(Model());
  Open();
  ASSERT_TRUE(window->Load());
  // Emptied first, so that an image left by an earlier test cannot satisfy the check below.
  QApplication::clipboard()->clear();
  Ui(*window).mCopyToClipboard->trigger();  // also before the first sweep
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, "Clipboard");
  EXPECT_EQ(prompts.calls[0].text, "Graph Copied to the Clipboard");
  EXPECT_EQ(prompts.calls[0].icon, MessageIcon::None);
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Copy);
}

// The maximum belongs to the last sweep, but the resolution in the note is read when the message
// is built. The two can therefore describe different counts.
TEST_F(MainWindowTest, DisplayMaximumReportsTheLastSweepAndTheCurrentCount) {
  StartDrawn();
  MainWindow& w = *window;
  PatternTable unity;
  unity.Horizontal.fill(1);
  unity.Vertical.fill(1);
  // The expected maximum is computed at point 0 with a pattern of ones, matching the unity antenna
  // of the drawn model. The literal below pins the result, so the message is not merely compared
  // with whatever ComputePoint returns.
  const double p0 =
      ComputePoint(ReadSweepInputs("100", "100", "100", "10", "1", "1", 100), unity, 0).P;
  EXPECT_NEAR(p0, 104.406, 1e-3);
  QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, "Maximum Value of Graph.");
  EXPECT_EQ(prompts.calls[0].text,
            "The Max Power Density was found to be " + QString::fromStdString(FormatGeneral(p0)) +
                QString::fromUtf8(" \u00b5W/cm\u00b2 at 0 meters.\r\n\r\nNote: Graph resolution "
                                  "is 100 points."));
  EXPECT_EQ(prompts.calls[0].icon, MessageIcon::None);

  // A new count without a new sweep: the old maximum, the new count.
  prompts.inputAnswers = {"250"};
  Ui(w).mFixValue->trigger();
  prompts.Clear();
  w.CmdDisplayMaximum();
  // The curve on screen still has 100 intervals; only the note has moved on to 250.
  EXPECT_TRUE(prompts.calls[0].text.endsWith("Note: Graph resolution is 250 points."));

  // Disabled, the shortcut does nothing.
  Ui(w).Text1->setText("50");
  prompts.Clear();
  QTest::keyClick(&w, Qt::Key_M, Qt::ControlModifier);
  QTest::keyClick(&w, Qt::Key_D, Qt::ControlModifier);
  EXPECT_TRUE(prompts.calls.empty());
}

// Negative powers make the densities negative, so none exceeds the starting maximum of 0 and no
// distance is recorded. The message then has two spaces before "meters", while the curve file
// still receives the negative values.
TEST_F(MainWindowTest, MaximumNeverFoundShowsNoDistance) {
  Model m;
  m.horizontalErp = "-100";
  m.verticalErp = "-100";
  StartDrawn(m);
  window->CmdDisplayMaximum();
  EXPECT_TRUE(prompts.calls[0].text.startsWith(
      QString::fromUtf8("The Max Power Density was found to be 0 \u00b5W/cm\u00b2 at  meters.")))
      << prompts.calls[0].text.toStdString();
  EXPECT_EQ(ReadFile("tolvane.OUT").substr(0, 4), " 0 -");
}

// Which keys a field claims for its own editing follows the platform's keyboard scheme: on X11
// a line edit takes Ctrl+E (to the end of the line), and the offscreen platform claims none of
// the menu's keys. So the test runs once more under an X server, as the program does on a
// desktop.
TEST_F(MainWindowTest, EveryMenuShortcutWorksWhileAFieldHasTheFocus) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfb.isEmpty()) GTEST_SKIP() << "needs xvfb-run for an X server";
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QString output;
    int status = -1;
    // Another X server starting at the same moment can take the display number chosen.
    for (int attempt = 0; attempt < 3 && !output.contains(QStringLiteral("[ RUN ")); ++attempt) {
      QProcess run;
      run.setProcessEnvironment(env);
      run.setProcessChannelMode(QProcess::MergedChannels);
      run.start(xvfb, {QStringLiteral("-a"), QCoreApplication::applicationFilePath(),
                       QStringLiteral("--gtest_filter=%1.%2")
                           .arg(QString::fromLatin1(test->test_suite_name()),
                                QString::fromLatin1(test->name()))});
      ASSERT_TRUE(run.waitForFinished(120000));
      output = QString::fromLocal8Bit(run.readAll());
      status = run.exitCode();
    }
    EXPECT_EQ(status, 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    return;
  }

  StartDrawn();
  int checked = 0;
  for (QAction* action : window->findChildren<QAction*>()) {
    if (action->shortcut().isEmpty()) continue;
    SCOPED_TRACE(action->objectName().toStdString());
    ASSERT_TRUE(action->isEnabled());
    // Whatever the last command opened goes, and the focus is back in a field.
    for (QWidget* other : QApplication::topLevelWidgets()) {
      if (other != window.get() && other->isVisible()) other->close();
    }
    QApplication::setActiveWindow(window.get());
    Settle();
    QLineEdit* field = Ui(*window).Text3;
    field->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), field);
    prompts.fileAnswers = {std::nullopt};  // Open is cancelled
    int fired = 0;
    const auto counted = QObject::connect(action, &QAction::triggered, [&] { ++fired; });
    const QKeyCombination key = action->shortcut()[0];
    QTest::keyClick(field, key.key(), key.keyboardModifiers());
    QObject::disconnect(counted);
    EXPECT_EQ(fired, 1);
    ++checked;
  }
  // Open, Print, Display Data, Display Maximum, Display Compliance, Field Map and Site Plan.
  EXPECT_EQ(checked, 7);
}

}  // namespace
}  // namespace tolvane::testing
