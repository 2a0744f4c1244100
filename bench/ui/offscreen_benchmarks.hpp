#pragma once
// The main of a benchmark that shows windows: offscreen, with one QApplication for all runs.

#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench/ui/offscreen.hpp"

namespace tolvane::bench {

inline int RunOffscreenBenchmarks(int argc, char** argv) {
  UseOffscreenPlatform();
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tolvane::bench
