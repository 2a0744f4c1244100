// Sites, the spatial average and the field map, with one sweep as the yardstick.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/field_map.hpp"
#include "calc/heights.hpp"
#include "calc/site.hpp"

namespace tolvane {
namespace {

PatternTable DipoleTable() {
  PatternTable t;
  for (int k = 0; k < kPatternPoints; ++k) {
    const double c = std::cos(k * 5 * kPi / 180);
    t.Horizontal[k] = c;
    t.Vertical[k] = c * c;
  }
  return t;
}

// The antennas differ only in height, 10 more for each: a site of eight runs from 60 to 130. The
// height is turned into text because ReadSweepInputs takes its fields as strings. The callers'
// 32767 is the largest count an int16_t holds.
std::vector<SiteAntenna> Site(int count, std::int16_t n) {
  std::vector<SiteAntenna> site;
  for (int a = 0; a < count; ++a) {
    const std::string height = std::to_string(60 + 10 * a);
    site.push_back(
        {"", 98, ReadSweepInputs("1000", "50000", "50000", height, "4", "0.9", n), DipoleTable()});
  }
  return site;
}

// Adding up P gives the sweep a result to hand to DoNotOptimize, at little cost per point.
struct Sum : SweepSink {
  double sum = 0;
  void Point(int, const PointResult& p) override { sum += p.P; }
};

void BM_OneSweep(benchmark::State& state) {
  // Built before the timed loop, so reading the inputs and filling the pattern are not measured.
  const auto site = Site(1, 32767);
  for (auto _ : state) {
    Sum sink;
    SweepMaximum max;
    RunSweep(site[0].inputs, site[0].pattern, sink, max);
    benchmark::DoNotOptimize(sink.sum);
  }
}
BENCHMARK(BM_OneSweep)->Unit(benchmark::kMillisecond);

// The yardstick of the site: its eight antennas swept one after the other.
void BM_EightSweeps(benchmark::State& state) {
  const auto site = Site(8, 32767);
  for (auto _ : state) {
    for (const SiteAntenna& a : site) {
      Sum sink;
      SweepMaximum max;
      RunSweep(a.inputs, a.pattern, sink, max);
      benchmark::DoNotOptimize(sink.sum);
    }
  }
}
BENCHMARK(BM_EightSweeps)->Unit(benchmark::kMillisecond);

// Arg: worker threads (0: one per core).
void BM_SiteOfEight(benchmark::State& state) {
  const auto site = Site(8, 32767);
  const double two[] = {2.0};
  for (auto _ : state) {
    SiteCurve curve = SweepSite(site, two, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(curve.total.data());
  }
}
// Real time is used because the benchmark's default CPU time covers the main thread only and would
// miss work done on other threads.
BENCHMARK(BM_SiteOfEight)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// One antenna at several heights, where BM_SiteOfEight has several antennas at one height; the
// thread argument means the same in both.
void BM_AverageOfTenHeights(benchmark::State& state) {
  const auto site = Site(1, 32767);
  const auto heights = DefaultAverageHeights();
  for (auto _ : state) {
    SiteCurve curve = SweepSite(site, heights, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(curve.total.data());
  }
}
BENCHMARK(BM_AverageOfTenHeights)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// 2000 distances x 400 heights.
void BM_FieldMap(benchmark::State& state) {
  // A count of 1999 gives 2000 distances, as both ends of the sweep are points.
  const auto site = Site(1, 1999);
  std::string error;
  const auto heights = *HeightsFromRange(0.005, 0.005, 2.0, error);
  for (auto _ : state) {
    FieldMap map = ComputeFieldMap(site, heights, static_cast<unsigned>(state.range(0)));
    benchmark::DoNotOptimize(map.density.data());
  }
  // One iteration counts 2000 x 400 = 800 000 items. The 2000 is written out by hand and must stay
  // one more than the count passed to Site.
  state.SetItemsProcessed(state.iterations() * 2000 * static_cast<std::int64_t>(heights.size()));
}
BENCHMARK(BM_FieldMap)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tolvane

BENCHMARK_MAIN();
