// Renders the graph with the US limits chosen, both limit lines and the maximum's marker in
// view, into a PNG, optionally in another unit (the item's name, e.g. mWattsPerM2) and with the
// readout for the pointer at a distance:
//   render_compliance_graph OUT.png [UNIT-ITEM [DISTANCE]]
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/ui/example_folder.hpp"
#include "bench/ui/offscreen.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "pictures/graph.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
  tolvane::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  if (!tolvane::bench::PrepareExampleFolder(wd)) return 1;

  tolvane::bench::QuietPrompts prompts;
  tolvane::MainWindow w({wd.toStdString(), "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) return 1;
  w.findChild<QAction*>(QStringLiteral("mUS"))->trigger();
  w.show();
  w.resize(900, 620);
  tolvane::bench::Settle(20);
  w.activateWindow();
  tolvane::bench::Settle(20);
  auto* graph = w.findChild<tolvane::Graph*>(QStringLiteral("Graph"));
  if (argc > 2) w.findChild<QAction*>(QString::fromLatin1(argv[2]))->trigger();
  tolvane::bench::Settle(20);
  if (argc > 3) {
    QCustomPlot* plot = graph->plot();
    const QPointF at(plot->xAxis->coordToPixel(std::strtod(argv[3], nullptr)),
                     plot->axisRect()->center().y());
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
  }
  std::printf("drawn: %d, messages: %d %s\n", graph->lastAction() == tolvane::GraphAction::Draw,
              prompts.messages, qPrintable(prompts.lastText));
  return graph->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
