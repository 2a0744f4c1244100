// Spawns tolvane-sweep on a model and measures the whole process: start, read, sweep, write.
// Peak resident memory comes from the child's rusage.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// A model whose line 9 gives the count; a count above the stored maximum of 10000 comes from
// --points.
std::string WriteModel(const fs::path& dir, const std::string& distance, bool onePerMetre,
                       int count) {
  const fs::path path = dir / ("model_" + distance + ".TOL");
  std::ofstream(path, std::ios::binary)
      << "Distance (meters)  = " << distance << "\r\n"
      << "Horizontal ERP (W) = 50000\r\n"
      << "Vertical ERP (W)   = 25000\r\n"
      << "Antenna Height (m) = 60\r\n"
      << "Antenna Type       = 2     'x\r\n"
      << "Number of Elements = 4\r\n"
      << "Element Spacing    = 0.9\r\n"
      << "Y-axis (Linear)    = -1\r\n"
      << "X-axis Setup       = " << (onePerMetre ? "-1" : "0") << ", " << count << "\r\n";
  return path.string();
}

void RunTool(benchmark::State& state, const std::string& distance, bool onePerMetre, int count) {
  std::string tmpl = (fs::temp_directory_path() / "tolvane_bench_XXXXXX").string();
  const fs::path dir = ::mkdtemp(tmpl.data());
  std::string model = WriteModel(dir, distance, onePerMetre, count);
  std::string patterns = TOLVANE_PATTERNS;
  std::string out = (dir / "curve.OUT").string();
  std::string tool = TOLVANE_SWEEP_TOOL;
  std::string patternsFlag = "--patterns", outFlag = "--out";
  std::string pointsFlag = "--points", points = std::to_string(count);
  char* argv[] = {tool.data(),       model.data(),   patternsFlag.data(),
                  patterns.data(),   outFlag.data(), out.data(),
                  pointsFlag.data(), points.data(),  nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  long peakKb = 0;
  for (auto _ : state) {
    pid_t pid;
    if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv, environ) != 0) {
      state.SkipWithError("spawn failed");
      break;
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("tolvane-sweep failed");
      break;
    }
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  posix_spawn_file_actions_destroy(&actions);
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["lines"] = static_cast<double>(
      std::count(std::istreambuf_iterator<char>(std::ifstream(out, std::ios::binary).rdbuf()),
                 std::istreambuf_iterator<char>(), '\n'));
  fs::remove_all(dir);
}

void BM_SweepTool_N10000(benchmark::State& state) { RunTool(state, "3000", false, 10000); }
void BM_SweepTool_N32767(benchmark::State& state) { RunTool(state, "32767", true, 32767); }

BENCHMARK(BM_SweepTool_N10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SweepTool_N32767)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
