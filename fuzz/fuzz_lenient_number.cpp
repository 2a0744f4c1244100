// Any bytes read as a number: never a crash, never an infinity or a NaN.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/lenient_number.hpp"
#include "common/number_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  double v = tolvane::ParseLenientNumber(text);
  if (!std::isfinite(v)) std::abort();
  // What the program writes must read back as a finite number of the same sign.
  double back = tolvane::ParseLenientNumber(tolvane::FormatGeneral(v));
  if (!std::isfinite(back) || (v > 0) != (back > 0) || (v < 0) != (back < 0)) std::abort();
  return 0;
}
