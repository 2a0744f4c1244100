// Screens the synthetic list of 10 000 stations at 1000 points each (10 million points) with
// tolvane-sweep --stations and measures the whole process: start, read, every sweep, the compliance
// summary and the write. Peak resident memory comes from the child's rusage; the core count is the
// one the process may use.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Spawns argv with standard output and standard error to /dev/null; its rusage, or nothing
// when it failed.
bool Spawn(std::vector<std::string> args, rusage& usage) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started) return false;
  int status = 0;
  ::wait4(pid, &status, 0, &usage);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class List {
 public:
  List() {
    std::string tmpl = (fs::temp_directory_path() / "tolvane_stations_bench_XXXXXX").string();
    dir_ = ::mkdtemp(tmpl.data());
    path_ = (dir_ / "stations.csv").string();
    rusage usage{};
    ok_ = Spawn({TOLVANE_MAKE_STATIONS, "10000", "1", "--points", "1000", "--out", path_}, usage);
  }
  ~List() { fs::remove_all(dir_); }
  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }

 private:
  fs::path dir_;
  std::string path_;
  bool ok_ = false;
};

void Screen(benchmark::State& state, const std::vector<std::string>& extra) {
  static List list;
  if (!list.ok()) {
    state.SkipWithError("make_stations failed");
    return;
  }
  std::vector<std::string> args = {TOLVANE_SWEEP_TOOL, "--stations", list.path(), "--patterns",
                                   TOLVANE_PATTERNS};
  args.insert(args.end(), extra.begin(), extra.end());
  long peakKb = 0;
  for (auto _ : state) {
    rusage usage{};
    if (!Spawn(args, usage)) {
      state.SkipWithError("tolvane-sweep failed");
      break;
    }
    peakKb = std::max(peakKb, usage.ru_maxrss);
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  state.counters["cores"] = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
  state.counters["peak_rss_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["stations"] = 10000;
}

void BM_Stations_AllCores(benchmark::State& state) { Screen(state, {}); }
void BM_Stations_AllCores_UsLimits(benchmark::State& state) { Screen(state, {"--limits", "us"}); }
void BM_Stations_OneCore_UsLimits(benchmark::State& state) {
  Screen(state, {"--limits", "us", "--threads", "1"});
}
void BM_Stations_AllCores_Json(benchmark::State& state) {
  Screen(state, {"--limits", "us", "--json"});
}

BENCHMARK(BM_Stations_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stations_AllCores_UsLimits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stations_OneCore_UsLimits)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Stations_AllCores_Json)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
