// tolvane-sweep's pictures as the user runs them, each beside the plain sweep of the same
// model with its curve file: every iteration runs the plain sweep and then the run with the
// picture, so that both see the same load on a shared machine. The counters give both times
// (mean and best) and their ratio; the benchmark's own time is the picture run's.
// TOLVANE_BENCH_SWEEP_TOOL names another build's tool to measure, e.g. one from before a change.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "bench/cli/bench_model.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Run {
 public:
  explicit Run(std::vector<std::string> args) : args_(std::move(args)) {
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    posix_spawn_file_actions_init(&actions_);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  ~Run() { posix_spawn_file_actions_destroy(&actions_); }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  // The run's wall time in seconds; negative when it failed.
  double Time() {
    const Clock::time_point start = Clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, argv_[0], &actions_, nullptr, argv_.data(), environ) != 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
  }

 private:
  std::vector<std::string> args_;
  std::vector<char*> argv_;
  posix_spawn_file_actions_t actions_{};
};

void Picture(benchmark::State& state, const std::vector<std::string>& extra) {
  std::string tmpl = (fs::temp_directory_path() / "tolvane_picture_bench_XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  const fs::path model = dir / "model.TOL";
  // The sweep tool's own benchmark model: 32 767 points, one per metre.
  tolvane_bench::WriteBenchModel(model.string(), "32767", true, 32767);
  // Another build's tool (with its helper beside it) may be measured in place of this one's.
  const char* other = std::getenv("TOLVANE_BENCH_SWEEP_TOOL");
  const std::vector<std::string> plain = {other && *other ? other : TOLVANE_SWEEP_TOOL,
                                          model.string(),
                                          "--patterns",
                                          TOLVANE_PATTERNS,
                                          "--out",
                                          (dir / "curve.OUT").string()};
  std::vector<std::string> picture = plain;
  for (const std::string& e : extra) {
    picture.push_back(e.starts_with("out.") ? (dir / e).string() : e);
  }
  Run plainRun(plain);
  Run pictureRun(picture);

  double plainSum = 0, pictureSum = 0;
  double plainBest = std::numeric_limits<double>::infinity(), pictureBest = plainBest;
  for (auto _ : state) {
    const double p = plainRun.Time();
    const double q = pictureRun.Time();
    if (p < 0 || q < 0) {
      state.SkipWithError("tolvane-sweep failed");
      break;
    }
    state.SetIterationTime(q);
    plainSum += p;
    pictureSum += q;
    plainBest = std::min(plainBest, p);
    pictureBest = std::min(pictureBest, q);
  }
  const auto n = static_cast<double>(state.iterations());
  if (n > 0) {
    state.counters["plain_ms"] = 1e3 * plainSum / n;
    state.counters["picture_ms"] = 1e3 * pictureSum / n;
    state.counters["ratio"] = pictureSum / plainSum;
    state.counters["best_plain_ms"] = 1e3 * plainBest;
    state.counters["best_picture_ms"] = 1e3 * pictureBest;
    state.counters["best_ratio"] = pictureBest / plainBest;
  }
  fs::remove_all(dir);
}

void BM_PlotPng(benchmark::State& state) { Picture(state, {"--plot", "out.png"}); }
void BM_PlotSvg(benchmark::State& state) { Picture(state, {"--plot", "out.svg"}); }
void BM_PlotPdf(benchmark::State& state) { Picture(state, {"--plot", "out.pdf"}); }
void BM_Report(benchmark::State& state) { Picture(state, {"--report", "out.pdf"}); }
void BM_ReportWithLimits(benchmark::State& state) {
  Picture(state, {"--limits", "us", "--report", "out.pdf"});
}
void BM_PlotAndReport(benchmark::State& state) {
  Picture(state, {"--plot", "out.png", "--report", "out.pdf"});
}

// Run with --benchmark_repetitions=N --benchmark_enable_random_interleaving=true for runs
// of the kinds interleaved as well.
BENCHMARK(BM_PlotPng)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotSvg)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotPdf)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Report)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportWithLimits)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlotAndReport)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
