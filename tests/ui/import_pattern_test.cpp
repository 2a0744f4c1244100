// File > Import Antenna Pattern: the dialog reads and plots the measured pattern, OK appends
// the type to the working directory's pattern file, and the list gains it with the existing
// types and the selection kept. Bad inputs are named with file and line and write nothing.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcustomplot.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QRadioButton>
#include <functional>
#include <string>
#include <vector>

#include "tests/ui/window_fixture.hpp"
#include "ui/import_pattern_dialog.hpp"

namespace tolvane::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::string Fixture(const std::string& name) {
  return std::string(TOLVANE_FIXTURES) + "/pattern_import/" + name;
}

// The dialog's controls, found by name as the user sees them.
struct ImportControls {
  explicit ImportControls(QDialog& d) : dialog(d) {}
  // Declared before the pointers because members are initialised in order of declaration, and each
  // initialiser below searches this dialog.
  QDialog& dialog;
  QRadioButton* OptBoth = NamedChild<QRadioButton>(dialog, "OptBoth");
  QRadioButton* OptSeparate = NamedChild<QRadioButton>(dialog, "OptSeparate");
  QLineEdit* TxtBoth = NamedChild<QLineEdit>(dialog, "TxtBoth");
  QLineEdit* TxtHorizontal = NamedChild<QLineEdit>(dialog, "TxtHorizontal");
  QLineEdit* TxtVertical = NamedChild<QLineEdit>(dialog, "TxtVertical");
  QPushButton* CmdBrowseBoth = NamedChild<QPushButton>(dialog, "CmdBrowseBoth");
  QPushButton* CmdBrowseHorizontal = NamedChild<QPushButton>(dialog, "CmdBrowseHorizontal");
  QPushButton* CmdBrowseVertical = NamedChild<QPushButton>(dialog, "CmdBrowseVertical");
  QCheckBox* ChkDb = NamedChild<QCheckBox>(dialog, "ChkDb");
  QCheckBox* ChkNormalise = NamedChild<QCheckBox>(dialog, "ChkNormalise");
  QCustomPlot* PatternPlot = NamedChild<QCustomPlot>(dialog, "PatternPlot");
  QLabel* LblSource = NamedChild<QLabel>(dialog, "LblSource");
  QLineEdit* TxtName = NamedChild<QLineEdit>(dialog, "TxtName");
  QLabel* LblResult = NamedChild<QLabel>(dialog, "LblResult");
  QPushButton* Ok = NamedChild<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Ok);
  QPushButton* Cancel =
      NamedChild<QDialogButtonBox>(dialog, "Buttons")->button(QDialogButtonBox::Cancel);

  // The values a graph of the plot holds, in angle order.
  std::vector<double> Values(int graph) const {
    // Graphs 0 and 1 are the horizontal and vertical tables at 5 degree steps; graphs 2 and 3 are
    // the measured points behind them. The plot must have the graph asked for even when no file is
    // loaded, since the pointer is used unchecked.
    std::vector<double> v;
    for (const auto& point : *PatternPlot->graph(graph)->data()) v.push_back(point.value);
    return v;
  }
  std::vector<double> Angles(int graph) const {
    std::vector<double> v;
    for (const auto& point : *PatternPlot->graph(graph)->data()) v.push_back(point.key);
    return v;
  }
};

// Field 0.5 at the horizon, 1 at 10 degrees down, 0.05 from 50 degrees on.
const std::vector<double> kTilt10 = {0.5,  0.75, 1,    0.75, 0.5,  0.35, 0.2,  0.15, 0.1, 0.075,
                                     0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
// Fields 1, 0.4, 0.1, 0 at 0, 30, 60, 90 degrees, rounded to the 4 decimals written.
const std::vector<double> kCoarse = {1,      0.9,  0.8,    0.7,    0.6,  0.5, 0.4,
                                     0.35,   0.3,  0.25,   0.2,    0.15, 0.1, 0.0833,
                                     0.0667, 0.05, 0.0333, 0.0167, 0};

// Entry k belongs to 5 * k degrees, so the 19 entries run from 0 to 90. A wrong size ends this
// function before the loop can index past the shorter vector, but the calling test goes on. The
// tolerance is far below the fourth decimal, so a preview that had not been rounded like the file
// would fail.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected,
                  const char* what) {
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t k = 0; k < expected.size(); ++k) {
    EXPECT_NEAR(actual[k], expected[k], 1e-9) << what << " at " << 5 * k << " degrees";
  }
}

// Runs the import dialog from a script. Start opens a drawn window, Import triggers the menu item
// and hands the open dialog's controls to the script, and Browse answers the file box the script
// opens. The script has to close the dialog itself, with OK or Cancel, and what the import did to
// the file and the list is checked after Import returns.
class ImportPatternTest : public WindowTest {
 protected:
  // A window drawn with the given type (1-based) selected, prompts cleared.
  void Start(int type = 2) {
    Model m;
    // Types count from 1 here but rows of Combo1 from 0, so type 2 is row 1.
    m.type = type;
    StartDrawn(m);
  }
  // Runs File > Import Antenna Pattern with the script as its user; false when the dialog
  // did not appear.
  bool Import(const std::function<void(ImportControls&)>& script) {
    // The hook runs while the menu item is being triggered, so this flag is settled when trigger
    // returns. The hook refers to this flag and to the script by reference and is therefore
    // removed before they go out of scope. An ASSERT that fails in a script leaves the script
    // alone; the test body continues.
    bool ran = false;
    prompts.onDialog = [&](QDialog& d) {
      ran = true;
      ImportControls c(d);
      script(c);
    };
    NamedChild<QAction>(*window, "mImportAntennaPattern")->trigger();
    prompts.onDialog = nullptr;
    return ran;
  }
  // The answer is queued before the click, because the click itself opens the file box and takes
  // it.
  void Browse(QPushButton* browse, const std::string& path) {
    prompts.fileAnswers.push_back(QString::fromStdString(path));
    browse->click();
  }
  QStringList TypeNames() const {
    QStringList names;
    for (int i = 0; i < Ui(*window).Combo1->count(); ++i) {
      names << Ui(*window).Combo1->itemText(i);
    }
    return names;
  }
};

TEST_F(ImportPatternTest, MenuItemSitsInFileBeforeRedrawWithTheOtherItemsInOrder) {
  Start();
  std::vector<QString> names;
  for (QAction* a : Ui(*window).mFile->actions()) names.push_back(a->objectName());
  // Gives the position in the menu, or names.size() for a name that is not there. If the import
  // item were missing, the adjacency check below would compare names.size() + 1 with a smaller
  // number and fail.
  auto at = [&](const char* name) {
    return std::find(names.begin(), names.end(), QString::fromLatin1(name)) - names.begin();
  };
  const char* ownItems[] = {"mOpen",         "mSaveAs",          "mPrint",
                            "mPrinterSetup", "mCopyToClipboard", "mblanka",
                            "mRedrawGraph",  "mBlankf",          "mExit"};
  // Compares neighbours, so an item added between two of them does not disturb the check as long
  // as their order holds.
  for (std::size_t i = 1; i < std::size(ownItems); ++i) {
    EXPECT_LT(at(ownItems[i - 1]), at(ownItems[i])) << ownItems[i];
  }
  EXPECT_LT(at("mCopyToClipboard"), at("mImportAntennaPattern"));
  EXPECT_EQ(at("mImportAntennaPattern") + 1, at("mblanka"));
  EXPECT_EQ(NamedChild<QAction>(*window, "mImportAntennaPattern")->text(),
            QStringLiteral("&Import Antenna Pattern..."));
}

TEST_F(ImportPatternTest, MsiFileIsPlottedNamedAndAppendedWithTheListAndSelectionKept) {
  Start(2);  // "Half"
  // A copy, not a reference, so that it still holds the table from before the import when the two
  // are compared at the end.
  const PatternTable before = window->patternTable();
  ASSERT_TRUE(Import([&](ImportControls& c) {
    EXPECT_EQ(c.dialog.windowTitle(), QStringLiteral("Import Antenna Pattern"));
    EXPECT_FALSE(c.Ok->isEnabled());
    Browse(c.CmdBrowseBoth, Fixture("tilt10.msi"));
    const PromptCall& open = prompts.calls.back();
    EXPECT_EQ(open.kind, PromptCall::OpenFile);
    EXPECT_EQ(open.request.title, QStringLiteral("Import Antenna Pattern"));
    // Before writing: both tables plotted against the angle, the measured points, the name.
    ExpectValues(c.Values(0), kTilt10, "horizontal");
    ExpectValues(c.Values(1), kTilt10, "vertical");
    EXPECT_EQ(c.Angles(0).back(), 90);
    // The plot shows the measured points from the horizon down to 90 degrees: ten of them here,
    // although the label counts the 36 points of the file's block.
    EXPECT_EQ(c.Angles(2), (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(c.TxtName->text(), QStringLiteral("Tilted beam 10"));
    EXPECT_THAT(c.LblSource->text().toStdString(),
                HasSubstr("36 VERTICAL points used, the HORIZONTAL block (azimuth pattern, 4 "
                          "points) not used"));
    EXPECT_EQ(c.LblResult->text(),
              QStringLiteral("\"Tilted beam 10\" becomes type 3 of tolvane.ANT."));
    EXPECT_EQ(ReadFile("tolvane.ANT"), kPatternFile);  // nothing written yet
    // With the proposed name selected, the typed letters replace it instead of being added to it.
    c.TxtName->selectAll();
    QTest::keyClicks(c.TxtName, QStringLiteral("Beam"));
    EXPECT_EQ(c.LblResult->text(), QStringLiteral("\"Beam\" becomes type 3 of tolvane.ANT."));
    ASSERT_TRUE(c.Ok->isEnabled());
    c.Ok->click();
  }));
  EXPECT_TRUE(prompts.Messages().empty());
  // One file was given for both tables, so the same line is expected twice. Fields are written
  // with four decimals, 0.075 as 0.0750, and lines end in CR LF.
  const std::string values =
      " = 0.5000, 0.7500, 1.0000, 0.7500, 0.5000, 0.3500, 0.2000, 0.1500, 0.1000, 0.0750, "
      "0.0500, 0.0500, 0.0500, 0.0500, 0.0500, 0.0500, 0.0500, 0.0500, 0.0500\r\n";
  // Compares the whole file: the earlier bytes must stand unchanged at the front, with the new
  // section after them.
  EXPECT_EQ(ReadFile("tolvane.ANT"),
            std::string(kPatternFile) +
                "\r\n; Imported pattern: relative field at 0, 5, ... 90 degrees below the "
                "horizon.\r\n[Beam]\r\nHorizontal Data" +
                values + "Vertical Data" + values);
  EXPECT_EQ(TypeNames(), (QStringList{"Unity", "Half", "Beam"}));
  EXPECT_EQ(Ui(*window).Combo1->currentIndex(), 1);
  // antennaType counts from 0, so the type 2 given to Start is 1 here. Adding a type at the end
  // leaves the numbers of the earlier ones as they were.
  EXPECT_EQ(window->model().antennaType, 1);
  EXPECT_EQ(window->patternTable().Horizontal, before.Horizontal);
  // The model did not change: the graph stays current.
  EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled());
  EXPECT_TRUE(Ui(*window).mDisplayMaximum->isEnabled());
  // The new type is there to choose, read from the file.
  Ui(*window).Combo1->setCurrentIndex(2);
  // Entry 1 is the field at 5 degrees, 0.75 in kTilt10.
  EXPECT_NEAR(window->patternTable().Vertical[1], 0.75, 1e-12);
}

TEST_F(ImportPatternTest, SeparateFilesGiveTheTwoTablesAndATypedPathIsReadOnEnter) {
  Start();
  ASSERT_TRUE(Import([&](ImportControls& c) {
    c.OptSeparate->click();
    EXPECT_FALSE(c.TxtBoth->isEnabled());
    Browse(c.CmdBrowseHorizontal, Fixture("isotropic.msi"));
    // One table of the two is not enough for OK.
    EXPECT_FALSE(c.Ok->isEnabled());
    // The empty field's Browse starts in the folder the last file was read from.
    prompts.fileAnswers.push_back(std::nullopt);
    // The empty answer stands for a file box that the user cancels. The click therefore chooses
    // nothing, and the vertical file is still asked for afterwards; what counts is the folder the
    // request began in.
    c.CmdBrowseVertical->click();
    EXPECT_EQ(
        prompts.calls.back().request.fileName.toStdString(),
        QFileInfo(QString::fromStdString(Fixture("isotropic.msi"))).absolutePath().toStdString());
    EXPECT_THAT(c.LblSource->text().toStdString(), HasSubstr("Vertical: choose a pattern file."));
    // Enter in a path reads the file and leaves the dialog open.
    c.TxtVertical->setFocus();
    QTest::keyClicks(c.TxtVertical, QString::fromStdString(Fixture("coarse.csv")));
    // QDialog passes a Return that a field leaves unhandled on to its default button, which could
    // close the dialog before the checks that follow.
    QTest::keyClick(c.TxtVertical, Qt::Key_Return);
    EXPECT_TRUE(c.dialog.isVisible());
    ExpectValues(c.Values(0), std::vector<double>(19, 1.0), "horizontal");
    // The file has four points and the table is interpolated linearly between them. At 5 degrees
    // that gives 1 - 0.6 * 5 / 30 = 0.9, and at 65 degrees 0.1 - 0.1 * 5 / 30 = 0.08333, shown as
    // 0.0833 because the preview is already rounded as the file will be.
    ExpectValues(c.Values(1), kCoarse, "vertical");
    EXPECT_EQ(c.Values(3), (std::vector<double>{1, 0.4, 0.1, 0}));
    // The MSI file's own name comes first.
    EXPECT_EQ(c.TxtName->text(), QStringLiteral("Isotropic test radiator"));
    c.Ok->click();
  }));
  EXPECT_TRUE(prompts.Messages().empty());
  const std::string file = ReadFile("tolvane.ANT");
  EXPECT_THAT(file, HasSubstr("[Isotropic test radiator]\r\nHorizontal Data = 1.0000, 1.0000, "));
  EXPECT_THAT(file, HasSubstr("\r\nVertical Data = 1.0000, 0.9000, 0.8000, 0.7000, 0.6000, 0.5000, "
                              "0.4000, 0.3500, 0.3000, 0.2500, 0.2000, 0.1500, 0.1000, 0.0833, "
                              "0.0667, 0.0500, 0.0333, 0.0167, 0.0000\r\n"));
  EXPECT_EQ(TypeNames(), (QStringList{"Unity", "Half", "Isotropic test radiator"}));
}

TEST_F(ImportPatternTest, NameFollowsTheFileUntilTypedAndAnEmptyOneIsFilledAgain) {
  Start();
  // Neither file carries a name of its own, so the proposal is the file's name without its
  // extension.
  WriteFile("panel.csv", "0,1\r\n90,0.5\r\n");
  WriteFile("other.csv", "0,1\r\n90,0.2\r\n");
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, PathOf("panel.csv"));
    EXPECT_EQ(c.TxtName->text(), QStringLiteral("panel"));
    c.TxtName->selectAll();
    QTest::keyClicks(c.TxtName, QStringLiteral("My panel"));
    // A new file would propose "other", but it must not overwrite what the user typed.
    Browse(c.CmdBrowseBoth, PathOf("other.csv"));
    EXPECT_EQ(c.TxtName->text(), QStringLiteral("My panel"));
    c.TxtName->selectAll();
    QTest::keyClick(c.TxtName, Qt::Key_Delete);
    EXPECT_FALSE(c.Ok->isEnabled());
    EXPECT_EQ(c.LblResult->text(), QStringLiteral("The type name is empty."));
    // Emptying the field gives up the typed name, so the next file read may propose one again.
    Browse(c.CmdBrowseBoth, PathOf("panel.csv"));
    EXPECT_EQ(c.TxtName->text(), QStringLiteral("panel"));
    c.Cancel->click();
  }));
}

TEST_F(ImportPatternTest, CancelWritesNothingAndKeepsTheList) {
  Start();
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, Fixture("tilt10.msi"));
    // OK could have been pressed at this point: the file was read and had a name. Cancel must drop
    // that finished preview.
    c.Cancel->click();
  }));
  EXPECT_EQ(ReadFile("tolvane.ANT"), kPatternFile);
  EXPECT_EQ(TypeNames(), (QStringList{"Unity", "Half"}));
  EXPECT_TRUE(prompts.Messages().empty());
}

// Each bad input is said in a box that names the file and the line, stays in the dialog, and
// leaves OK disabled; nothing is written.
struct BadInput {
  const char* what;
  const char* bytes;  // nullptr: the file does not exist
  // Whether the dB box is ticked, so that the second column is read as losses and not as relative
  // fields.
  bool db;
  const char* message;  // after "PATH: "
};

const BadInput kBadInputs[] = {
    {"no vertical block", "NAME X\r\nHORIZONTAL 2\r\n0 0\r\n180 3\r\n", false,
     "no VERTICAL block (the elevation pattern) in the file"},
    {"msi block cut short", "NAME X\r\nVERTICAL 3\r\n0 0\r\n90 3\r\n", false,
     "line 4: the VERTICAL block (line 2) ends after 2 of its 3 lines"},
    {"angle outside the table's range", "angle,field\r\n0,1\r\n95,0.5\r\n90,0.2\r\n", false,
     "line 3: angle 95 is outside its range (-90 to 90 degrees below the horizon)"},
    {"field above 1", "0,1\r\n45,1.25\r\n90,0.5\r\n", false,
     "line 2: relative field 1.25 at 45 degrees is above 1"},
    {"fewer than two points", "# one point\r\n0,1\r\n", false, "fewer than two points (1 found)"},
    {"not a number", "0,1\r\n45,high\r\n90,0.5\r\n", false,
     "line 2: relative field \"high\" is not a number"},
    {"negative loss in dB", "0,-3\r\n90,-6\r\n", true, "every loss is 0 dB or below"},
    {"every field 0 as the file holds it", "0,0\r\n90,0.00004\r\n", false,
     "every field of both tables is 0 at 0, 5, ... 90 degrees"},
    {"enormous losses in dB", "0,300\r\n90,250\r\n", true, "every field of both tables is 0"},
    {"missing file", nullptr, false, ""},
};

TEST_F(ImportPatternTest, BadInputsAreNamedWithFileAndLineAndWriteNothing) {
  Start();
  for (const BadInput& bad : kBadInputs) {
    SCOPED_TRACE(bad.what);
    const std::string path = PathOf("input.txt");
    if (bad.bytes) {
      WriteFile("input.txt", bad.bytes);
    } else {
      // An earlier case has left its input.txt in the folder, and it would be read in place of the
      // missing file.
      std::remove(path.c_str());
    }
    // The window and the prompts are shared by the cases. Without this the count of one message
    // below would include those of the earlier ones.
    prompts.Clear();
    ASSERT_TRUE(Import([&](ImportControls& c) {
      // Ticked before browsing, so that the first reading of the file already takes its numbers as
      // dB.
      c.ChkDb->setChecked(bad.db);
      Browse(c.CmdBrowseBoth, path);
      EXPECT_FALSE(c.Ok->isEnabled());
      EXPECT_TRUE(c.Values(0).empty());
      EXPECT_THAT(c.LblSource->text().toStdString(), StartsWith(path + ": " + bad.message));
      c.Ok->click();  // disabled: no effect
      EXPECT_TRUE(c.dialog.isVisible());
      c.Cancel->click();
    }));
    const auto messages = prompts.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Import Antenna Pattern"));
    EXPECT_THAT(messages[0].text.toStdString(), StartsWith(path + ": " + bad.message));
    EXPECT_EQ(ReadFile("tolvane.ANT"), kPatternFile);
    EXPECT_EQ(TypeNames(), (QStringList{"Unity", "Half"}));
  }
}

TEST_F(ImportPatternTest, NormalisingTurnsAFieldAboveOneIntoAUsableTable) {
  Start();
  WriteFile("loud.csv", "0,2\r\n90,0.5\r\n");
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, PathOf("loud.csv"));
    EXPECT_FALSE(c.Ok->isEnabled());
    // The refused file is kept: ticking the box is enough to use it, without browsing again. The
    // largest field, 2, becomes 1, so everything is multiplied by 0.5, and 0.5 at 90 degrees
    // becomes 0.25.
    c.ChkNormalise->click();
    EXPECT_TRUE(c.Ok->isEnabled());
    EXPECT_THAT(c.LblSource->text().toStdString(), HasSubstr("Fields scaled by 0.5."));
    EXPECT_NEAR(c.Values(0).front(), 1, 1e-12);
    EXPECT_NEAR(c.Values(0).back(), 0.25, 1e-12);
    EXPECT_EQ(c.Values(2), (std::vector<double>{1, 0.25}));  // measured, scaled alike
    c.Ok->click();
  }));
  // One message only: the refusal before normalising was asked for.
  ASSERT_EQ(prompts.Messages().size(), 1u);
  EXPECT_THAT(ReadFile("tolvane.ANT"), HasSubstr("[loud]\r\nHorizontal Data = 1.0000, "));
}

// Names the pattern file cannot take: said under the name, OK disabled while they stand.
TEST_F(ImportPatternTest, UnusableNamesAreSaidAndKeepOkDisabled) {
  Start();
  // The name is written between square brackets as a section's heading, so a "]" inside it would
  // end the heading early. A name of blanks counts as empty because outer blanks are dropped
  // before the check.
  const struct {
    QString name;
    std::string says;
  } cases[] = {
      {QStringLiteral("Unity"), PathOf("tolvane.ANT") +
                                    ": the file already has a type named \"Unity\" (type 1); "
                                    "choose another name"},
      {QStringLiteral("A]B"), "A type name cannot contain \"]\"."},
      {QStringLiteral("   "), "The type name is empty."},
      {QString::fromUtf8("Beam \u03A9"),
       "The type name \"Beam \u03A9\" has characters a pattern file cannot hold."},
  };
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, Fixture("coarse.csv"));
    for (const auto& k : cases) {
      // setText makes QLineEdit send textChanged but not textEdited. The line under the name must
      // follow such changes too, not just keystrokes.
      c.TxtName->setText(k.name);
      EXPECT_EQ(c.LblResult->text().toStdString(), k.says);
      EXPECT_FALSE(c.Ok->isEnabled()) << k.says;
    }
    // Blanks around a usable name are dropped.
    c.TxtName->setText(QStringLiteral("  Coarse  "));
    EXPECT_TRUE(c.Ok->isEnabled());
    c.Ok->click();
  }));
  EXPECT_THAT(ReadFile("tolvane.ANT"), HasSubstr("\r\n[Coarse]\r\n"));
}

TEST_F(ImportPatternTest, PatternFileChangedOrLockedAfterThePreviewIsRefusedAtOk) {
  Start();
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, Fixture("tilt10.msi"));
    ASSERT_TRUE(c.Ok->isEnabled());
    // Another program takes the name meanwhile.
    WriteFile("tolvane.ANT",
              std::string(kPatternFile) +
                  "[Tilted beam 10]\r\nHorizontal Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,"
                  "1,1,1,1\r\nVertical Data = 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n");
    // The preview found the name free, so the file has to be looked at again when OK is pressed.
    // The name now belongs to type 3, after the two that were there. The refusal keeps the dialog
    // open with OK disabled, and the user can still choose another name.
    c.Ok->click();
    EXPECT_TRUE(c.dialog.isVisible());
    EXPECT_FALSE(c.Ok->isEnabled());
    c.Cancel->click();
  }));
  auto messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text.toStdString(),
            PathOf("tolvane.ANT") +
                ": the file already has a type named \"Tilted beam 10\" (type 3); choose another "
                "name\r\nNothing was written.");

  // A writer holding the file: nothing is written either, and the box says why.
  const std::string before = ReadFile("tolvane.ANT");
  // Drops the refusal from the first part, so that the one message counted below is the lock's.
  prompts.Clear();
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, Fixture("coarse.csv"));
    // A flock lock belongs to the open file, not to the process. This separate descriptor
    // therefore shuts out the dialog's own opening of the file, although both are in the same
    // program.
    const int fd = ::open(PathOf("tolvane.ANT").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // The lock is released after this click returns, on the same thread, so an import that waited
    // for it without limit would hang the test here.
    c.Ok->click();
    ::close(fd);
    c.Cancel->click();
  }));
  messages = prompts.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_THAT(messages[0].text.toStdString(), StartsWith(PathOf("tolvane.ANT") + ": "));
  EXPECT_THAT(messages[0].text.toStdString(), HasSubstr("\r\nNothing was written."));
  // The earlier contents include the section the other program added. The list below still shows
  // two types, because a refused import does not reload it.
  EXPECT_EQ(ReadFile("tolvane.ANT"), before);
  // Nothing was imported: the list is as it was.
  EXPECT_EQ(TypeNames(), (QStringList{"Unity", "Half"}));
}

TEST_F(ImportPatternTest, TypesAddedByAnotherProgramJoinTheListWithTheImportedOne) {
  Start(1);
  // Written after the window has read its two types, so the list is out of date when the dialog
  // opens. The number in the preview must come from the file: three types are there, and the new
  // one is the fourth. The added type has zeros throughout, which an import would refuse, yet it
  // joins the list.
  WriteFile("tolvane.ANT",
            std::string(kPatternFile) +
                "[Third]\r\nHorizontal Data = 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n"
                "Vertical Data = 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\r\n");
  ASSERT_TRUE(Import([&](ImportControls& c) {
    Browse(c.CmdBrowseBoth, Fixture("coarse.csv"));
    EXPECT_EQ(c.LblResult->text(), QStringLiteral("\"coarse\" becomes type 4 of tolvane.ANT."));
    c.Ok->click();
  }));
  EXPECT_EQ(TypeNames(), (QStringList{"Unity", "Half", "Third", "coarse"}));
  EXPECT_EQ(Ui(*window).Combo1->currentIndex(), 0);
  // The selected type is still the first and the model is unchanged, so there is nothing to draw
  // again.
  EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled());
}

}  // namespace
}  // namespace tolvane::testing
