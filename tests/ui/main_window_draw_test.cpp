// Form1's sweep: the refused height, failures part way, the same curve on any number of
// threads, and the activations that draw the graph.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QPushButton>
#include <QStringList>
#include <string>
#include <vector>

#include "calc/sweep.hpp"
#include "pictures/graph.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

const QString kGeneralTitle = "A general error has occured.";
const QString kHeightTitle = "Error: Value of the Antenna Height";
const QString kHeightText =
    "An error occured with the entry of antenna height above the ground.  Acceptable values for "
    "antenna radiation center height above ground level must be greater than two meters.";

QString GeneralErrorText(int number, const QString& description) {
  return "A general Error has occured.  Please check to see if all data is enter corectly.\r\n\r\n"
         "Error Code: " +
         QString::number(number) + "   " + description;
}

TEST_F(MainWindowTest, RefusedHeightChangesNothingButTheMaximum) {
  StartDrawn();
  MainWindow& w = *window;
  const std::string curve = ReadFile("tolvane.OUT");
  for (const char* height : {"2", "2 m", "abc", "-5"}) {
    Ui(w).Text5->setText(height);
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
    EXPECT_EQ(w.maximum().maxPowerDensity, 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    prompts.Clear();
  }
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
    int lines;
    std::string erp = "100";
  };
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
    StartDrawn();
    MainWindow& w = *window;
    if (c.onePerMeter) w.CmdOnePerMeter();
    Ui(w).Text1->setText(QString::fromStdString(c.distance));
    Ui(w).Text6->setText(QString::fromStdString(c.elements));
    Ui(w).Text7->setText(QString::fromStdString(c.spacing));
    Ui(w).Text3->setText(QString::fromStdString(c.erp));
    Ui(w).Text5->setFocus();
    Ui(w).CmdDraw->click();
    ASSERT_EQ(prompts.calls.size(), 1u);
    EXPECT_EQ(prompts.calls[0].title, kGeneralTitle);
    EXPECT_EQ(prompts.calls[0].text, GeneralErrorText(c.number, c.description));
    EXPECT_EQ(prompts.calls[0].icon, MessageIcon::Information);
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
  prompts.inputAnswers = {"32767"};
  Ui(w).mFixValue->trigger();
  std::string curve;
  std::vector<double> values;
  SweepMaximum maximum;
  for (unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(threads);
    w.SetSweepThreads(threads);
    Ui(w).mRedrawGraph->trigger();
    ASSERT_TRUE(prompts.calls.empty() || prompts.calls.back().kind == PromptCall::InputBox);
    ASSERT_EQ(LineCount("tolvane.OUT"), 32768);
    std::vector<double> shown;
    const Graph* graph = Ui(w).Graph;
    for (int i = 1; i <= 32768; ++i) shown.push_back(graph->value(i));
    if (threads == 1) {
      curve = ReadFile("tolvane.OUT");
      values = shown;
      maximum = w.maximum();
    }
    EXPECT_TRUE(ReadFile("tolvane.OUT") == curve);
    EXPECT_TRUE(shown == values);
    EXPECT_EQ(w.maximum().maxPowerDensity, maximum.maxPowerDensity);
    EXPECT_EQ(w.maximum().maxDistance, maximum.maxDistance);
    // The previous curve was replaced by renaming: nothing but the program's files is left.
    QStringList files = QDir(QString::fromStdString(Dir())).entryList(QDir::Files | QDir::Hidden);
    files.sort();
    EXPECT_EQ(files, (QStringList{"tolvane.ANT", "tolvane.OUT", "tolvane.ini"}));
  }
  Ui(w).Text1->setText("-3000");
  Ui(w).CmdDraw->click();
  ASSERT_FALSE(prompts.calls.empty());
  EXPECT_EQ(prompts.calls.back().text, GeneralErrorText(9, "Pattern index out of range"));
  EXPECT_EQ(ReadFile("tolvane.OUT"), curve.substr(0, curve.find('\n') + 1));
}

TEST_F(MainWindowTest, FailureWithoutAnEditKeepsTheDisplayCommandsEnabled) {
  StartDrawn();
  MainWindow& w = *window;
  // The curve file cannot be written: a folder stands in its place.
  ASSERT_TRUE(QFile::remove(QString::fromStdString(PathOf("tolvane.OUT"))));
  ASSERT_TRUE(QDir().mkdir(QString::fromStdString(PathOf("tolvane.OUT"))));
  Ui(w).mRedrawGraph->trigger();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, kGeneralTitle);
  EXPECT_TRUE(prompts.calls[0].text.startsWith(
      "A general Error has occured.  Please check to see if all data is enter corectly.\r\n\r\n"
      "Error Code: "));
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

  w.CmdCopyToClipboard();
  prompts.Clear();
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
    w.CmdCopyToClipboard();
    ReturnFrom(name);
    EXPECT_EQ(Ui(w).Graph->lastAction(), GraphAction::Draw) << name;
  }
  EXPECT_EQ(LineCount("tolvane.OUT"), 101);
  EXPECT_EQ(prompts.Messages().size(), 3u);  // the three copy messages
}

TEST_F(MainWindowTest, RefusedHeightAtStartUpAsksOncePerActivationNeverInALoop) {
  Model m;
  m.height = "2";
  WriteSettings(m);
  Open();
  ASSERT_TRUE(window->Load());
  int shown = 0;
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
  for (int i = 0; i < 5; ++i) Settle();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(prompts.calls[0].title, kHeightTitle);
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Clear);
  EXPECT_FALSE(Exists("tolvane.OUT"));
  EXPECT_EQ(QApplication::focusWidget(), Ui(*window).Text5);

  // A real return from one of the program's windows asks again, once.
  prompts.onMessage = nullptr;
  ReturnFrom("Form3");
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(prompts.Messages().size(), 2u);
}

}  // namespace
}  // namespace tolvane::testing
