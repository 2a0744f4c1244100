// Form1 and its files: the settings file at load and unload, Open, Save As, and the fatal
// start without a pattern file.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <new>

#include "files/save_as_file.hpp"
#include "pictures/graph.hpp"
#include "tests/support/test_files.hpp"
#include "tests/ui/window_fixture.hpp"

namespace tolvane::testing {
namespace {

const QString kTitle = "Tolvane for Windows";

class WindowFilesTest : public WindowTest {
 protected:
  QString Path(const std::string& name) const { return QString::fromStdString(PathOf(name)); }
};

TEST_F(WindowFilesTest, MissingPatternFileIsFatalAndNothingIsWritten) {
  WriteSettings(Model());
  Open(/*withPattern=*/false);
  EXPECT_FALSE(window->Load());
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, "Fatal Error");
  EXPECT_EQ(prompts.calls[0].text,
            "Cannot find the file tolvane.ANT.  This file contains the data for the antenna "
            "element gain.  It should be in the working directory as determined by the Program "
            "Manager.\r\rThe current working directory is set to [" +
                QString::fromStdString(Dir()) + "].");
  EXPECT_EQ(prompts.calls[0].icon, MessageIcon::None);
  const std::string settings = ReadFile("tolvane.ini");
  window->close();
  window.reset();
  EXPECT_EQ(ReadFile("tolvane.ini"), settings);
  EXPECT_FALSE(Exists("tolvane.OUT"));
}

TEST_F(WindowFilesTest, HeaderWithoutClosingBracketIsFatalToo) {
  WriteSettings(Model());
  WriteFile("tolvane.ANT", "[Unity\r\n");
  Open(/*withPattern=*/false);
  EXPECT_FALSE(window->Load());
  EXPECT_EQ(prompts.calls.at(0).title, "Fatal Error");
}

TEST_F(WindowFilesTest, PatternFileTooLargeOrNoMemoryAtStartUpIsTheGeneralErrorAndWritesNothing) {
  // Past the pattern reader's limit the file is refused unread; within it, under a tight
  // address-space limit, the read runs out of memory. Either way the cause is shown, not the
  // missing-file message, and the program ends without writing.
  auto loadReports = [this] {
    if (window->Load()) return 2;
    const bool reported = prompts.calls.size() == 1 &&
                          prompts.calls[0].title == "A general error has occured." &&
                          prompts.calls[0].text.endsWith("Error Code: 7   Out of memory");
    window->close();
    return reported ? 0 : 1;
  };
  WriteSettings(Model());
  const std::string settings = ReadFile("tolvane.ini");
  WriteFile("tolvane.ANT", "[Unity]\r\n");
  ASSERT_TRUE(test_support::MakeSparseFile(PathOf("tolvane.ANT"), off_t{64} << 30));
  Open(/*withPattern=*/false);
  EXPECT_EQ(test_support::ExitCodeWithLittleMemory(loadReports), 0);
  EXPECT_EQ(ReadFile("tolvane.ini"), settings);

#if !defined(__SANITIZE_ADDRESS__)  // it aborts on a failed allocation instead of throwing
  // A fresh process (the death test runs this test again in one): no heap freed by earlier
  // tests can hold the file.
  WriteFile("tolvane.ANT", "[Unity]\r\n");
  ASSERT_TRUE(test_support::MakeSparseFile(PathOf("tolvane.ANT"), off_t{15} << 20));
  Open(/*withPattern=*/false);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!test_support::LimitAddressSpace(rlim_t{4} << 20)) ::_exit(90);
        ::_exit(loadReports());
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile("tolvane.ini"), settings);
#endif
}

// Not in the AddressSanitizer build: it aborts on a failed allocation instead of throwing.
#if !defined(__SANITIZE_ADDRESS__)
TEST_F(WindowFilesTest, NoMemoryForTheChosenTypesPatternIsReportedAsAGeneralError) {
  StartDrawn();
  // The pattern file becomes a sparse file far larger than the child may allocate.
  ASSERT_TRUE(test_support::MakeSparseFile(PathOf("tolvane.ANT"), off_t{64} << 30));
  QComboBox* list = Ui(*window).Combo1;
  const int code = test_support::ExitCodeWithLittleMemory([&] {
    try {
      list->setCurrentIndex(1);
    } catch (const std::bad_alloc&) {
      return 3;  // out through the list's change signal
    }
    const bool reported = prompts.calls.size() == 1 &&
                          prompts.calls[0].title == "A general error has occured." &&
                          prompts.calls[0].text.endsWith("Error Code: 7   Out of memory");
    return reported ? 0 : 1;
  });
  EXPECT_EQ(code, 0);
}
#endif

TEST_F(WindowFilesTest, MissingSettingsFileIsReportedAndStartUpGoesOn) {
  Open();
  ASSERT_TRUE(window->Load());
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, kTitle);
  EXPECT_EQ(prompts.calls[0].text,
            "Loading Error:\r PreOpen " + Path("tolvane.ini") + "\r53\rFile not found");
  EXPECT_EQ(prompts.calls[0].icon, MessageIcon::None);
  MainWindow& w = *window;
  EXPECT_EQ(Ui(w).Combo1->count(), 2);
  EXPECT_EQ(Ui(w).Combo1->currentIndex(), -1);
  EXPECT_TRUE(Ui(w).Text1->text().isEmpty());
  EXPECT_EQ(w.numberOfSamplePoints(), 500);
  EXPECT_EQ(Ui(w).mNumberOfSamplePoints->title(), "&Number of sample points [500]");
  EXPECT_TRUE(Ui(w).mYLinear->isChecked());
  EXPECT_TRUE(Ui(w).mFixValue->isChecked());

  // The first showing then refuses the empty height, once.
  prompts.Clear();
  ShowAndActivate();
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, "Error: Value of the Antenna Height");
}

TEST_F(WindowFilesTest, ClosingWritesTheSettingsFileWithTheCurrentModel) {
  StartDrawn();
  MainWindow& w = *window;
  Ui(w).Text1->setText("150.5");
  Ui(w).Combo1->setCurrentIndex(1);
  w.CmdLogarithmic();
  w.CmdOnePerMeter();
  Ui(w).mExit->trigger();
  EXPECT_FALSE(w.isVisible());
  EXPECT_EQ(ReadFile("tolvane.ini"),
            "Distance (meters)  = 150.5\r\n"
            "Horizontal ERP (W) = 100\r\n"
            "Vertical ERP (W)   = 100\r\n"
            "Antenna Height (m) = 10\r\n"
            "Antenna Type       = 2     'Half\r\n"
            "Number of Elements = 1\r\n"
            "Element Spacing    = 1\r\n"
            "Y-axis (Linear)    = 0\r\n"
            "X-axis Setup       = -1, 150\r\n");
  EXPECT_TRUE(prompts.calls.empty());
}

TEST_F(WindowFilesTest, SettingsFileThatCannotBeWrittenIsReportedAndTheWindowStillCloses) {
  StartDrawn();
  // A folder in place of the settings file.
  ASSERT_TRUE(QFile::remove(Path("tolvane.ini")));
  ASSERT_TRUE(QDir().mkdir(Path("tolvane.ini")));
  EXPECT_TRUE(window->close());
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].title, kTitle);
  EXPECT_TRUE(prompts.calls[0].text.startsWith(Path("tolvane.ini") + " Disk Error!\r\n"));
  EXPECT_TRUE(prompts.calls[0].text.endsWith(
      "\r\nThe file is not being shared Correctly for this program."));
}

TEST_F(WindowFilesTest, OpenCancelledDoesNothing) {
  StartDrawn();
  const std::string curve = ReadFile("tolvane.OUT");
  Ui(*window).Text1->setText("50");
  prompts.fileAnswers = {std::nullopt};
  QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].kind, PromptCall::OpenFile);
  EXPECT_EQ(prompts.calls[0].request.title, "File Open");
  EXPECT_EQ(prompts.calls[0].request.filter, "Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*");
  EXPECT_EQ(prompts.calls[0].request.defaultSuffix, "TOL");
  EXPECT_EQ(ReadFile("tolvane.OUT"), curve);
  EXPECT_TRUE(Ui(*window).CmdDraw->isEnabled());  // still stale from the edit
}

TEST_F(WindowFilesTest, OpenReadsTheModelAndRedrawsEvenAfterAFailedRead) {
  StartDrawn();
  Model other;
  other.distance = "40";
  other.xSetup = "0, 20";
  WriteFile("other.TOL", ModelText(other) + "\r\nX (meters)    Y\r\n\r\n 0  1 \r\n");
  prompts.fileAnswers = {Path("other.TOL")};
  Ui(*window).mOpen->trigger();
  EXPECT_EQ(prompts.Messages().size(), 0u);
  EXPECT_EQ(Ui(*window).Text1->text(), "40");
  EXPECT_EQ(LineCount("tolvane.OUT"), 21);
  EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled());
  // The sweep cleared the name the dialog would offer.
  EXPECT_TRUE(window->rememberedFileName().isEmpty());

  // Not a model file: the loading error, then a redraw with what was applied.
  WriteFile("notes.TOL", "Distance (meters)  = 60\r\nsomething else\r\n");
  prompts.Clear();
  prompts.fileAnswers = {Path("notes.TOL")};
  window->CmdOpen();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, kTitle);
  EXPECT_TRUE(messages[0].text.startsWith("Loading Error:\r")) << messages[0].text.toStdString();
  EXPECT_EQ(Ui(*window).Text1->text(), "60");
  const std::string curve = ReadFile("tolvane.OUT");
  const std::size_t last = curve.rfind("\r\n", curve.size() - 3);
  EXPECT_EQ(curve.substr(last + 2, 4), " 60 ");
  EXPECT_EQ(Ui(*window).Graph->lastAction(), GraphAction::Draw);
}

TEST_F(WindowFilesTest, SaveAsWritesTheModelAndTheLastCurve) {
  StartDrawn();
  const std::string curve = ReadFile("tolvane.OUT");
  Ui(*window).Text1->setText("250");  // stale: the new model, the old curve
  prompts.fileAnswers = {Path("kept.TOL")};
  Ui(*window).mSaveAs->trigger();
  EXPECT_TRUE(prompts.Messages().empty());
  ASSERT_EQ(prompts.calls.size(), 1u);
  EXPECT_EQ(prompts.calls[0].request.title, "File Save As");
  EXPECT_EQ(prompts.calls[0].request.filter, "Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*");
  EXPECT_EQ(prompts.calls[0].request.defaultSuffix, "TOL");
  Model m;
  m.distance = "250";
  m.xSetup = "0, 100";
  std::string model = ModelText(m);
  model.replace(model.find("'x"), 2, "'Unity");
  EXPECT_EQ(ReadFile("kept.TOL"), model + "\r\nX (meters)    Y (\xB5W/cm\xB2)\r\n\r\n" + curve);

  // The dialog offers the name again, until a sweep clears it.
  prompts.Clear();
  prompts.fileAnswers = {Path("kept.TOL")};
  window->CmdSaveAs();
  EXPECT_EQ(prompts.calls.at(0).request.fileName, Path("kept.TOL"));
  window->DrawGraph();
  prompts.Clear();
  prompts.fileAnswers = {std::nullopt};
  window->CmdSaveAs();
  EXPECT_TRUE(prompts.calls.at(0).request.fileName.isEmpty());
}

TEST_F(WindowFilesTest, SaveAsCancelledIsReportedAndWritesNothing) {
  StartDrawn();
  prompts.fileAnswers = {std::nullopt};
  window->CmdSaveAs();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, kTitle);
  EXPECT_EQ(messages[0].text, "Save As Error\r\r32755\rCancel was selected");
  EXPECT_EQ(messages[0].icon, MessageIcon::None);
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 3);  // .ANT, .ini, .OUT
}

TEST_F(WindowFilesTest, SaveAsBeforeAnyGraphKeepsTheModelLinesAndNamesTheCurveFile) {
  WriteSettings(Model());
  Open();
  ASSERT_TRUE(window->Load());
  prompts.fileAnswers = {Path("early.TOL")};
  window->CmdSaveAs();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, kTitle);
  EXPECT_TRUE(messages[0].text.startsWith("Save As Error\rOpening: tolvane.Out\r53\r"))
      << messages[0].text.toStdString();
  EXPECT_EQ(LineCount("early.TOL"), 9);
}

// The window's own curve file as the chosen file: refused in one message before anything is
// written, where the program's own lock used to be reported and the curve was lost.
TEST_F(WindowFilesTest, SaveAsOntoTheCurveFileIsRefusedAndKeepsTheCurve) {
  StartDrawn();
  const std::string curve = ReadFile("tolvane.OUT");
  prompts.fileAnswers = {Path("tolvane.OUT")};
  window->CmdSaveAs();
  const auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].title, kTitle);
  EXPECT_EQ(messages[0].text, "Save As Error\rOpening: " + Path("tolvane.OUT") +
                                  "\r412\rFile is one of the files being read");
  EXPECT_EQ(ReadFile("tolvane.OUT"), curve);
}

}  // namespace
}  // namespace tolvane::testing
