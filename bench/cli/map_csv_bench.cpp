// The field map's CSV over 2001 x 401 cells, the whole tolvane-sweep process, beside a dd-like
// write of the same bytes (1 MiB writes into the file, then fsync): the floor of getting that
// many bytes onto the disk, which the tool is measured against.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/cli/tool_process.hpp"

namespace {

namespace fs = std::filesystem;

// Distances and heights in thirds, so that most numbers take all their digits.
struct MapFolder {
  fs::path dir;
  std::string map;
  std::vector<std::string> args;
  MapFolder() {
    std::string tmpl = (fs::temp_directory_path() / "tolvane_map_bench_XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    map = (dir / "m.csv").string();
    std::ofstream(dir / "mast.TOL", std::ios::binary)
        << "Distance (meters)  = 333.333333333333\r\nHorizontal ERP (W) = 10000\r\n"
           "Vertical ERP (W)   = 10000\r\nAntenna Height (m) = 60\r\n"
           "Antenna Type       = 5\r\nNumber of Elements = 4\r\nElement Spacing    = 1\r\n"
           "Y-axis (Linear)    = -1\r\nX-axis Setup       = 0, 2000\r\n";
    args = {TOLVANE_SWEEP_TOOL,
            (dir / "mast.TOL").string(),
            "--patterns",
            TOLVANE_PATTERNS,
            "--map",
            map,
            "--map-heights",
            "0.0333333333333333:0.0333333333333333:13.3666666666667"};
  }
  ~MapFolder() { fs::remove_all(dir); }
};

MapFolder& Folder() {
  static MapFolder folder;
  return folder;
}

// The tool as a user runs it: the curve on standard output (here /dev/null), the map to m.csv.
void BM_MapCsvTool(benchmark::State& state) {
  MapFolder& folder = Folder();
  tolvane_bench::RunToolLoop(state, folder.args, /*quietOutput=*/true);
  state.counters["csv_MB"] = static_cast<double>(fs::file_size(folder.map)) / 1e6;
}
BENCHMARK(BM_MapCsvTool)->Unit(benchmark::kMillisecond)->UseRealTime();

// dd bs=1M conv=fsync of the map's own bytes over a file of that size.
void BM_DdLikeMapBytes(benchmark::State& state) {
  MapFolder& folder = Folder();
  if (!fs::exists(folder.map)) {
    state.SkipWithError("no map: run BM_MapCsvTool first");
    return;
  }
  std::ifstream in(folder.map, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string target = (folder.dir / "dd.bin").string();
  constexpr std::size_t kBlock = 1 << 20;
  for (auto _ : state) {
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0;
    for (std::size_t at = 0; ok && at < bytes.size(); at += kBlock) {
      const std::size_t n = std::min(kBlock, bytes.size() - at);
      ok = ::write(fd, bytes.data() + at, n) == static_cast<ssize_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) {
      state.SkipWithError("write failed");
      break;
    }
  }
  state.counters["csv_MB"] = static_cast<double>(bytes.size()) / 1e6;
}
BENCHMARK(BM_DdLikeMapBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
