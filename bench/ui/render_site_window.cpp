// Renders the site window of two stations on one tower and the main window's graph of their
// sum into two PNGs:
//   render_site_window SITE.png GRAPH.png
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/ui/example_folder.hpp"
#include "bench/ui/offscreen.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "pictures/graph.hpp"
#include "ui/main_window.hpp"
#include "ui/site_window.hpp"

namespace {

// Stands in for the user at the file dialog, so that the open action can run unattended. The
// answer always holds a value, even while the path is still empty, so it never reads as a
// cancelled dialog; the path has to be set before the action is triggered.
class OpeningPrompts : public tolvane::bench::QuietPrompts {
 public:
  std::optional<QString> OpenFileName(QWidget*, const tolvane::FileDialogRequest&) override {
    return site;
  }
  QString site;
};

}  // namespace

// Opens a site file through the main window's own action, then grabs the site window and the
// graph. Exit code 2 means missing arguments, 1 any failure on the way.
int main(int argc, char** argv) {
  tolvane::bench::UseOffscreenPlatform();
  QApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s SITE.png GRAPH.png\n", argv[0]);
    return 2;
  }
  // Declared before the window, so the window is destroyed first and the folder with its files
  // outlives it.
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  // WDGH's model file is the example model too; WKLM is written in the site file.
  if (!tolvane::bench::PrepareExampleFolder(wd) ||
      !tolvane::bench::WriteFileBytes(wd + "wdgh.TOL", tolvane::bench::kExampleModel)) {
    return 1;
  }
  if (!tolvane::bench::WriteFileBytes(
          wd + "tower.toml",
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
  tolvane::bench::Settle(20);
  w.activateWindow();
  tolvane::bench::Settle(20);
  w.findChild<QAction*>(QStringLiteral("mOpenSite"))->trigger();
  tolvane::SiteWindow* site = w.siteWindow();
  // Without a site window there is nothing to grab, and the run ends before the message line is
  // printed.
  if (!site) return 1;
  site->resize(1000, 220);
  tolvane::bench::Settle(20);
  std::printf("messages: %d %s\n", prompts.messages, qPrintable(prompts.lastText));
  auto* graph = w.findChild<tolvane::Graph*>(QStringLiteral("Graph"));
  // The graph is saved only if the site picture was, because && stops at the first failure.
  return site->grab().save(QString::fromLocal8Bit(argv[1])) &&
                 graph->grab().save(QString::fromLocal8Bit(argv[2]))
             ? 0
             : 1;
}
