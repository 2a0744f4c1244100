// A measured pattern of any content, read as a table of fields and of losses; whatever is
// accepted must give fields from 0 to 1, and any content as the existing pattern file must
// either be refused or keep its bytes and read the new type back.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/pattern_append.hpp"
#include "files/pattern_file.hpp"
#include "files/pattern_import.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void Convert(std::string_view bytes, tolvane::TableUnit unit) {
  try {
    const auto p = tolvane::ReadMeasuredPattern(bytes, "in", unit);
    Check(p.points.size() >= 2);
    for (bool normalise : {false, true}) {
      try {
        const auto t = tolvane::ConvertPatterns(p, p, normalise);
        for (double v : t.Horizontal) Check(v >= 0 && v <= 1);
        Check(t.Horizontal == t.Vertical);
      } catch (const tolvane::ImportError&) {
      }
    }
  } catch (const tolvane::ImportError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  Convert(bytes, tolvane::TableUnit::RelativeField);
  Convert(bytes, tolvane::TableUnit::LossDb);

  tolvane::PatternTable table;
  table.Horizontal.fill(0.5);
  table.Vertical.fill(0.25);
  try {
    const std::string out = tolvane::AppendedPatternFile(bytes, "t.ANT", "Fuzz", table);
    Check(out.compare(0, bytes.size(), bytes) == 0);
    tolvane::PatternTable back;
    Check(tolvane::LoadPatternFromBytes(out, "Fuzz", back));
    Check(back.Horizontal == table.Horizontal && back.Vertical == table.Vertical);
  } catch (const tolvane::ImportError&) {
  }
  return 0;
}
