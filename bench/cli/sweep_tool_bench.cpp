// Spawns tolvane-sweep on a model and measures the whole process: start, read, sweep, write.
// Peak resident memory comes from the child's rusage. Beside it, the same run in this process
// (SweepToolMain called directly): the floor the process start and exit add to.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/cli/bench_model.hpp"
#include "bench/cli/tool_process.hpp"
#include "cli/sweep_tool.hpp"
#include "common/worker_pool.hpp"
#include "files/background_close.hpp"

namespace {

namespace fs = std::filesystem;

std::string WriteModel(const fs::path& dir, const std::string& distance, bool onePerMetre,
                       int count) {
  std::string path = (dir / ("model_" + distance + ".TOL")).string();
  tolvane_bench::WriteBenchModel(path, distance, onePerMetre, count);
  return path;
}

// A working directory with the model and the arguments of a run that replaces curve.OUT.
struct ToolRun {
  fs::path dir;
  std::string out;
  std::vector<std::string> args;

  ToolRun(const std::string& distance, bool onePerMetre, int count, int threads) {
    std::string tmpl = (fs::temp_directory_path() / "tolvane_bench_XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    out = (dir / "curve.OUT").string();
    args = {TOLVANE_SWEEP_TOOL,
            WriteModel(dir, distance, onePerMetre, count),
            "--patterns",
            TOLVANE_PATTERNS,
            "--out",
            out,
            "--points",
            std::to_string(count)};
    if (threads > 0) args.insert(args.end(), {"--threads", std::to_string(threads)});
  }
  ~ToolRun() { fs::remove_all(dir); }

  std::vector<char*> Argv() {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
  }

  void Count(benchmark::State& state) const {
    state.counters["lines"] = static_cast<double>(
        std::count(std::istreambuf_iterator<char>(std::ifstream(out, std::ios::binary).rdbuf()),
                   std::istreambuf_iterator<char>(), '\n'));
    state.counters["cores"] = tolvane::AvailableCores();
  }
};

void RunTool(benchmark::State& state, const std::string& distance, bool onePerMetre, int count) {
  ToolRun run(distance, onePerMetre, count, static_cast<int>(state.range(0)));
  tolvane_bench::RunToolLoop(state, run.args);
  run.Count(state);
}

// The same work without a process of its own: read, sweep, the fsynced replacement of the
// file with the old one freed. Standard error (the maximum) goes to /dev/null meanwhile.
void RunInProcess(benchmark::State& state, const std::string& distance, bool onePerMetre,
                  int count) {
  ToolRun run(distance, onePerMetre, count, static_cast<int>(state.range(0)));
  const int saved = ::dup(2);
  const int null = ::open("/dev/null", O_WRONLY);
  ::dup2(null, 2);
  for (auto _ : state) {
    std::vector<char*> argv = run.Argv();
    if (tolvane::SweepToolMain(static_cast<int>(argv.size()) - 1, argv.data()) != 0) {
      state.SkipWithError("the sweep failed");
      break;
    }
    // The replaced file is closed on a thread of its own; the tool's exit waits for it.
    tolvane::WaitForBackgroundCloses();
  }
  ::dup2(saved, 2);
  ::close(saved);
  ::close(null);
  run.Count(state);
}

// Argument: the tool's --threads (0: not given, every core).
void BM_SweepTool_N10000(benchmark::State& state) { RunTool(state, "3000", false, 10000); }
void BM_SweepTool_N32767(benchmark::State& state) { RunTool(state, "32767", true, 32767); }
void BM_SweepToolInProcess_N32767(benchmark::State& state) {
  RunInProcess(state, "32767", true, 32767);
}

BENCHMARK(BM_SweepTool_N10000)
    ->ArgName("threads")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// One thread, two, and every core.
void ThreadCounts(benchmark::internal::Benchmark* b) {
  b->ArgName("threads")->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_SweepTool_N32767)->Apply(ThreadCounts);
BENCHMARK(BM_SweepToolInProcess_N32767)->Apply(ThreadCounts);

}  // namespace

BENCHMARK_MAIN();
