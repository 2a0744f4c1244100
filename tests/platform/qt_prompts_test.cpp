/*
 * Checks the Qt prompts by running real modal dialogs and answering them from code. Because a
 * prompt call blocks until its dialog closes, the answer is queued first with a zero timer, which
 * fires inside the dialog's own event loop. The save tests share a script object that fills in the
 * file dialog and records whether a replace question followed. Two plain text conversions, of
 * filters and of line ends, are checked directly.
 */
#include "platform/qt_prompts.hpp"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

namespace tolvane {
namespace {

TEST(QtPrompts, DialogFilterTextBecomesQtFilters) {
  // Description and pattern alternate between the bars. The pattern gains a lower-case twin, since
  // matching may be case-sensitive, and *.* becomes * so that names without a dot match too.
  EXPECT_EQ(QtFilters("Tolvane, (*.TOL)|*.TOL|All Files, (*.*)|*.*"),
            (QStringList{"Tolvane, (*.TOL *.tol)", "All Files, (*)"}));
}

TEST(QtPrompts, LineEndsBecomeLineBreaksForDisplayOnly) {
  // A CR LF pair counts as one break and a lone CR as another, so the CR CR LF after c gives two.
  EXPECT_EQ(DisplayText("a\rb\r\nc\r\r\nd"), "a\nb\nc\n\nd");
}

TEST(QtPrompts, InputBoxWithALongPromptFitsASmallScreen) {
  const QString prompt = QString(
      "Enter the Number of sample points that you want Tolvane for Windows to calculate.  Rember "
      "the higher the value the better the graph looks the lower the value the faster the "
      "graphing routine runs.");
  QSize size;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Takes the larger of the shown frame and the size hint in each dimension, so neither can hide
    // an oversized layout.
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
  // A default QSize is -1 by -1 and would pass both upper limits; this proves that the callback
  // measured something.
  EXPECT_GT(size.height(), 0);
}

// Answers the open file dialog: picks a filter entry as the user does (when asked), types
// a name and accepts; a question that follows is answered No and the dialog cancelled.
struct DialogScript {
  DialogScript(int entry, QString name) : entry(entry), name(std::move(name)) {}
  int entry = -1;
  QString name;
  bool questionAsked = false;
  QString question;

  // Call this before the prompt and keep the object alive until the prompt returns, as the timers
  // hold a bare pointer to it.
  void Schedule() {
    QTimer::singleShot(0, [this] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      if (entry >= 0) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(entry);
        // Setting the index from code does not emit the signals of a user's pick, so they are sent
        // by hand.
        emit types->activated(entry);
        emit types->textActivated(types->currentText());
      }
      dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
      // Queued before accept, which may block in the replace question; the timer then fires within
      // that question's loop. With no message box active it does nothing.
      QTimer::singleShot(0, [this, dialog] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          questionAsked = true;
          question = box->text();
          box->button(QMessageBox::No)->click();
          // Answering No leaves the file dialog open, so it must be cancelled for the prompt to
          // return. The reject is queued to let the accept still on the stack finish first.
          QTimer::singleShot(0, dialog, &QDialog::reject);
        }
      });
      // QFileDialog makes accept protected; through the base class it is public and still reaches
      // the override.
      static_cast<QDialog*>(dialog)->accept();
    });
  }
};

TEST(QtPrompts, ExportDialogTakesTheChosenEntrysSuffixAndAsksBeforeReplacing) {
  QTemporaryDir dir;
  QFile existing(dir.filePath(QStringLiteral("old.svg")));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  const FileDialogRequest request{
      QStringLiteral("Export Graph"),
      QStringLiteral("PNG Image, (*.png)|*.png|SVG Drawing, (*.svg)|*.svg|PDF Document, "
                     "(*.pdf)|*.pdf"),
      QStringLiteral("png"), dir.filePath(QStringLiteral("graph.png"))};
  SaveDialogOptions options;
  options.filterSuffixes = {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")};
  QtPrompts prompts;

  // Entry 1 is SVG, so the bare name g becomes g.svg although the request's default suffix is png.
  DialogScript pickSvg{1, dir.filePath(QStringLiteral("g"))};
  pickSvg.Schedule();
  std::optional<FileChoice> choice = prompts.SaveFileChoice(nullptr, request, options);
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->path, dir.filePath(QStringLiteral("g.svg")));
  EXPECT_EQ(choice->filter, 1);

  DialogScript replace{-1, dir.filePath(QStringLiteral("old.svg"))};
  replace.Schedule();
  EXPECT_FALSE(prompts.SaveFileChoice(nullptr, request, options));
  EXPECT_TRUE(replace.questionAsked);
  EXPECT_TRUE(replace.question.contains(QStringLiteral("old.svg")))
      << replace.question.toStdString();

  // A model's Save As replaces without asking, as it always did.
  DialogScript model{-1, dir.filePath(QStringLiteral("old.svg"))};
  model.Schedule();
  EXPECT_EQ(prompts.SaveFileName(nullptr, request), dir.filePath(QStringLiteral("old.svg")));
  EXPECT_FALSE(model.questionAsked);
}

}  // namespace
}  // namespace tolvane
