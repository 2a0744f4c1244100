// A curve file of any content, as the data list reads it.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/number_format.hpp"
#include "files/curve_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& point : tolvane::ParseCurveFile(bytes)) {
    if (!std::isfinite(point.x) || !std::isfinite(point.p)) std::abort();
    (void)tolvane::FormatGeneral(point.x);
  }
  return 0;
}
