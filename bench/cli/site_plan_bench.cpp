// A site's plan of 1000 x 1000 points with 8 antennas, four of them directional: computed in
// process on every core (and on one, the yardstick), and the whole tolvane-sweep process that
// writes it as CSV and its exclusion zones as GeoJSON, with its peak resident memory from the
// child's rusage.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/cli/tool_process.hpp"
#include "common/worker_pool.hpp"
#include "study/site_plan.hpp"

namespace tolvane {
namespace {

namespace fs = std::filesystem;

PatternTable DipoleTable() {
  PatternTable t;
  for (int k = 0; k < kPatternPoints; ++k) {
    const double c = std::cos(k * 5 * kPi / 180);
    t.Horizontal[k] = c;
    t.Vertical[k] = c * c;
  }
  return t;
}

// A cardioid every 10 degrees, as a manufacturer's table gives it.
std::vector<AzimuthPoint> Cardioid() {
  std::vector<AzimuthPoint> points;
  for (int b = 0; b < 360; b += 10) {
    points.push_back({static_cast<double>(b), 0.55 + 0.45 * std::cos(b * kPi / 180)});
  }
  return points;
}

// Mast a of 8: on a ring of 120 m, 40 m to 110 m up; the odd ones directional.
double MastX(int a) { return 120 * std::cos(a * kPi / 4); }
double MastY(int a) { return 120 * std::sin(a * kPi / 4); }
double MastHeight(int a) { return 40 + 10 * a; }

constexpr const char* kExtent = "-500:499:-500:499";

void BM_PlanInProcess(benchmark::State& state) {
  std::vector<SiteAntenna> antennas;
  std::vector<AntennaPlacement> placements;
  const auto card = std::make_shared<const AzimuthPattern>(Cardioid());
  for (int a = 0; a < 8; ++a) {
    antennas.push_back(
        {"", 98,
         ReadSweepInputs("1000", "50000", "50000", std::to_string(MastHeight(a)), "4", "0.9", 1000),
         DipoleTable()});
    placements.push_back({MastX(a), MastY(a), 45.0 * a, a % 2 ? card : nullptr});
  }
  const double heights[] = {2.0};
  const PlanSite site(antennas, placements, heights, {LimitStandard::Us, {}});
  const PlanGrid grid = MakePlanGrid(-500, 499, -500, 499, 1);
  WorkerPool pool(state.range(0) == 0 ? AvailableCores() : static_cast<unsigned>(state.range(0)));
  for (auto _ : state) {
    const SitePlan plan = ComputeSitePlan(site, grid, pool);
    benchmark::DoNotOptimize(plan.maxDensity);
  }
  state.counters["cells"] = static_cast<double>(grid.cells());
  state.counters["threads"] = pool.threads();
}
BENCHMARK(BM_PlanInProcess)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same site as a site file with its pattern file, in a folder of its own. Its limits are
// set low enough that each tier has a zone, in several parts and with holes.
struct SiteFolder {
  fs::path dir;
  SiteFolder() {
    std::string tmpl = (fs::temp_directory_path() / "tolvane_plan_bench_XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    std::ofstream card(dir / "card.csv");
    card << "bearing_deg,field\n";
    for (const AzimuthPoint& p : Cardioid()) card << p.bearing << ',' << p.field << '\n';
    std::ofstream site(dir / "site.toml");
    site << "distance = 1000\npoints = 1000\n[origin]\nlatitude = 46.5\nlongitude = 7.25\n";
    for (int a = 0; a < 8; ++a) {
      site << "\n[[antenna]]\nname = \"A" << a << "\"\nfrequency = 98\n"
           << "horizontal_erp = 50000\nvertical_erp = 50000\nheight = " << MastHeight(a)
           << "\ntype = 2\nelements = 4\nspacing = 0.9\nx = " << MastX(a) << "\ny = " << MastY(a)
           << "\n";
      if (a % 2) site << "azimuth_pattern = \"card.csv\"\norientation = " << 45 * a << "\n";
    }
  }
  ~SiteFolder() { fs::remove_all(dir); }
};

void BM_PlanTool(benchmark::State& state) {
  SiteFolder folder;
  const std::string site = (folder.dir / "site.toml").string();
  const std::string plan = (folder.dir / "plan.csv").string();
  const std::string zones = (folder.dir / "zones.geojson").string();
  std::vector<std::string> args = {TOLVANE_SWEEP_TOOL,
                                   "--site",
                                   site,
                                   "--patterns",
                                   TOLVANE_PATTERNS,
                                   "--plan",
                                   plan,
                                   "--plan-extent",
                                   kExtent,
                                   "--plan-step",
                                   "1",
                                   "--limit-values",
                                   "15,25",
                                   "--zones",
                                   zones,
                                   "--out",
                                   "/dev/null"};
  tolvane_bench::RunToolLoop(state, args);
  state.counters["csv_MB"] = static_cast<double>(fs::file_size(plan)) / 1e6;
  state.counters["zones_kB"] = static_cast<double>(fs::file_size(zones)) / 1e3;
}
BENCHMARK(BM_PlanTool)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tolvane

BENCHMARK_MAIN();
