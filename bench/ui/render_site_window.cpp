// Renders the site window of two stations on one tower and the main window's graph of their
// sum into two PNGs:
//   render_site_window SITE.png GRAPH.png
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ui/quiet_prompts.hpp"
#include "ui/graph.hpp"
#include "ui/main_window.hpp"
#include "ui/site_window.hpp"

namespace {

bool Write(const QString& path, const char* bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) >= 0;
}

class OpeningPrompts : public tolvane::bench::QuietPrompts {
 public:
  std::optional<QString> OpenFileName(QWidget*, const tolvane::FileDialogRequest&) override {
    return site;
  }
  QString site;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SITE.png GRAPH.png\n", argv[0]);
    return 2;
  }
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, wd + "config");
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"), wd + "tolvane.ANT");
  const char* model =
      "Distance (meters)  = 200\r\n"
      "Horizontal ERP (W) = 80000\r\n"
      "Vertical ERP (W)   = 80000\r\n"
      "Antenna Height (m) = 20\r\n"
      "Antenna Type       = 5     '\r\n"
      "Number of Elements = 4\r\n"
      "Element Spacing    = 1\r\n"
      "Y-axis (Linear)    = -1\r\n"
      "X-axis Setup       = 0, 2000\r\n";
  if (!Write(wd + "tolvane.ini", model) || !Write(wd + "wdgh.TOL", model)) return 1;
  if (!Write(wd + "tower.toml",
             "distance = 200\npoints = 2000\n"
             "[[antenna]]\nname = \"WDGH\"\nfrequency = 98.1\nmodel = \"wdgh.TOL\"\n"
             "[[antenna]]\nname = \"WKLM\"\nfrequency = 101.5\nhorizontal_erp = 25000\n"
             "vertical_erp = 25000\nheight = 35\ntype = 3\nelements = 2\nspacing = 1\n")) {
    return 1;
  }

  OpeningPrompts prompts;
  prompts.site = wd + "tower.toml";
  tolvane::MainWindow w({wd.toStdString(), "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) return 1;
  w.show();
  w.resize(900, 620);
  for (int i = 0; i < 20; ++i) app.processEvents();
  w.activateWindow();
  for (int i = 0; i < 20; ++i) app.processEvents();
  w.findChild<QAction*>(QStringLiteral("mOpenSite"))->trigger();
  tolvane::SiteWindow* site = w.siteWindow();
  if (!site) return 1;
  site->resize(1000, 220);
  for (int i = 0; i < 20; ++i) app.processEvents();
  std::printf("messages: %d %s\n", prompts.messages, qPrintable(prompts.lastText));
  auto* graph = w.findChild<tolvane::Graph*>(QStringLiteral("Graph"));
  return site->grab().save(QString::fromLocal8Bit(argv[1])) &&
                 graph->grab().save(QString::fromLocal8Bit(argv[2]))
             ? 0
             : 1;
}
