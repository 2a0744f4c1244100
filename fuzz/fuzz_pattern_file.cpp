// A pattern file of any content: the type list, then every listed type's tables.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/failure.hpp"
#include "files/pattern_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> types;
  try {
    types = tolvane::ParseAntennaTypes(bytes);
  } catch (const tolvane::Failure&) {
    return 0;  // reported as the fatal start-up message
  }
  std::size_t tried = 0;
  for (const auto& name : types) {
    if (++tried > 16) break;  // enough to cover the search; keeps each input fast
    tolvane::PatternTable table;
    tolvane::LoadPatternFromBytes(bytes, name, table);
    for (double angle : {0.0, 2.5, 45.0, 87.5, 90.0}) {
      (void)tolvane::PatternAt(table.Horizontal, angle);
      (void)tolvane::PatternAt(table.Vertical, angle);
    }
  }
  return 0;
}
