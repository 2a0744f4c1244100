/*
 * Drives the Qt prompts through real modal dialogs and checks what the caller gets back, along
 * with the two text conversions that feed them. A prompt call blocks in its own event loop, so
 * whatever answers it, a zero timer or a ModalUser script, is set up before the call and runs
 * inside it. The save tests share one fixture, whose temporary folder is new for each test, and
 * expect an empty optional when the user cancels.
 */
#include "platform/qt_prompts.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include "tests/support/modal_user.hpp"

namespace tolvane {
namespace {

using testing::ModalUser;

TEST(QtPrompts, DialogFilterTextBecomesQtFilters) {
  // The patterns after each bar replace those in the label: *.TOL gains its lower-case twin, for
  // file systems that tell case apart, and *.* becomes *, because Qt would match *.* only against
  // names with a dot.
  EXPECT_EQ(QtFilters("Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*"),
            (QStringList{"Tolvane, (*.TOL *.tol)", "All Files, (*)"}));
}

TEST(QtPrompts, LineEndsBecomeLineBreaksForDisplayOnly) {
  // A CR LF pair counts as one break and a lone CR as another, so the CR CR LF before d gives two.
  // Turning each CR into a break without looking for the pair first would give three.
  EXPECT_EQ(DisplayText("a\rb\r\nc\r\r\nd"), "a\nb\nc\n\nd");
}

TEST(QtPrompts, InputBoxWithALongPromptFitsASmallScreen) {
  const QString prompt = QString(
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.");
  QSize size;
  // Queued before InputBox because that call returns only once the dialog is closed; the timer
  // fires in the dialog's own loop.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Takes the larger of the shown size and the size hint in each direction, so a dialog squeezed
    // below what its text needs is still measured by its need.
    size = dialog->frameGeometry().size().expandedTo(dialog->sizeHint());
    dialog->findChild<QLineEdit*>()->setText(QStringLiteral("42"));
    dialog->accept();
  });
  QtPrompts prompts;
  EXPECT_EQ(prompts.InputBox(nullptr, QStringLiteral("X-axis Setup [Number of Points]"), prompt,
                             QStringLiteral("500")),
            "42");
  EXPECT_LE(size.width(), 800);
  EXPECT_LE(size.height(), 600);
  // A default QSize is -1 by -1 and would pass both upper limits, so this shows that a dialog was
  // really measured.
  EXPECT_GT(size.height(), 0);
}

class SaveDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  QString Path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QByteArray Bytes(const char* name) const {
    QFile f(Path(name));
    // A file that cannot be opened reads as empty, so compare with non-empty content to prove that
    // it exists.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  void Put(const char* name, const QByteArray& bytes) const {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  QTemporaryDir dir_;
  QtPrompts prompts_;
};

// Matched to the entries of kGraphFilter by position: 0 is png, 1 svg, 2 pdf. Reordering one
// without the other would give names the wrong suffix.
const QStringList kGraphSuffixes = {"png", "svg", "pdf"};
const QString kGraphFilter =
    "PNG Image, (*.png)|*.png|SVG Drawing, (*.svg)|*.svg|PDF Document, (*.pdf)|*.pdf";

TEST_F(SaveDialogTest, ANameWithoutExtensionTakesTheChosenEntrysSuffix) {
  SaveDialogOptions options;
  options.filterSuffixes = kGraphSuffixes;
  struct Case {
    int entry;  // picked in the dialog, -1 for the one it starts with
    const char* typed;
    const char* chosen;
    int filter;
  };
  // With entry 1, "g" takes suffix 1 and becomes g.svg. In the last row the path stays g.png while
  // the filter is 2, so the two results may disagree and the filter is reported as picked.
  const Case cases[] = {
      {1, "g", "g.svg", 1},
      {2, "g", "g.pdf", 2},
      {-1, "g", "g.png", 0},
      {1, "notes.txt", "notes.txt", 1},  // an extension of its own is kept
      {2, "g.png", "g.png", 2},
  };
  for (const Case& c : cases) {
    const FileDialogRequest request{"Export Graph", kGraphFilter, "png", Path("graph.png")};
    ModalUser user({ModalUser::SaveAs(Path(c.typed), c.entry)});
    const std::optional<FileChoice> choice = prompts_.SaveFileChoice(nullptr, request, options);
    ASSERT_TRUE(choice) << c.typed;
    EXPECT_EQ(choice->path, Path(c.chosen)) << c.typed << " " << c.entry;
    EXPECT_EQ(choice->filter, c.filter) << c.typed;
  }

  // An entry without a suffix of its own ("All Files") gives the default one.
  SaveDialogOptions csv;
  // The suffix list may be shorter than the filter: index 1 lies past its end, so the request's
  // own "csv" completes "curve".
  csv.filterSuffixes = {"csv"};
  ModalUser user({ModalUser::SaveAs(Path("curve"), 1)});
  const std::optional<FileChoice> choice = prompts_.SaveFileChoice(
      nullptr,
      {"Export Data", "Comma-Separated Values, (*.csv)|*.csv|All Files, (*.*)|*.*", "csv",
       Path("x.csv")},
      csv);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, Path("curve.csv"));
}

TEST_F(SaveDialogTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysYes) {
  Put("old.svg", "earlier");
  SaveDialogOptions options;
  options.filterSuffixes = kGraphSuffixes;
  const FileDialogRequest request{"Export Graph", kGraphFilter, "png", Path("graph.png")};

  // Enter takes No; the dialog comes back as the user left it, and a cancel there keeps the
  // file. The name typed without its extension is the one asked about.
  QString question;
  ModalUser::Seen again;
  {
    // The suffix has to be added before the check for an existing file: "old" itself does not
    // exist, only old.svg does, and without that order no question would come up.
    ModalUser user({ModalUser::SaveAs(Path("old"), 1), ModalUser::Press(Qt::Key_Return, &question),
                    ModalUser::Cancel(&again)});
    EXPECT_FALSE(prompts_.SaveFileChoice(nullptr, request, options));
  }
  EXPECT_EQ(question, "old.svg already exists in " + QDir::toNativeSeparators(dir_.path()) +
                          ".\nDo you want to replace it?");
  EXPECT_EQ(again.folder, QFileInfo(dir_.path()).absoluteFilePath());
  // The request alone offers graph.png, so seeing the SVG entry here shows that the second dialog
  // kept the user's pick.
  EXPECT_EQ(again.nameFilter, "SVG Drawing, (*.svg)");

  // No, then another name; or Yes.
  {
    // The question belongs to one name only: new.svg does not exist, so it is accepted with no
    // further step.
    ModalUser user({ModalUser::SaveAs(Path("old.svg")), ModalUser::Click(QMessageBox::No),
                    ModalUser::SaveAs(Path("new.svg"))});
    const std::optional<FileChoice> choice = prompts_.SaveFileChoice(nullptr, request, options);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, Path("new.svg"));
  }
  {
    ModalUser user({ModalUser::SaveAs(Path("old.svg")), ModalUser::Click(QMessageBox::Yes)});
    const std::optional<FileChoice> choice = prompts_.SaveFileChoice(nullptr, request, options);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->path, Path("old.svg"));
  }
  EXPECT_EQ(Bytes("old.svg"), "earlier") << "the dialog itself writes nothing";

  // Without confirmReplace, and for a model's Save As, nothing is asked, as it always was.
  options.confirmReplace = false;
  {
    ModalUser user({ModalUser::SaveAs(Path("old.svg"))});
    EXPECT_TRUE(prompts_.SaveFileChoice(nullptr, request, options));
  }
  {
    ModalUser user({ModalUser::SaveAs(Path("old.svg"))});
    EXPECT_EQ(prompts_.SaveFileName(nullptr, request), Path("old.svg"));
  }
}

TEST_F(SaveDialogTest, TheDialogStartsWhereTheOfferedPathLiesWithItsEntry) {
  // Only the folder has to exist for the dialog to start there; last.pdf is never created.
  QDir(dir_.path()).mkdir("sub");
  SaveDialogOptions options;
  options.filterSuffixes = kGraphSuffixes;
  ModalUser::Seen seen;
  ModalUser user({ModalUser::Cancel(&seen)});
  EXPECT_FALSE(prompts_.SaveFileChoice(
      nullptr, {"Export Graph", kGraphFilter, "png", Path("sub/last.pdf")}, options));
  EXPECT_EQ(seen.folder, QFileInfo(Path("sub")).absoluteFilePath());
  // The offered path's suffix picks the entry, pdf being index 2, and wins over the request's
  // default "png".
  EXPECT_EQ(seen.nameFilter, "PDF Document, (*.pdf)");
}

// The window is given the shown prompts behind a guard that answers for them after a
// termination signal: it must pass every prompt on as it is.
TEST_F(SaveDialogTest, TheWindowsGuardPassesTheExportDialogOnWhole) {
  Put("old.svg", "earlier");
  PromptsAfterSignal guarded(prompts_);
  SaveDialogOptions options;
  options.filterSuffixes = kGraphSuffixes;
  const FileDialogRequest request{"Export Graph", kGraphFilter, "png", Path("graph.png")};
  {
    // This script fits only if the options get through the guard: without the suffix list "old"
    // would not become old.svg, and without confirmReplace there would be no question to answer
    // No.
    ModalUser user({ModalUser::SaveAs(Path("old"), 1), ModalUser::Click(QMessageBox::No),
                    ModalUser::Cancel()});
    EXPECT_FALSE(guarded.SaveFileChoice(nullptr, request, options));
  }
  guarded.Terminate();
  // No ModalUser is set up here, so the guard has to return the empty choice without opening a
  // dialog, which would wait for an answer.
  EXPECT_FALSE(guarded.SaveFileChoice(nullptr, request, options)) << "nobody is there to answer";
}

}  // namespace
}  // namespace tolvane
