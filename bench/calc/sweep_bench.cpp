// The sweep kernel alone, and the kernel with the curve file built and written as the
// program does it (one buffer, one write).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "calc/parallel_sweep.hpp"
#include "calc/sweep.hpp"
#include "common/failure.hpp"
#include "files/curve_file.hpp"

namespace tolvane {
namespace {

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
  return ReadSweepInputs("1000", "50000", "50000", "150", "4", "0.9", n);
}

struct AccumulatingSink : SweepSink {
  double sum = 0;
  void Point(int, const PointResult& p) override { sum += p.P; }
};

struct CurveSink : SweepSink {
  std::string bytes;
  void Point(int, const PointResult& p) override { AppendCurveLine(bytes, p.x, p.P); }
};

void BM_Kernel(benchmark::State& state) {
  const auto n = static_cast<std::int16_t>(state.range(0));
  const SweepInputs in = Inputs(n);
  const PatternTable table = DipoleTable();
  for (auto _ : state) {
    AccumulatingSink sink;
    SweepMaximum max;
    RunSweep(in, table, sink, max);
    benchmark::DoNotOptimize(sink.sum);
    benchmark::DoNotOptimize(max.maxPowerDensity);
  }
  state.SetItemsProcessed(state.iterations() * (n + 1));
}
BENCHMARK(BM_Kernel)->Arg(500)->Arg(32767)->Unit(benchmark::kMicrosecond);

void BM_KernelAndCurveFile(benchmark::State& state) {
  const auto n = static_cast<std::int16_t>(state.range(0));
  const SweepInputs in = Inputs(n);
  const PatternTable table = DipoleTable();
  char path[] = "/tmp/tolvane_bench_XXXXXX";
  int fd = mkstemp(path);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  // As the window does it: the file is emptied first, the lines go in with one write.
  for (auto _ : state) {
    try {
      CurveFileWriter file(path);
      CurveSink sink;
      sink.bytes.reserve(static_cast<std::size_t>(n + 1) * 48);
      SweepMaximum max;
      RunSweep(in, table, sink, max);
      file.Write(sink.bytes);
      file.Finish();
    } catch (const Failure&) {
      state.SkipWithError("write failed");
      break;
    }
  }
  std::remove(path);
  state.SetItemsProcessed(state.iterations() * (n + 1));
}
BENCHMARK(BM_KernelAndCurveFile)->Arg(500)->Arg(32767)->Unit(benchmark::kMillisecond);

// The kernel and the curve's lines on a kept pool of threads (0: every core), as the window and
// the batch tool run a long sweep.
void BM_ParallelKernelAndLines(benchmark::State& state) {
  const auto n = static_cast<std::int16_t>(state.range(0));
  const SweepInputs in = Inputs(n);
  const PatternTable table = DipoleTable();
  ParallelSweep sweep(static_cast<unsigned>(state.range(1)));
  const CurveLineFormat format;
  for (auto _ : state) {
    SweepMaximum max;
    sweep.Run(in, table, format, nullptr, max);
    benchmark::DoNotOptimize(max.maxPowerDensity);
  }
  state.SetItemsProcessed(state.iterations() * (n + 1));
  state.counters["threads"] = sweep.threads();
}
BENCHMARK(BM_ParallelKernelAndLines)
    ->ArgNames({"N", "threads"})
    ->Args({500, 0})
    ->Args({32767, 1})
    ->Args({32767, 2})
    ->Args({32767, 4})
    ->Args({32767, 8})
    ->Args({32767, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tolvane

BENCHMARK_MAIN();
