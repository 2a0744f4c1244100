// Renders the main window after its first graph into a PNG, to look at the layout:
//   render_main_window OUT.png [WIDTHxHEIGHT] [log] [GRAPH.pdf]
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ui/offscreen.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "pictures/graph.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
  tolvane::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [WIDTHxHEIGHT] [log]\n", argv[0]);
    return 2;
  }
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"), wd + "tolvane.ANT");
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/example.ini"), wd + "tolvane.ini");

  tolvane::bench::QuietPrompts prompts;
  tolvane::ProgramPaths paths{wd.toStdString(), "tolvane", "/usr/lib/"};
  tolvane::MainWindow w(paths, prompts);
  if (!w.Load()) return 1;
  if (argc > 3 && QString(argv[3]) == "log") w.CmdLogarithmic();
  if (argc > 2) {
    const QStringList size = QString(argv[2]).split('x');
    // The window takes its stored outer size when it is first shown, so the size asked for
    // is given after that.
    w.show();
    w.resize(size.value(0).toInt(), size.value(1).toInt());
  } else {
    w.showMaximized();
  }
  tolvane::bench::Settle(20);
  w.activateWindow();
  tolvane::bench::Settle(20);
  std::printf("action drawn: %d, messages: %d %s\n",
              w.findChild<tolvane::Graph*>("Graph")->lastAction() == tolvane::GraphAction::Draw,
              prompts.messages, qPrintable(prompts.lastText));
  if (argc > 4) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(argv[4]));
    w.PrintGraph(printer);
  }
  return w.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
