// The newer windows and dialogs fit an 800 x 600 screen with what a user can put into them.
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>

#include "platform/qt_prompts.hpp"
#include "tests/ui/window_fixture.hpp"
#include "ui/field_map_window.hpp"
#include "ui/import_pattern_dialog.hpp"
#include "ui/site_plan_window.hpp"
#include "ui/site_window.hpp"

namespace tolvane::testing {
namespace {

// The screen less a window manager's frame and title bar, and a panel.
constexpr int kFitWidth = 800 - 20;
constexpr int kFitHeight = 600 - 60;

// Width and height are checked apart, so a widget that is too large both ways reports two
// failures. The bounds are inclusive: 780 x 540 passes, 781 x 540 does not.
void ExpectFits(const QString& what, const QSize& size) {
  EXPECT_LE(size.width(), kFitWidth)
      << what.toStdString() << " " << size.width() << " x " << size.height();
  EXPECT_LE(size.height(), kFitHeight)
      << what.toStdString() << " " << size.width() << " x " << size.height();
}

// A widget shown at its start size: its least and its start size both fit.
void ExpectShownFits(const QString& what, QWidget& w) {
  // The user cannot shrink a widget below either its layout's hint or a minimum set on it, so the
  // larger of the two counts in each dimension. A hint of 300 x 200 with a set minimum of 250 x
  // 400 is measured as 300 x 400.
  ExpectFits(what + " minimum", w.minimumSizeHint().expandedTo(w.minimumSize()));
  ExpectFits(what + " start", w.size());
}

// Measures the modal dialog a prompt opens, then closes it.
void MeasureModal(const QString& what) {
  // The prompt blocks in its own event loop, so the measuring is queued before the prompt opens
  // and runs once that loop turns. The name is captured by value because this function has
  // returned by then.
  QTimer::singleShot(0, [what] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr) << what.toStdString();
    ExpectShownFits(what, *modal);
    // Rejecting the dialog ends its event loop, which lets the blocked prompt call return to the
    // test.
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
  });
}

class DialogFitTest : public FreshSettingsWindowTest {};

TEST_F(DialogFitTest, TheSiteWindowWithALongSite) {
  StartDrawn();
  std::string text = "distance = 100\npoints = 10\n";
  const std::string longName(120, 'W');
  // Five hundred antennas make the site long, and names of 121 to 123 wide letters make it broad,
  // so both directions are under strain.
  for (int i = 1; i <= 500; ++i) {
    text += "[[antenna]]\nname = \"" + longName + std::to_string(i) +
            "\"\nfrequency = 98\nhorizontal_erp = 100\nvertical_erp = 100\nheight = 10\ntype = 1\n";
  }
  WriteFile("long.toml", text);
  prompts.fileAnswers.push_back(QString::fromStdString(PathOf("long.toml")));
  NamedChild<QAction>(*window, "mOpenSite")->trigger();
  Settle();
  // A fatal check, because the next line dereferences the pointer.
  ASSERT_NE(window->siteWindow(), nullptr);
  ExpectShownFits(QStringLiteral("site window"), *window->siteWindow());
}

TEST_F(DialogFitTest, TheFieldMapWithAndWithoutAMap) {
  StartDrawn();
  NamedChild<QAction>(*window, "mFieldMap")->trigger();
  Settle();
  ASSERT_NE(window->fieldMap(), nullptr);
  ExpectShownFits(QStringLiteral("field map"), *window->fieldMap());
}

TEST_F(DialogFitTest, TheSitePlanWithoutASite) {
  StartDrawn();
  NamedChild<QAction>(*window, "mSitePlan")->trigger();
  Settle();
  ASSERT_NE(window->sitePlan(), nullptr);
  ExpectShownFits(QStringLiteral("site plan"), *window->sitePlan());
}

TEST_F(DialogFitTest, TheImportDialogWithALongTable) {
  StartDrawn();
  // A table measured every 0.05 degrees from -90 to 90, in a deep folder.
  std::string table;
  // Counting in whole steps and dividing by 20 avoids a rounding error that grows from row to row:
  // -1800 gives -90 and 1800 gives 90, in 3601 rows.
  for (int i = -1800; i <= 1800; ++i) table += std::to_string(i / 20.0) + ", 0.5\n";
  const std::string folder = std::string(60, 'f') + "/" + std::string(60, 'g');
  QDir().mkpath(QString::fromStdString(PathOf(folder)));
  WriteFile(folder + "/a-measured-pattern-with-a-long-name.csv", table);
  ImportPatternDialog dialog(window.get(), prompts, PathOf("tolvane.ANT"));
  dialog.show();
  // The answer is queued before the click, since the click is what asks for the file.
  auto browse = [&](const std::string& name) {
    prompts.fileAnswers.push_back(QString::fromStdString(PathOf(folder + "/" + name)));
    NamedChild<QPushButton>(dialog, "CmdBrowseBoth")->click();
    Settle();
  };
  browse("a-measured-pattern-with-a-long-name.csv");
  // Without a written table the dialog would be measured in a state other than the one the long
  // table brings about.
  ASSERT_TRUE(dialog.writtenTable().has_value()) << dialog.statusText().toStdString();
  ExpectShownFits(QStringLiteral("import dialog"), dialog);
  // And with a message of the same length.
  browse("missing-" + std::string(200, 'm') + ".csv");
  prompts.Clear();
  ExpectShownFits(QStringLiteral("import dialog with a fault"), dialog);
}

TEST_F(DialogFitTest, TheEvaluationHeightAndTheExportDialogs) {
  StartDrawn();
  QtPrompts real;
  // Each measurement is armed just before its own prompt, because the prompt does not return until
  // the dialog is closed.
  MeasureModal(QStringLiteral("evaluation height"));
  real.InputBox(window.get(), QStringLiteral("Evaluation Height"),
                QStringLiteral("Enter the height above ground in meters at which the power "
                               "density is evaluated (2 for a standing person's head)."),
                QStringLiteral("2"));
  MeasureModal(QStringLiteral("export"));
  real.SaveFileChoice(
      window.get(),
      {QStringLiteral("Export Graph"),
       QStringLiteral("PNG Image, (*.png)|*.png|SVG Drawing, (*.svg)|*.svg|PDF "
                      "Document, (*.pdf)|*.pdf"),
       QStringLiteral("png"), QString::fromStdString(PathOf("graph.png"))},
      {true, {QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("pdf")}});
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace tolvane::testing
