// Renders the field map window with the US limits as contours into a PNG, with the readout
// for the pointer at a distance and height:
//   render_field_map OUT.png [DISTANCE HEIGHT]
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
#include "ui/field_map_window.hpp"
#include "ui/main_window.hpp"

// Drives the real main window through its own menu actions and saves what the map window then
// shows. The exit code is 2 for a missing output name and 1 when the folder, the load or the
// saving of the PNG fails.
int main(int argc, char** argv) {
  tolvane::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [DISTANCE HEIGHT]\n", argv[0]);
    return 2;
  }
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  if (!tolvane::bench::PrepareExampleFolder(wd)) return 1;

  tolvane::bench::QuietPrompts prompts;
  tolvane::MainWindow w({wd.toStdString(), "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) return 1;
  // Triggered before the map is opened, so the limits are already chosen when the map window
  // appears.
  w.findChild<QAction*>(QStringLiteral("mUS"))->trigger();
  w.show();
  tolvane::bench::Settle(20);
  w.findChild<QAction*>(QStringLiteral("mFieldMap"))->trigger();
  tolvane::FieldMapWindow* map = w.fieldMap();
  map->resize(820, 500);
  tolvane::bench::Settle(20);
  // A distance given without a height is ignored.
  if (argc > 3) {
    QCustomPlot* plot = map->plot();
    // coordToPixel works from the axes' present range and size, so the resize and the settling
    // have to come first.
    const QPointF at(plot->xAxis->coordToPixel(std::strtod(argv[2], nullptr)),
                     plot->yAxis->coordToPixel(std::strtod(argv[3], nullptr)));
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // sendEvent delivers the event before it returns, so the plot has handled the move by the time
    // of the replot and the grab.
    QApplication::sendEvent(plot, &move);
  }
  map->plot()->replot();
  std::printf("messages: %d %s\n", prompts.messages, qPrintable(prompts.lastText));
  return map->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
