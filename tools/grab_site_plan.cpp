// Draws the Site Plan window of a site file as the program shows it, for the manual's pictures:
//   QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME=$(mktemp -d) grab_site_plan DIR/ SITE.toml
//   OUT.png [us] [export=ZONES.geojson] [overlay=ZONES-IN-PLAN-METRES.geojson]
// DIR is the window's working folder: it holds the pattern file (tolvane.ANT) and gets the
// files the window writes, so a scratch copy is best. With "us" the site is judged against
// the US limits; export= writes the zones through the window's Export. overlay= draws the
// polygons of a GeoJSON file in plan metres over the plan in place of the window's own
// outlines, to show how a GIS file lies on it (docs/site_zones.png: the exported zones,
// brought back to plan metres with ogr2ogr -t_srs "+proj=aeqd +lat_0=LAT +lon_0=LON ...").
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "pictures/site_plan_plot.hpp"
#include "platform/qt_prompts.hpp"
#include "ui/main_window.hpp"
#include "ui/site_plan_window.hpp"

namespace {

// Every ring of the file's polygons, each ended by a gap; false when it cannot be read.
bool Rings(const QString& path, QVector<double>& xs, QVector<double>& ys) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const double gap = std::numeric_limits<double>::quiet_NaN();
  try {
    const nlohmann::json doc = nlohmann::json::parse(file.readAll().toStdString());
    const auto ring = [&](const nlohmann::json& points) {
      for (const auto& p : points) {
        xs << p.at(0).get<double>();
        ys << p.at(1).get<double>();
      }
      xs << gap;
      ys << gap;
    };
    for (const auto& feature : doc.at("features")) {
      const auto& g = feature.at("geometry");
      const std::string type = g.at("type").get<std::string>();
      if (type == "Polygon") {
        for (const auto& r : g.at("coordinates")) ring(r);
      } else if (type == "MultiPolygon") {
        for (const auto& polygon : g.at("coordinates")) {
          for (const auto& r : polygon) ring(r);
        }
      }
    }
  } catch (...) {
    // Not the GeoJSON of polygons it was taken for.
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: grab_site_plan DATA_DIR/ SITE.toml OUT.png [us] [export=FILE] "
                 "[overlay=FILE]\n");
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
  QString exported, overlay;
  for (int i = 4; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("us")) {
      window.findChild<QAction*>(QStringLiteral("mUS"))->trigger();
    } else if (arg.startsWith(QLatin1String("export="))) {
      exported = arg.mid(7);
    } else if (arg.startsWith(QLatin1String("overlay="))) {
      overlay = arg.mid(8);
    }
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
  if (!exported.isEmpty() && !plan->ExportTo(exported)) return 1;
  if (!overlay.isEmpty()) {
    QVector<double> xs, ys;
    if (!Rings(overlay, xs, ys)) {
      std::fprintf(stderr, "grab_site_plan: %s is not GeoJSON\n", qPrintable(overlay));
      return 1;
    }
    for (const tolvane::LimitTier tier :
         {tolvane::LimitTier::GeneralPublic, tolvane::LimitTier::Occupational}) {
      plan->drawing()->zone(tier)->setVisible(false);
      plan->drawing()->zone(tier)->removeFromLegend();
    }
    auto* drawn = new QCPCurve(plan->plot()->xAxis, plan->plot()->yAxis);
    drawn->setPen(QPen(QColor(255, 0, 255), 2.5));
    drawn->setData(xs, ys);
    drawn->setName(QStringLiteral("The zones of the GeoJSON file, in plan metres"));
    plan->plot()->legend->setVisible(true);
    plan->plot()->replot();
  }
  return plan->grab().save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
}
