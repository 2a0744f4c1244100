// Draws the compliance message of a model as the window shows it, for the manual's picture:
//   QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) grab_compliance DIR/ MODEL.TOL
//   OUT.png
// DIR is the window's working folder: it holds the pattern file (tolvane.ANT) and gets the
// files the window writes, so a scratch copy is best. The model is judged against the US
// limits.
// The real message box is grabbed while it is up and then closed.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "platform/qt_prompts.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: grab_compliance DATA_DIR/ MODEL.TOL OUT.png\n");
    return 2;
  }
  QApplication app(argc, argv);
  tolvane::QtPrompts prompts;
  tolvane::MainWindow window({argv[1], "tolvane", argv[1]}, prompts);
  bool saved = false;
  bool judging = false;
  const QString out = QString::fromLocal8Bit(argv[3]);
  // Any other box on the way (a question at the start) is told on standard error and closed.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (judging) {
      saved = box->grab().save(out, "PNG");
    } else {
      std::fprintf(stderr, "grab_compliance: closed \"%s\"\n", qPrintable(box->text()));
    }
    box->accept();
  });
  watch.start(200);
  // As the program starts with a model named on its command line.
  if (!window.Load()) return 1;
  window.LoadModelFile(argv[2]);
  window.resize(800, 600);
  window.show();
  QApplication::processEvents();
  auto* us = window.findChild<QAction*>(QStringLiteral("mUS"));
  auto* display = window.findChild<QAction*>(QStringLiteral("mDisplayCompliance"));
  if (!us || !display) return 1;
  us->trigger();
  judging = true;
  display->trigger();
  if (!saved) std::fprintf(stderr, "grab_compliance: no message box to grab\n");
  return saved ? 0 : 1;
}
