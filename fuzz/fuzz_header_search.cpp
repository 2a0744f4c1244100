// The section-header search: its first line is a type name, the rest a pattern file. Every
// line must be found or passed over exactly as a plain search would, with at most two byte
// comparisons a byte, and the load must never do more.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text_lines.hpp"
#include "files/pattern_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  const std::string name(input.substr(0, end));
  const std::string_view file = end == std::string_view::npos ? "" : input.substr(end + 1);
  const std::string header = "[" + name + "]";

  tolvane::SectionHeaderSearch search(header);
  std::uint64_t budget = 2 * header.size();
  tolvane::LineCursor cursor(file);
  std::string_view line;
  while (cursor.Next(line)) {
    const bool expected = line.find(header) != std::string_view::npos;
    budget += 2 * line.size();
    if (search.FoundIn(line) != expected || search.comparisons() > budget) std::abort();
  }

  tolvane::PatternTable table;
  tolvane::PatternReadNotes notes;
  tolvane::LoadPatternFromBytes(file, name, table, &notes);
  if (notes.headerComparisons > 2 * (header.size() + file.size())) std::abort();
  return 0;
}
