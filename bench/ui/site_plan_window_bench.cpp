// The Site Plan window over a mast of two antennas, one a cardioid, planned 200 m around it (a
// grid of 401 x 401 points): the whole Update Graph with the plan window open (the site's
// curves, the graph, then the plan computed and drawn), and the plan's own redraw; without
// limits, and with the US limits, whose zones are then contoured and outlined too.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

#include "bench/ui/example_folder.hpp"
#include "bench/ui/offscreen_benchmarks.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "ui/main_window.hpp"
#include "ui/site_plan_window.hpp"
#include "ui/site_window.hpp"

namespace tolvane {
namespace {

using bench::Settle;

constexpr const char* kSite =
    "distance = 200\npoints = 1000\n"
    "[[antenna]]\nname = \"A\"\nfrequency = 98.1\nhorizontal_erp = 30000\n"
    "vertical_erp = 30000\nheight = 25\ntype = 5\nelements = 2\nspacing = 1\n"
    "[[antenna]]\nname = \"B\"\nfrequency = 101.5\nhorizontal_erp = 20000\n"
    "vertical_erp = 20000\nheight = 18\ntype = 5\n"
    "azimuth_pattern = \"cardioid.csv\"\norientation = 200\n"
    "[[receptor]]\nname = \"House\"\nx = 40\ny = 45\nheight = 1.5\n";

constexpr const char* kCardioid =
    "bearing_deg,field\n0,1\n45,0.85\n90,0.5\n135,0.15\n180,0.05\n225,0.15\n270,0.5\n315,0.85\n";

class OpeningPrompts : public bench::QuietPrompts {
 public:
  std::optional<QString> OpenFileName(QWidget*, const FileDialogRequest&) override { return site; }
  QString site;
};

// range(0) 0: Update Graph with the plan open; 1: the plan's Recompute alone. range(1) 1: with
// the US limits and their zones.
void PlanRedraw(benchmark::State& state) {
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  if (!bench::PrepareExampleFolder(wd) || !bench::WriteFileBytes(wd + "site.toml", kSite) ||
      !bench::WriteFileBytes(wd + "cardioid.csv", kCardioid)) {
    state.SkipWithError("files could not be written");
    return;
  }
  OpeningPrompts prompts;
  prompts.site = wd + "site.toml";
  MainWindow w(ProgramPaths{wd.toStdString(), "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) {
    state.SkipWithError("load failed");
    return;
  }
  w.show();
  Settle();
  if (state.range(1) == 1) w.findChild<QAction*>(QStringLiteral("mUS"))->trigger();
  w.findChild<QAction*>(QStringLiteral("mOpenSite"))->trigger();
  w.findChild<QAction*>(QStringLiteral("mSitePlan"))->trigger();
  SitePlanWindow* plan = w.sitePlan();
  SiteWindow* site = w.siteWindow();
  Settle();
  if (!plan || !plan->view() || !site || prompts.messages != 0 ||
      (state.range(1) == 1 && plan->zones().empty())) {
    state.SkipWithError(qPrintable(QStringLiteral("no plan: ") + prompts.lastText));
    return;
  }
  auto* update = site->findChild<QPushButton*>(QStringLiteral("SiteUpdate"));
  const bool whole = state.range(0) == 0;
  for (auto _ : state) {
    if (whole) {
      update->click();
    } else {
      plan->Recompute();
    }
  }
  const PlanGrid& g = plan->view()->plan().grid;
  state.counters["cells"] = static_cast<double>(g.cells());
  state.counters["threads"] = static_cast<double>(AvailableCores());
}
BENCHMARK(PlanRedraw)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) { return tolvane::bench::RunOffscreenBenchmarks(argc, argv); }
