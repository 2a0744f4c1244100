// Renders the field map window with the US limits as contours into a PNG, with the readout
// for the pointer at a distance and height:
//   render_field_map OUT.png [DISTANCE HEIGHT]
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "bench/ui/quiet_prompts.hpp"
#include "ui/field_map_window.hpp"
#include "ui/main_window.hpp"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.png [DISTANCE HEIGHT]\n", argv[0]);
    return 2;
  }
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, wd + "config");
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"), wd + "tolvane.ANT");
  // A 4-bay circularly polarised array 20 m up with 80 kW in each polarisation, over 200 m.
  QFile ini(wd + "tolvane.ini");
  if (!ini.open(QIODevice::WriteOnly)) return 1;
  ini.write(
      "Distance (meters)  = 200\r\n"
      "Horizontal ERP (W) = 80000\r\n"
      "Vertical ERP (W)   = 80000\r\n"
      "Antenna Height (m) = 20\r\n"
      "Antenna Type       = 5     '\r\n"
      "Number of Elements = 4\r\n"
      "Element Spacing    = 1\r\n"
      "Y-axis (Linear)    = -1\r\n"
      "X-axis Setup       = 0, 2000\r\n");
  ini.close();

  tolvane::bench::QuietPrompts prompts;
  tolvane::MainWindow w({wd.toStdString(), "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) return 1;
  w.findChild<QAction*>(QStringLiteral("mUS"))->trigger();
  w.show();
  for (int i = 0; i < 20; ++i) app.processEvents();
  w.findChild<QAction*>(QStringLiteral("mFieldMap"))->trigger();
  tolvane::FieldMapWindow* map = w.fieldMap();
  map->resize(820, 500);
  for (int i = 0; i < 20; ++i) app.processEvents();
  if (argc > 3) {
    QCustomPlot* plot = map->plot();
    const QPointF at(plot->xAxis->coordToPixel(std::atof(argv[2])),
                     plot->yAxis->coordToPixel(std::atof(argv[3])));
    QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(plot, &move);
  }
  map->plot()->replot();
  std::printf("messages: %d %s\n", prompts.messages, qPrintable(prompts.lastText));
  return map->grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
