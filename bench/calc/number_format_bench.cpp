// The general number format on the numbers of a real curve: the reference route, the fast
// writer appending to a string and into a buffer, and whole curve lines built the earlier
// way and the present way.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/sweep.hpp"
#include "common/number_format.hpp"
#include "files/curve_file.hpp"

namespace tolvane {
namespace {

struct Collect : SweepSink {
  std::vector<double> numbers;
  void Point(int, const PointResult& p) override { numbers.insert(numbers.end(), {p.x, p.P}); }
};

// The x and P of a 32 768-point sweep, as the curve file gets them.
const std::vector<double>& CurveNumbers() {
  static const std::vector<double> numbers = [] {
    PatternTable t;
    for (int k = 0; k < kPatternPoints; ++k) {
      const double c = std::cos(k * 5 * kPi / 180);
      t.Horizontal[k] = c;
      t.Vertical[k] = c * c;
    }
    const SweepInputs in = ReadSweepInputs("1000", "50000", "50000", "150", "4", "0.9", 32767);
    Collect sink;
    SweepMaximum max;
    RunSweep(in, t, sink, max);
    return sink.numbers;
  }();
  return numbers;
}

template <void (*Append)(std::string&, double)>
void BM_Format(benchmark::State& state) {
  const auto& numbers = CurveNumbers();
  std::string out;
  out.reserve(numbers.size() * 24);
  for (auto _ : state) {
    out.clear();
    for (double v : numbers) Append(out, v);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_Format<AppendGeneralReference>)->Name("BM_FormatNumber/reference");
BENCHMARK(BM_Format<AppendGeneral>)->Name("BM_FormatNumber/fast");

// The writer alone, one number after the other into a buffer of its own: the string's
// append left out.
void BM_WriteNumbers(benchmark::State& state) {
  const auto& numbers = CurveNumbers();
  std::vector<char> out(numbers.size() * kGeneralMaxLength + kGeneralRoom);
  for (auto _ : state) {
    char* end = out.data();
    for (double v : numbers) end = WriteGeneral(end, v);
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_WriteNumbers)->Name("BM_FormatNumber/write");

// The line as it was built before: six appends, the numbers by the reference route.
void ReferenceLine(std::string& out, double x, double p) {
  for (double v : {x, p}) {
    const bool negative = v < 0;
    out += negative ? '-' : ' ';
    AppendGeneralReference(out, negative ? -v : v);
    out += ' ';
  }
  out += "\r\n";
}

template <void (*Line)(std::string&, double, double)>
void BM_CurveLines(benchmark::State& state) {
  const auto& numbers = CurveNumbers();
  std::string out;
  out.reserve(numbers.size() * 24);
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i + 1 < numbers.size(); i += 2) Line(out, numbers[i], numbers[i + 1]);
    benchmark::DoNotOptimize(out.data());
  }
  // Per number, to compare with the formatter alone.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(numbers.size()));
}
BENCHMARK(BM_CurveLines<ReferenceLine>)
    ->Name("BM_CurveLines32768/reference")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveLines<AppendCurveLine>)
    ->Name("BM_CurveLines32768/fast")
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvane

BENCHMARK_MAIN();
