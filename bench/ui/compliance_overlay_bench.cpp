// What the limit lines and the maximum's marker add to a sweep from the click to the drawn
// graph: the same window without limits, with limits that lie inside the axis, and the
// compliance report on top.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include "bench/ui/offscreen_benchmarks.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "pictures/graph.hpp"
#include "ui/main_window.hpp"

namespace tolvane {
namespace {

using bench::Settle;

// 0: no limits; 1: custom limits at 2 and 8 uW/cm^2, both inside the example's axis (11.3 at most);
// 2: as 1, and the compliance report after each sweep.
void ClickToGraph(benchmark::State& state) {
  QTemporaryDir dir;
  const QString wd = dir.path() + "/";
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, wd + "config");
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"), wd + "tolvane.ANT");
  QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/example.ini"), wd + "tolvane.ini");
  bench::QuietPrompts prompts;
  MainWindow w(ProgramPaths{wd.toStdString(), "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) {
    state.SkipWithError("load failed");
    return;
  }
  w.showMaximized();
  Settle();
  prompts.answers = {QStringLiteral("32767")};
  w.CmdFixValue();
  const int mode = static_cast<int>(state.range(0));
  if (mode > 0) {
    prompts.answers = {QStringLiteral("2"), QStringLiteral("8")};
    w.findChild<QAction*>(QStringLiteral("mCustom"))->trigger();
  }
  QAction* report = w.findChild<QAction*>(QStringLiteral("mDisplayCompliance"));
  for (auto _ : state) {
    state.PauseTiming();
    w.MarkGraphStale();
    Settle();
    state.ResumeTiming();
    w.findChild<QPushButton*>(QStringLiteral("CmdDraw"))->click();
    if (mode == 2) report->trigger();
  }
  auto* graph = w.findChild<Graph*>(QStringLiteral("Graph"));
  const auto* line = graph->plot()->findChild<QCPAbstractItem*>("occupationalLimitLine");
  const long messages = mode == 2 ? static_cast<long>(state.iterations()) : 0;
  if (graph->lastAction() != GraphAction::Draw || prompts.messages != messages ||
      (mode > 0 && !(line && line->visible()))) {
    state.SkipWithError("the sweep did not draw the limits");
  }
}
BENCHMARK(ClickToGraph)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) { return tolvane::bench::RunOffscreenBenchmarks(argc, argv); }
