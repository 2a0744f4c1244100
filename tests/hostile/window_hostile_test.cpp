// The hostile files through the main window and the data list, with scripted prompts: the
// message is exactly the one the user must see, the fields, the list and the ticks are what
// the file says, and no file the user saved changes.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text_lines.hpp"
#include "dialogs/data_list.hpp"
#include "dialogs/secondary_windows.hpp"
#include "files/curve_file.hpp"
#include "files/model_file.hpp"
#include "tests/hostile/hostile_support.hpp"
#include "tests/support/fake_prompts.hpp"
#include "tests/support/form1_controls.hpp"
#include "ui/main_window.hpp"

// Readable failures: texts as they are, control characters escaped.
inline void PrintTo(const QString& s, std::ostream* os) {
  // GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
  // namespace, where QString lives.
  for (const QChar c : s) {
    // The loading errors separate their parts with a lone CR, which a terminal takes as a return
    // to the start of the line: printed raw, the parts would overwrite one another.
    if (c == '\r') {
      *os << "\\r";
    } else if (c == '\n') {
      *os << "\\n";
    } else {
      *os << QString(c).toStdString();
    }
  }
}

namespace tolvane {
namespace {

using namespace hostile;
using testing::FakePrompts;
using testing::PromptCall;
using testing::Ui;

const QString kTitle = "Tolvane for Windows";

// Joins count copies of one value with commas, with no comma at either end: Values("1", 3) gives
// "1,1,1", and a count of 0 gives an empty text.
std::string Values(std::string_view value, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += (i ? "," : "") + std::string(value);
  return out;
}

// Unity is row 0 of the type list and Half row 1. Their values differ, 1 and .5, so a test can
// tell from the loaded table which section was read.
const std::string kTwoTypes = "[Unity]\r\nHorizontal Data = " + Values("1", 19) +
                              "\r\nVertical Data = " + Values("1", 19) +
                              "\r\n[Half]\r\nHorizontal Data = " + Values(".5", 19) +
                              "\r\nVertical Data = " + Values(".5", 19) + "\r\n";

// What the window shows after its load.
struct Shown {
  // ExpectShown compares by index, so the order here has to match its array of controls.
  std::vector<QString> fields;  // Text1, Text3, Text4, Text5, Text6, Text7
  // Row of the type list counted from 0, one less than the position in the settings file; -1 is
  // Qt's index for no selection.
  int type = -1;
  bool logarithmic = false;
  // 500 is what the tests expect for as long as no count has been accepted from the last settings
  // line.
  int samplePoints = 500;
};

// Only the fields are given; the other members keep their defaults: no type, linear axis, 500
// points.
const Shown kInitial{{"", "", "", "", "", ""}};
// What saved_by_program.tol gives with a list of at least two types: its position 2 is row 1, and
// its last line "0, 1200" a logarithmic axis and 1200 intervals.
const Shown kSaved{{"150", "1000", "500", "30", "4", "0.9"}, 1, true, 1200};

// For example, ("Dist", 62, "Input past end of file") gives "Loading Error:\rDist\r62\rInput past
// end of file".
QString LoadingError(const std::string& step, int number, const char* description) {
  return QString::fromStdString("Loading Error:\r" + step + "\r" + std::to_string(number) + "\r" +
                                description);
}

// The usual course of a test is Prepare, Load, TakeMessages, ExpectShown and ExpectUnchanged.
// Tests that loop over cases also reset the window at the end of a round where the next round
// loads a new one.
class HostileWindow : public ::testing::Test {
 protected:
  // The window goes first and the events still queued are handled while prompts and the folder
  // exist, so nothing is left over for the next test.
  void TearDown() override {
    window.reset();
    Settle();
  }

  static void Settle() {
    // Handling one event can queue another, so a single pass may not be enough. Ten passes are a
    // fixed bound, not a wait until the queue is empty.
    for (int i = 0; i < 10; ++i) QApplication::processEvents();
  }

  // The working directory: the pattern file, the settings file and a model the user saved.
  void Prepare(const std::string& pattern, const std::string& settings) {
    Put(dir.File("TOLVANE.ANT"), pattern);
    Put(dir.File("TOLVANE.ini"), settings);
    Put(dir.File("site.TOL"), Slurp(Fixture("saved_by_program.tol")));
    // Has to come last, so that the bytes compared later are those just written and not those of
    // an earlier round.
    Remember();
  }
  // The bytes of every regular file now, to compare with later.
  void Remember() {
    before.clear();
    for (const std::string& name : dir.Entries()) {
      // Names are kept relative to the folder. Pipes and folders are skipped, as they have no
      // fixed bytes to compare.
      if (std::filesystem::is_regular_file(dir.File(name))) before[name] = Slurp(dir.File(name));
    }
  }
  // Every file remembered is unchanged, except those named.
  void ExpectUnchanged(const std::vector<std::string>& except = {}) {
    // Goes through the remembered names only, so a file created since then is not noticed here;
    // tests that care about this compare dir.Entries() as well.
    for (const auto& [name, bytes] : before) {
      if (std::find(except.begin(), except.end(), name) != except.end()) continue;
      // Compared inside EXPECT_TRUE, so a failure prints the file's name and not its whole
      // contents, which may run to megabytes.
      EXPECT_TRUE(Slurp(dir.File(name)) == bytes) << name << " changed";
    }
  }

  bool Load() {
    // The new window is built before the assignment destroys the old one. Loops therefore reset
    // the pointer first, so that two windows do not exist side by side on the same files.
    window = std::make_unique<MainWindow>(ProgramPaths{dir.Dir(), "TOLVANE", dir.Dir()}, prompts);
    return window->Load();
  }

  void ExpectShown(const Shown& s) {
    const testing::Form1Controls ui(*window);
    const QLineEdit* fields[] = {ui.Text1, ui.Text3, ui.Text4, ui.Text5, ui.Text6, ui.Text7};
    // s.fields is indexed without a check and must hold six texts; a default Shown, such as that
    // of the binary settings case, must not come here.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i]->text(), s.fields[i]) << "field " << i;
    EXPECT_EQ(ui.Combo1->currentIndex(), s.type);
    EXPECT_EQ(ui.mYLog->isChecked(), s.logarithmic);
    // Together with the line above, this requires exactly one of the two axis entries to be
    // ticked.
    EXPECT_NE(ui.mYLinear->isChecked(), s.logarithmic);
    EXPECT_EQ(window->numberOfSamplePoints(), s.samplePoints);
  }

  // The messages shown since the last call, as (title, text).
  std::vector<std::pair<QString, QString>> TakeMessages() {
    std::vector<std::pair<QString, QString>> out;
    for (const PromptCall& c : prompts.Messages()) out.emplace_back(c.title, c.text);
    // Emptied after the copy, so a message is reported once and an unexpected one is not blamed on
    // the following step.
    prompts.Clear();
    return out;
  }

  // Declared first and so destroyed last: the folder is still there while the prompts and the
  // window are taken down.
  TempDir dir;
  FakePrompts prompts;
  std::unique_ptr<MainWindow> window;
  // File name to contents, as of the last Remember.
  std::map<std::string, std::string> before;
};

using Messages = std::vector<std::pair<QString, QString>>;

// ---------------------------------------------------------------------------------------
// Pattern file at start-up

TEST_F(HostileWindow, PatternFilesAtStartUp) {
  const std::string settings = Slurp(Fixture("saved_by_program.tol"));
  // The saved model's type 2 is refused by a list without it; lines 1 to 4 are applied.
  const Messages refused = {{kTitle, LoadingError("AntType", 380, "Invalid property value")}};
  Shown partly = kInitial;
  partly.fields = {"150", "1000", "500", "30", "", ""};
  struct Case {
    const char* what;
    std::string pattern;
    QStringList types;
    Messages messages;
    Shown shown;
  };
  // The first three patterns hold no section header, so the type list is empty and has no position
  // 2. The last two list two types each and accept it, whatever stands before the first header.
  const Case cases[] = {
      {"empty", "", {}, refused, partly},
      {"binary", BinaryBytes(64 * 1024), {}, refused, partly},
      {"no sections", "Horizontal Data = " + Values("1", 19) + "\r\n", {}, refused, partly},
      {"10 MB line before the sections",
       std::string(kLongLine, 'j') + "\r\n" + kTwoTypes,
       {"Unity", "Half"},
       {},
       kSaved},
      {"byte order mark", Slurp(Fixture("bom.ANT")), {"First", "Second"}, {}, kSaved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(c.pattern, settings);
    // True even in the cases that show a loading error: a refused settings line is reported and
    // the window stays usable. The unclosed header in the next test is what makes Load return
    // false.
    ASSERT_TRUE(Load());
    QStringList types;
    for (int i = 0; i < Ui(*window).Combo1->count(); ++i) types << Ui(*window).Combo1->itemText(i);
    EXPECT_EQ(types, c.types);
    EXPECT_EQ(TakeMessages(), c.messages);
    ExpectShown(c.shown);
    ExpectUnchanged();
    window.reset();
  }
}

TEST_F(HostileWindow, HeaderWithoutClosingBracketIsFatalAndWritesNothing) {
  Prepare(Slurp(Fixture("open_bracket_alone.ANT")), Slurp(Fixture("saved_by_program.tol")));
  EXPECT_FALSE(Load());
  const Messages expected = {
      {"Fatal Error",
       "Cannot find the file TOLVANE.ANT.  This file contains the data for the antenna element "
       "gain.  It should be in the working directory as determined by the Program Manager.\r\r"
       "The current working directory is set to [" +
           QString::fromStdString(dir.Dir()) + "]."}};
  EXPECT_EQ(TakeMessages(), expected);
  // The window is destroyed before the files are compared, so a write on the way out would be
  // caught too.
  window.reset();
  ExpectUnchanged();
  // The full listing also rules out new files, such as a curve file or a temporary.
  EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"TOLVANE.ANT", "TOLVANE.ini", "site.TOL"}));
}

// A type name of ten million characters is listed, selected and shown without a hang.
TEST_F(HostileWindow, TenMegabyteTypeName) {
  const std::string longName(kLongLine, 'n');
  // The long name comes first and moves the other types down by one: position 2 of the saved
  // model, row 1, is now Unity instead of Half.
  Prepare("[" + longName + "]\r\n" + kTwoTypes, Slurp(Fixture("saved_by_program.tol")));
  ASSERT_TRUE(Load());
  ASSERT_EQ(Ui(*window).Combo1->count(), 3);
  EXPECT_EQ(Ui(*window).Combo1->currentText(), "Unity");
  window->show();
  window->activateWindow();
  Settle();
  // The long name's section has no lines of its own: it takes the Unity lines below it.
  Ui(*window).Combo1->setCurrentIndex(0);
  // 1 is Unity's value; the Half section would have given 0.5.
  EXPECT_EQ(window->patternTable().Horizontal[0], 1);
  Ui(*window).mRedrawGraph->trigger();
  EXPECT_TRUE(TakeMessages().empty());
  EXPECT_GT(window->maximum().maxPowerDensity, 0);
  ExpectUnchanged({"TOLVANE.OUT"});
}

// ---------------------------------------------------------------------------------------
// Pattern values through the sweep

TEST_F(HostileWindow, PatternValuesThroughTheSweep) {
  const QString generalError =
      "A general Error has occured.  Please check to see if all data is enter corectly.\r\n\r\n"
      "Error Code: 6   Number too large (overflow)";
  struct Case {
    const char* type;
    bool fails;
    // Lines in the curve file after the draw. A full sweep of 200 intervals has 201 points. Points
    // 0 to 160 cover 0 to 320 m, which is 161 lines; the next one, at 322 m, is the first to use
    // the bad value and ends the sweep.
    int linesBefore;
  };
  // H = 30 m, 200 intervals of 2 m: below 5 degrees (x > 320 m) the first value takes part.
  const Case cases[] = {
      {"Huge", true, 161},      {"Beyond double", true, 161}, {"Letters", false, 201},
      {"Eighteen", false, 201}, {"No values", false, 201},
  };
  std::string settings = Slurp(Fixture("saved_by_program.tol"));
  // The line end in the search text ties each match to the end of a value. Once the distance is
  // 400, the first "4" directly before a line end is taken as the number of elements. A text that
  // is not found makes replace throw, so a changed fixture cannot pass unnoticed.
  settings.replace(settings.find("150\r\n"), 3, "400");
  settings.replace(settings.find("4\r\n"), 1, "1");
  settings.replace(settings.find("0, 1200"), 7, "0, 200");
  Prepare(Slurp(Fixture("value_counts.ANT")), settings);
  ASSERT_TRUE(Load());
  ASSERT_TRUE(TakeMessages().empty());
  window->show();
  Settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Ui(*window).Combo1->setCurrentIndex(Ui(*window).Combo1->findText(c.type));
    // A successful draw disables the button and a failed one leaves it enabled. Choosing another
    // type has to enable it again, or the click below would do nothing.
    ASSERT_TRUE(Ui(*window).CmdDraw->isEnabled());
    // Kept because a failed draw must leave this menu entry as it was, whichever state that is.
    const bool displayDataBefore = Ui(*window).mDisplayData->isEnabled();
    prompts.Clear();
    Ui(*window).CmdDraw->click();
    const auto calls = prompts.Messages();
    if (c.fails) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].title, "A general error has occured.");
      EXPECT_EQ(calls[0].text, generalError);
      EXPECT_EQ(calls[0].icon, MessageIcon::Information);
      EXPECT_TRUE(Ui(*window).CmdDraw->isEnabled());
      EXPECT_EQ(Ui(*window).mDisplayData->isEnabled(), displayDataBefore);
    } else {
      EXPECT_TRUE(calls.empty());
      EXPECT_FALSE(Ui(*window).CmdDraw->isEnabled());
    }
    const std::string curve = Slurp(dir.File("TOLVANE.OUT"));
    // After a failure the points computed before it remain in the file, and the overflowing one is
    // not written as text.
    EXPECT_EQ(static_cast<int>(SplitLines(curve).size()), c.linesBefore);
    EXPECT_EQ(curve.find("inf"), std::string::npos);
    EXPECT_EQ(curve.find("nan"), std::string::npos);
    EXPECT_TRUE(std::isfinite(window->maximum().maxPowerDensity));
  }
  ExpectUnchanged({"TOLVANE.OUT"});
}

// ---------------------------------------------------------------------------------------
// Settings file at start-up

TEST_F(HostileWindow, SettingsFilesAtStartUp) {
  // The type line reads as 0 here, which is row -1: nothing is selected and no message appears,
  // unlike position -4, which the list refuses.
  const Shown zeros{{"150", "0", "0", "0", "0", "0"}, -1, true, 1200};
  // With the comma missing, the last line still sets the logarithmic axis, but the count is not
  // reached and stays 500.
  Shown zerosNoCount = zeros;
  zerosNoCount.samplePoints = 500;
  Shown utf16 = zerosNoCount;
  utf16.fields[0] = "0";
  Shown nul = kSaved;
  nul.fields[0] = "15";
  nul.samplePoints = 500;
  Shown fourFields = kInitial;
  fourFields.fields = {"150", "1000", "500", "30", "", ""};
  // Used for two counts: 32768 is reported as an overflow, while -20 is dropped without a message.
  // Everything before the count is applied in both cases.
  Shown countRefused = kSaved;
  countRefused.samplePoints = 500;
  // The largest double written with 15 digits: a distance too large for a double is held at that
  // limit and not reported.
  Shown huge = kSaved;
  huge.fields[0] = "1.79769313486232E+308";
  // The block of NULs counts as one line with the value 0, and the load then runs out of file at
  // the second line.
  Shown firstZero = kInitial;
  firstZero.fields[0] = "0";

  struct Case {
    const char* what;
    std::string settings;
    Shown shown;
    std::optional<QString> message = std::nullopt;
  };
  // A 16-bit signed number ends at 32767, so 32768 and 1e10 overflow with error 6. Positions 3 and
  // -4 fit the number but not the list of two types, and give error 380.
  const Case cases[] = {
      {"byte order mark", Slurp(Fixture("bom_utf8.tol")), kSaved},
      {"= in column 1", Slurp(Fixture("equals_col1.tol")), zeros},
      {"= in column 200", Slurp(Fixture("equals_col200.tol")), zerosNoCount,
       LoadingError("Yaxis", 402, "Missing comma")},
      {"NUL bytes", Slurp(Fixture("nul_bytes.tol")), nul},
      {"only NUL bytes", std::string(4096, '\0'), firstZero,
       LoadingError("Dist", 62, "Input past end of file")},
      {"UTF-16", Slurp(Fixture("utf16.tol")), utf16, LoadingError("Yaxis", 402, "Missing comma")},
      {"binary", BinaryBytes(4096), {}, std::nullopt},  // checked below: no crash, numbers
      {"position beyond 16 bits", SavedWith(5, "1e10     'Half"), fourFields,
       LoadingError("AntType", 6, "Number too large (overflow)")},
      {"position past the list", SavedWith(5, "3     'Half"), fourFields,
       LoadingError("AntType", 380, "Invalid property value")},
      {"negative position", SavedWith(5, "-4"), fourFields,
       LoadingError("AntType", 380, "Invalid property value")},
      {"count beyond 16 bits", SavedWith(9, "0, 32768"), countRefused,
       LoadingError("Yaxis", 6, "Number too large (overflow)")},
      {"negative count", SavedWith(9, "0, -20"), countRefused},
      {"distance of ten million digits", SavedWith(1, std::string(kLongLine, '9')), huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prepare(kTwoTypes, c.settings);
    ASSERT_TRUE(Load());
    const Messages got = TakeMessages();
    // What these bytes load as is not spelled out, only its limits: at most one message, as the
    // load stops at its first error, and no infinite or undefined number in the fields. The
    // std::string makes this compare text, not pointers.
    if (std::string(c.what) == "binary") {
      EXPECT_LE(got.size(), 1u);
      const testing::Form1Controls ui(*window);
      for (QLineEdit* f : {ui.Text1, ui.Text3, ui.Text4, ui.Text5}) {
        EXPECT_FALSE(f->text().contains("inf") || f->text().contains("nan"))
            << f->text().toStdString();
      }
    } else {
      Messages expected;
      if (c.message) expected.emplace_back(kTitle, *c.message);
      EXPECT_EQ(got, expected);
      ExpectShown(c.shown);
    }
    ExpectUnchanged();
    window.reset();
  }
}

// The file cut after every line: the step of the last line read, and the initial state for
// everything after it.
TEST_F(HostileWindow, SettingsFileCutAfterEveryLine) {
  const std::vector<std::string> lines = SplitLines(Slurp(Fixture("saved_by_program.tol")));
  const char* steps[] = {"Open",    "Dist", "HERP",     "VERP", "AntHT",
                         "AntType", "#ele", "EleSpace", "Yaxis"};
  // k is the number of lines kept. With none the step is still "Open"; with eight, only the line
  // with the axis and count is missing, so the count stays 500 in every round.
  for (int k = 0; k < 9; ++k) {
    SCOPED_TRACE(k);
    std::string head;
    for (int i = 0; i < k; ++i) head += lines[i] + "\r\n";
    Prepare(kTwoTypes, head);
    ASSERT_TRUE(Load());
    EXPECT_EQ(TakeMessages(),
              (Messages{{kTitle, LoadingError(steps[k], 62, "Input past end of file")}}));
    Shown s = kInitial;
    const int fieldLines[] = {1, 2, 3, 4, 6, 7};
    for (int f = 0; f < 6; ++f) {
      if (k >= fieldLines[f]) s.fields[f] = kSaved.fields[f];
    }
    if (k >= 5) s.type = 1;
    if (k >= 8) s.logarithmic = true;
    ExpectShown(s);
    ExpectUnchanged();
    window.reset();
  }
}

// A settings file replaced by a pipe or a folder is reported when read and when written;
// neither blocks.
TEST_F(HostileWindow, SettingsFileThatIsAPipeOrAFolder) {
  for (const bool pipe : {true, false}) {
    SCOPED_TRACE(pipe ? "pipe" : "folder");
    TempDir here;
    Put(here.File("TOLVANE.ANT"), kTwoTypes);
    const std::string settings = here.File("TOLVANE.ini");
    if (pipe) {
      // Nothing writes to this pipe, so an ordinary blocking open for reading would wait forever
      // and hang the test.
      ASSERT_EQ(::mkfifo(settings.c_str(), 0600), 0);
    } else {
      ASSERT_EQ(::mkdir(settings.c_str(), 0700), 0);
    }
    window = std::make_unique<MainWindow>(ProgramPaths{here.Dir(), "TOLVANE", here.Dir()}, prompts);
    ASSERT_TRUE(window->Load());
    EXPECT_EQ(TakeMessages(),
              (Messages{{kTitle, QString::fromStdString("Loading Error:\r PreOpen " + settings +
                                                        "\r52\rBad file name")}}));
    ExpectShown(kInitial);
    // Closing is what writes the settings file, so the same pipe or folder now has to give the
    // writer's message.
    window->close();
    const Messages closing = TakeMessages();
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_TRUE(closing[0].second.startsWith(QString::fromStdString(settings + " Disk Error!\r\n")))
        << closing[0].second.toStdString();
    // The window has to be gone before this round's folder is removed at the end of the block.
    window.reset();
  }
}

// ---------------------------------------------------------------------------------------
// Open on a colleague's files

TEST_F(HostileWindow, OpenReportsTheReadRedrawsAndChangesNoFile) {
  const QString heightMessage =
      "An error occured with the entry of antenna height above the ground.  Acceptable values "
      "for antenna radiation center height above ground level must be greater than two meters.";
  struct Case {
    const char* what;
    std::string bytes;
    Messages messages;
  };
  const Case cases[] = {
      {"byte order mark", Slurp(Fixture("bom_utf8.tol")), {}},
      // Read from column 1 every height is 0: the redraw refuses it.
      {"= in column 1",
       Slurp(Fixture("equals_col1.tol")),
       {{"Error: Value of the Antenna Height", heightMessage}}},
      {"= in column 200",
       Slurp(Fixture("equals_col200.tol")),
       {{kTitle, LoadingError("Yaxis", 402, "Missing comma")},
        {"Error: Value of the Antenna Height", heightMessage}}},
      // The curve of the huge distance stops at its second point.
      {"distance beyond double",
       SavedWith(1, "1e999"),
       {{"A general error has occured.",
         "A general Error has occured.  Please check to see if all data is enter corectly.\r\n"
         "\r\nError Code: 6   Number too large (overflow)"}}},
      {"position past the list",
       SavedWith(5, "3"),
       {{kTitle, LoadingError("AntType", 380, "Invalid property value")}}},
  };
  Prepare(kTwoTypes, Slurp(Fixture("saved_by_program.tol")));
  ASSERT_TRUE(Load());
  window->show();
  Settle();
  // One window stays open for all cases, so each file is read over the model the previous one
  // left, as in a real session.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("colleague.TOL");
    Put(path, c.bytes);
    // Taken again after the Put, so that the file about to be opened is itself among those that
    // must not change.
    Remember();
    prompts.Clear();
    // The answer has to be queued before the menu entry is triggered, because the prompt asks for
    // it during that call.
    prompts.fileAnswers.push_back(QString::fromStdString(path));
    Ui(*window).mOpen->trigger();
    EXPECT_EQ(TakeMessages(), c.messages);
    // Open redraws, and the redraw rewrites the curve file; it is the one change allowed.
    ExpectUnchanged({"TOLVANE.OUT"});
    for (const std::string& line : SplitLines(Slurp(dir.File("TOLVANE.OUT")))) {
      EXPECT_EQ(line.find("inf"), std::string::npos);
    }
  }
  // Closing stores the model as it stands, whole, and touches nothing else.
  Remember();
  // Taken before the close, as the text the settings file must then hold.
  const std::string stored = ModelFileText(window->CurrentModel());
  window->close();
  EXPECT_TRUE(TakeMessages().empty());
  // The curve file is no longer excepted: closing must not draw again.
  ExpectUnchanged({"TOLVANE.ini"});
  EXPECT_EQ(Slurp(dir.File("TOLVANE.ini")), stored);
}

// A folder named in an old 8-bit character set, as archives from the old system bring them:
// its name is not UTF-8, and every file in it must still be found, the data list's included.
TEST_F(HostileWindow, WorkingDirectoryNameThatIsNotUtf8) {
  // 0xE9 would begin a longer UTF-8 sequence, but a space follows, so the name is invalid UTF-8
  // and is damaged if it is converted as such. The space and the "l" also end the two hex escapes;
  // a hex digit there would be taken into them.
  const std::string work = dir.File("caf\xE9 mod\xE8les") + "/";
  ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
  Put(work + "TOLVANE.ANT", kTwoTypes);
  Put(work + "TOLVANE.ini", Slurp(Fixture("saved_by_program.tol")));
  window = std::make_unique<MainWindow>(ProgramPaths{work, "TOLVANE", work}, prompts);
  ASSERT_TRUE(window->Load());
  EXPECT_TRUE(TakeMessages().empty());
  ExpectShown(kSaved);
  window->show();
  Ui(*window).mRedrawGraph->trigger();
  EXPECT_TRUE(TakeMessages().empty());
  // 1200 intervals have 1201 end points, one line each; the data list below must show the same
  // number of rows.
  EXPECT_EQ(SplitLines(Slurp(work + "TOLVANE.OUT")).size(), 1201u);

  Ui(*window).mDisplayData->trigger();
  Settle();
  DataList* list = nullptr;
  // The menu entry does not hand back the window it opens, so it is looked up among the top-level
  // widgets by its object name.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == "Form3") list = qobject_cast<DataList*>(w);
  }
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->List1->model()->rowCount(), 1201);
  // Deleted here so that a later search for a data list cannot find this one.
  delete list;

  window->close();
  EXPECT_TRUE(TakeMessages().empty());
  // Loading and storing without an edit gives back the same bytes.
  EXPECT_EQ(Slurp(work + "TOLVANE.ini"), Slurp(Fixture("saved_by_program.tol")));
}

// ---------------------------------------------------------------------------------------
// Data list on hostile curve files

TEST_F(HostileWindow, DataListShowsWhatItCanAndNeverFails) {
  std::string forty;
  // The second value falls from 40000 as the first rises, so the largest is in row 0, the row
  // expected to be highlighted.
  for (int i = 0; i < 40000; ++i) AppendCurveLine(forty, i, 40000 - i);
  struct Case {
    const char* what;
    std::optional<std::string> bytes;  // nothing: no file
    int rows;
    // Row of the largest second value, counted from 0, or -1 when the list is empty. In the odd
    // blanks case that is row 5, which holds the largest double.
    int highlighted;
    QStringList firstEntries;
  };
  const Case cases[] = {
      {"no file", std::nullopt, 0, -1, {}},
      {"empty", "", 0, -1, {}},
      {"odd blanks",
       Slurp(Fixture("odd_blanks.OUT")),
       7,
       5,
       {"0\t104.4\t", "1\t102.8\t", "2\t98.1\t", "3\t97\t", "0\t6\t",
        "1.79769313486232E+308\t1.79769313486232E+308\t", "-7\t-1.5E-07\t"}},
      // More lines than a sweep can write: the first 32768 are listed.
      {"40 000 lines", forty, 32768, 0, {"0\t40000\t", "1\t39999\t"}},
      {"10 MB line",
       " 1  " + std::string(kLongLine, '7') + " \r\n 2  3 \r\n",
       2,
       0,
       {"1\t1.79769313486232E+308\t", "2\t3\t"}},
      {"10 MB of blanks", std::string(kLongLine, ' '), 0, -1, {}},
  };
  QWidget mainWindow;
  mainWindow.resize(300, 200);
  mainWindow.show();
  Settle();
  const std::string path = dir.File("TOLVANE.OUT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes what the previous case left, without which the case with no file would read an old
    // one.
    std::filesystem::remove(dir.File("TOLVANE.OUT"));
    if (c.bytes) Put(dir.File("TOLVANE.OUT"), *c.bytes);
    auto* list = qobject_cast<DataList*>(OpenDataList(path, prompts, &mainWindow));
    ASSERT_NE(list, nullptr);
    Settle();
    // The cast is not checked at run time: it relies on the list using a QStringListModel.
    const QStringList entries = static_cast<QStringListModel*>(list->List1->model())->stringList();
    EXPECT_EQ(entries.size(), c.rows);
    // Only as many entries as the case names are compared; the row count above covers the rest.
    EXPECT_EQ(entries.mid(0, c.firstEntries.size()), c.firstEntries);
    const auto selected = list->List1->selectionModel()->selectedRows();
    // Several selected rows would also give -1, which fails in every case that expects a
    // highlighted row.
    EXPECT_EQ(selected.size() == 1 ? selected[0].row() : -1, c.highlighted);
    EXPECT_TRUE(prompts.Messages().empty());
    delete list;
  }

  // Binary, a pipe and a folder in place of the file: a list of numbers or none, at once.
  Put(dir.File("TOLVANE.OUT"), BinaryBytes(1 << 20));
  // From here on the file is read without a window, as only the entries matter.
  for (const QString& entry : ReadDataList(path).entries) {
    EXPECT_FALSE(entry.contains("inf") || entry.contains("nan")) << entry.toStdString();
  }
  std::filesystem::remove(dir.File("TOLVANE.OUT"));
  // A pipe without a writer again: a read that waits for data would hang here instead of giving an
  // empty list.
  ASSERT_EQ(::mkfifo(dir.File("TOLVANE.OUT").c_str(), 0600), 0);
  EXPECT_TRUE(ReadDataList(path).entries.isEmpty());
  std::filesystem::remove(dir.File("TOLVANE.OUT"));
  ::mkdir(dir.File("TOLVANE.OUT").c_str(), 0700);
  EXPECT_TRUE(ReadDataList(path).entries.isEmpty());
}

}  // namespace
}  // namespace tolvane
