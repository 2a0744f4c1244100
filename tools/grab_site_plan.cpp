// Draws the Site Plan window of a site file as the program shows it, for the manual's picture:
//   QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) grab_site_plan DIR/ SITE.toml
//   OUT.png [us]
// DIR is the window's working folder: it holds the pattern file (tolvane.ANT) and gets the
// files the window writes, so a scratch copy is best. With "us" the site is judged against
// the US limits.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "platform/qt_prompts.hpp"
#include "ui/main_window.hpp"
#include "ui/site_plan_window.hpp"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: grab_site_plan DATA_DIR/ SITE.toml OUT.png [us]\n");
    return 2;
  }
  QApplication app(argc, argv);
  tolvane::QtPrompts prompts;
  tolvane::MainWindow window({argv[1], "tolvane", argv[1]}, prompts);
  // A box on the way (a question at the start, a site that cannot be read) is told on
  // standard error and closed.
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    std::fprintf(stderr, "grab_site_plan: closed \"%s\"\n", qPrintable(box->text()));
    box->accept();
  });
  watch.start(200);
  if (!window.Load()) return 1;
  window.resize(800, 600);
  window.show();
  QApplication::processEvents();
  if (argc == 5 && std::strcmp(argv[4], "us") == 0) {
    window.findChild<QAction*>(QStringLiteral("mUS"))->trigger();
  }
  if (!window.OpenSitePath(QString::fromLocal8Bit(argv[2]))) return 1;
  window.findChild<QAction*>(QStringLiteral("mSitePlan"))->trigger();
  tolvane::SitePlanWindow* plan = window.sitePlan();
  if (!plan || !plan->view()) {
    std::fprintf(stderr, "grab_site_plan: no plan\n");
    return 1;
  }
  plan->resize(760, 660);
  QApplication::processEvents();
  plan->Recompute();
  return plan->grab().save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
