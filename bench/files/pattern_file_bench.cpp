// Loading a type's pattern: from a plain file of many sections, and from a file of the same
// size made of "[" (a comment line of 2k of them before a header of k), where a search that
// compares the whole header again at each place in a line takes k * k steps. The plain
// search is kept here as the reference at sizes it can still finish.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "common/text_lines.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {
namespace {

const std::string kValues = "1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1\r\n";

// Sections named T0, T1, ... up to size bytes; the last one is looked for.
std::string PlainFile(std::size_t size, std::string& last) {
  std::string bytes;
  for (int i = 0; bytes.size() < size; ++i) {
    last = "T" + std::to_string(i);
    bytes += "[" + last + "]\r\nHorizontal Data = " + kValues + "Vertical Data = " + kValues;
  }
  return bytes;
}

// A comment of 2k "[" and a header of k: size is about 3k.
std::string BracketFile(std::size_t size, std::string& name) {
  const std::size_t k = size / 3;
  name.assign(k - 1, '[');
  return "x" + std::string(2 * k, '[') + "\r\n[" + name + "]\r\nHorizontal Data = " + kValues +
         "Vertical Data = " + kValues;
}

template <std::string (*Make)(std::size_t, std::string&)>
void BM_LoadType(benchmark::State& state) {
  std::string name;
  const std::string bytes = Make(static_cast<std::size_t>(state.range(0)), name);
  for (auto _ : state) {
    PatternTable table;
    benchmark::DoNotOptimize(LoadPatternFromBytes(bytes, name, table));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_LoadType<PlainFile>)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1536 << 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadType<BracketFile>)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1536 << 10)
    ->Unit(benchmark::kMillisecond);

// The earlier search: std::string_view::find of the header in each line.
void BM_PlainFindOnBrackets(benchmark::State& state) {
  std::string name;
  const std::string bytes = BracketFile(static_cast<std::size_t>(state.range(0)), name);
  const std::string header = "[" + name + "]";
  for (auto _ : state) {
    LineCursor cursor(bytes);
    std::string_view line;
    bool found = false;
    while (!found && cursor.Next(line)) found = TrimRight(line).find(header) != line.npos;
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_PlainFindOnBrackets)->Arg(64 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvane

BENCHMARK_MAIN();
