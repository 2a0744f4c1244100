// The main window measured offscreen: a sweep from the button's click to the drawn graph,
// the start-up to the first graph (in process, and as the whole program), and peak memory.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/ui/offscreen_benchmarks.hpp"
#include "bench/ui/quiet_prompts.hpp"
#include "common/worker_pool.hpp"
#include "pictures/graph.hpp"
#include "ui/main_window.hpp"

namespace tolvane {
namespace {

// A working directory with the shipped pattern file and the example model.
struct WorkingDir {
  QTemporaryDir dir;
  std::string path;
  WorkingDir() {
    path = dir.path().toStdString() + "/";
    QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/tolvane.ANT"),
                QString::fromStdString(path + "tolvane.ANT"));
    QFile::copy(QStringLiteral(TOLVANE_SOURCE_DIR "/data/example.ini"),
                QString::fromStdString(path + "tolvane.ini"));
  }
};

using bench::Settle;

double PeakRssMegabytes(int who) {
  struct rusage usage {};
  getrusage(who, &usage);
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// From the click on Draw until the graph is in the plot's paint buffer; with `paint`, until
// the window shows it too (the repaint Qt would do next, done at once). Arguments: N and the
// sweep's threads (0: every core).
void DrawGraphFromTheClick(benchmark::State& state, bool paint) {
  WorkingDir wd;
  bench::QuietPrompts prompts;
  MainWindow w(ProgramPaths{wd.path, "tolvane", "/usr/lib/"}, prompts);
  if (!w.Load()) {
    state.SkipWithError("load failed");
    return;
  }
  w.showMaximized();
  Settle();
  prompts.answers = {QString::number(state.range(0))};
  w.CmdFixValue();
  w.SetSweepThreads(static_cast<unsigned>(state.range(1)));
  for (auto _ : state) {
    state.PauseTiming();
    w.MarkGraphStale();
    Settle();
    state.ResumeTiming();
    w.findChild<QPushButton*>("CmdDraw")->click();
    if (paint) w.findChild<Graph*>("Graph")->repaint();  // the graph and the plot inside it
  }
  if (w.findChild<Graph*>("Graph")->lastAction() != GraphAction::Draw || prompts.messages != 0) {
    state.SkipWithError("the sweep did not draw");
  }
  state.SetItemsProcessed(state.iterations() * (state.range(0) + 1));
  state.counters["peak_rss_MB"] = PeakRssMegabytes(RUSAGE_SELF);
  state.counters["cores"] = AvailableCores();
}
void BM_DrawGraphFromTheClick(benchmark::State& state) { DrawGraphFromTheClick(state, false); }
void BM_DrawGraphFromTheClickToScreen(benchmark::State& state) {
  DrawGraphFromTheClick(state, true);
}
// The graph alone: the series handed over and the plot redrawn into its buffer, at the size
// of a maximised window's graph. Lobes as a real sweep has, so adaptive sampling keeps a
// realistic share of the points. Arguments: N, logarithmic, and the threads that share the
// line (0: every core).
void BM_GraphDraw(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const bool log = state.range(1) != 0;
  const auto threads = static_cast<unsigned>(state.range(2));
  WorkerPool pool(threads == 0 ? AvailableCores() : threads);
  Graph g;
  g.SetLineWorkers(&pool);
  g.resize(1200, 700);
  g.show();
  Settle();
  g.SetGraphType(log ? GraphType::LogLin : GraphType::Line);
  g.SetNumberOfPoints(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double x = 50000.0 * i / n;
    g.SelectPoint(i + 1);
    g.SetXPosition(x);
    g.SetValue((1.2 + std::cos(x / 400)) * 1e4 / (1 + (x / 3000) * (x / 3000)));
  }
  for (auto _ : state) g.Draw();
  state.SetItemsProcessed(state.iterations() * (n + 1));
  state.counters["stripes"] = g.lastLineStripes();
}
BENCHMARK(BM_GraphDraw)
    ->ArgNames({"N", "log", "threads"})
    ->Args({500, 0, 1})
    ->Args({500, 0, 0})
    ->Args({32767, 0, 1})
    ->Args({32767, 0, 2})
    ->Args({32767, 0, 0})
    ->Args({32767, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_DrawGraphFromTheClick)
    ->ArgNames({"N", "threads"})
    ->Args({500, 0})
    ->Args({10000, 0})
    ->Args({32767, 1})
    ->Args({32767, 2})
    ->Args({32767, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_DrawGraphFromTheClickToScreen)
    ->ArgNames({"N", "threads"})
    ->Args({500, 0})
    ->Args({32767, 1})
    ->Args({32767, 2})
    ->Args({32767, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Window created, loaded, shown maximised, first graph drawn.
void BM_StartToFirstGraphInProcess(benchmark::State& state) {
  WorkingDir wd;
  for (auto _ : state) {
    bench::QuietPrompts prompts;
    auto w = std::make_unique<MainWindow>(ProgramPaths{wd.path, "tolvane", "/usr/lib/"}, prompts);
    if (!w->Load()) {
      state.SkipWithError("load failed");
      return;
    }
    w->showMaximized();
    while (w->findChild<Graph*>("Graph")->lastAction() != GraphAction::Draw)
      QApplication::processEvents();
    state.PauseTiming();
    w.reset();
    Settle();
    state.ResumeTiming();
  }
  state.counters["peak_rss_MB"] = PeakRssMegabytes(RUSAGE_SELF);
}
BENCHMARK(BM_StartToFirstGraphInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef TOLVANE_PROGRAM
// The whole program: process start until the first graph is painted (the program tells it on a
// pipe named by TOLVANE_FIRST_GRAPH_FD); then SIGTERM. TOLVANE_BENCH_PROGRAM names another
// build of the program to measure, for runs of two builds side by side.
void BM_StartToFirstGraphProgram(benchmark::State& state) {
  const char* other = std::getenv("TOLVANE_BENCH_PROGRAM");
  const std::string program = other && *other ? other : TOLVANE_PROGRAM;
  double peak = 0;
  for (auto _ : state) {
    state.PauseTiming();
    WorkingDir wd;
    const std::string runtime = wd.path + "run";
    ::mkdir(runtime.c_str(), 0700);
    int painted[2];
    if (::pipe2(painted, O_CLOEXEC) != 0) {
      state.SkipWithError("no pipe");
      break;
    }
    state.ResumeTiming();
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(wd.path.c_str()) != 0) _exit(127);
      ::dup2(painted[1], 3);  // dup2 clears close-on-exec
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("TOLVANE_FIRST_GRAPH_FD", "3", 1);
      execl(program.c_str(), "tolvane", static_cast<char*>(nullptr));
      _exit(127);
    }
    ::close(painted[1]);
    struct pollfd wait {
      painted[0], POLLIN, 0
    };
    char byte = 0;
    const bool shown = ::poll(&wait, 1, 10000) == 1 && ::read(painted[0], &byte, 1) == 1;
    state.PauseTiming();
    ::close(painted[0]);
    ::kill(pid, SIGTERM);
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    peak = std::max(peak, usage.ru_maxrss / 1024.0);
    state.ResumeTiming();
    if (!shown) {
      state.SkipWithError("no first graph within 10 s");
      break;
    }
  }
  state.counters["program_peak_rss_MB"] = peak;
}
BENCHMARK(BM_StartToFirstGraphProgram)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20);
#endif

}  // namespace
}  // namespace tolvane

int main(int argc, char** argv) { return tolvane::bench::RunOffscreenBenchmarks(argc, argv); }
