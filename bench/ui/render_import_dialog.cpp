// Renders File > Import Antenna Pattern with a tilted MSI beam for the horizontal component and
// a table in dB for the vertical one, before OK, into a PNG (docs/import_pattern_dialog.png):
//   render_import_dialog OUT.png
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <cstdio>
#include <deque>

#include "bench/ui/offscreen.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "ui/import_pattern_dialog.hpp"

namespace {

// Answers the file dialogs from a list.
class ChosenFiles : public tolvane::bench::QuietPrompts {
 public:
  // Each call uses up one name; an empty list gives nullopt, which is what a cancelled dialog
  // returns.
  std::optional<QString> OpenFileName(QWidget*, const tolvane::FileDialogRequest&) override {
    if (files.empty()) return std::nullopt;
    QString f = files.front();
    files.pop_front();
    return f;
  }
  std::deque<QString> files;
};

}  // namespace

// Copies the pattern file and two fixtures into a temporary folder, then works the dialog through
// its own buttons, as a user would, and grabs it. OK is not clicked.
int main(int argc, char** argv) {
  tolvane::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  QTemporaryDir dir;
  const QString wd = QDir(dir.path()).filePath(QStringLiteral("station"));
  // QFile::copy does not create missing folders, so without this the copies below would fail.
  QDir().mkpath(wd);
  const QString fixtures = QStringLiteral(TOLVANE_SOURCE_DIR "/tests/fixtures/pattern_import/");
  const QString ant = wd + QStringLiteral("/tolvane.ANT");
  const QString horizontal = wd + QStringLiteral("/fm4_tilt10.msi");
  const QString vertical = wd + QStringLiteral("/fm4_vertical_db.txt");
  if (!QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"), ant) ||
      !QFile::copy(fixtures + QStringLiteral("tilt10.msi"), horizontal) ||
      !QFile::copy(fixtures + QStringLiteral("steps1_db.txt"), vertical)) {
    std::fprintf(stderr, "cannot copy the input files\n");
    return 1;
  }

  ChosenFiles prompts;
  // The order must match the two Browse clicks below: the first click takes the front name, so
  // swapping either pair would put the files in the wrong components.
  prompts.files = {horizontal, vertical};
  tolvane::ImportPatternDialog dialog(nullptr, prompts, QFile::encodeName(ant).toStdString());
  dialog.show();
  dialog.findChild<QRadioButton*>(QStringLiteral("OptSeparate"))->click();
  dialog.findChild<QCheckBox*>(QStringLiteral("ChkDb"))->click();
  dialog.findChild<QPushButton*>(QStringLiteral("CmdBrowseHorizontal"))->click();
  dialog.findChild<QPushButton*>(QStringLiteral("CmdBrowseVertical"))->click();
  // expandedTo takes the larger value in each direction: a hint of 700 by 500 would give 700 by
  // 600.
  dialog.resize(dialog.sizeHint().expandedTo(QSize(640, 600)));
  tolvane::bench::Settle(20);
  // The prompts show nothing, so a refused file is noticed only through this count; stopping here
  // keeps a picture of a failed import from being written.
  if (prompts.messages != 0) {
    std::fprintf(stderr, "the inputs were refused: %s\n", prompts.lastText.toUtf8().constData());
    return 1;
  }
  if (!dialog.grab().save(QString::fromLocal8Bit(argv[1]))) return 1;
  return 0;
}
