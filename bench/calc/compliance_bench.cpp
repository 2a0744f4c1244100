// The compliance summary on a full-length curve, alone and with the sweep that feeds it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/sweep.hpp"

namespace tolvane {
namespace {

// A four-bay array with nulls, so the curve crosses the limits several times.
PatternTable DipoleTable() {
  PatternTable t;
  for (int k = 0; k < kPatternPoints; ++k) {
    double c = std::cos(k * 5 * kPi / 180);
    t.Horizontal[k] = c;
    t.Vertical[k] = c * c;
  }
  return t;
}

SweepInputs Inputs(std::int16_t n) {
  return ReadSweepInputs("1000", "50000", "50000", "30", "4", "0.9", n);
}

// Limits at a fifth and at half of the curve's maximum, so that both are crossed.
LimitPair LimitsCrossing(const std::vector<CurvePoint>& curve) {
  const double max = SummariseCompliance(curve, {}, 30).maxPowerDensity;
  return LimitsFor(LimitStandard::Custom, kDefaultFrequencyMHz, {0.2 * max, 0.5 * max});
}

std::vector<CurvePoint> Curve(std::int16_t n) {
  std::vector<CurvePoint> curve;
  CurveRecorder recorder(curve);
  SweepMaximum max;
  RunSweep(Inputs(n), DipoleTable(), recorder, max);
  return curve;
}

void BM_SummaryAlone(benchmark::State& state) {
  const std::vector<CurvePoint> curve = Curve(static_cast<std::int16_t>(state.range(0)));
  const LimitPair limits = LimitsCrossing(curve);
  for (auto _ : state) {
    ComplianceSummary s = SummariseCompliance(curve, limits, 30);
    benchmark::DoNotOptimize(s);
  }
  state.counters["ranges"] =
      static_cast<double>(SummariseCompliance(curve, limits, 30).generalPublic.ranges.size());
}
BENCHMARK(BM_SummaryAlone)->Arg(500)->Arg(32767)->Unit(benchmark::kMicrosecond);

// What a sweep costs when its points are also kept and summarised, against the kernel alone
// (BM_Kernel in sweep_bench).
void BM_SweepRecordedAndSummarised(benchmark::State& state) {
  const auto n = static_cast<std::int16_t>(state.range(0));
  const SweepInputs in = Inputs(n);
  const PatternTable table = DipoleTable();
  const LimitPair limits = LimitsCrossing(Curve(n));
  for (auto _ : state) {
    std::vector<CurvePoint> curve;
    curve.reserve(static_cast<std::size_t>(n) + 1);
    CurveRecorder recorder(curve);
    SweepMaximum max;
    RunSweep(in, table, recorder, max);
    ComplianceSummary s = SummariseCompliance(curve, limits, in.H);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_SweepRecordedAndSummarised)->Arg(32767)->Unit(benchmark::kMicrosecond);

void BM_SweepOnly(benchmark::State& state) {
  const auto n = static_cast<std::int16_t>(state.range(0));
  const SweepInputs in = Inputs(n);
  const PatternTable table = DipoleTable();
  struct Sum : SweepSink {
    double sum = 0;
    void Point(int, const PointResult& p) override { sum += p.P; }
  };
  for (auto _ : state) {
    Sum sink;
    SweepMaximum max;
    RunSweep(in, table, sink, max);
    benchmark::DoNotOptimize(sink.sum);
  }
}
BENCHMARK(BM_SweepOnly)->Arg(32767)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvane
