// Any bytes as an azimuth pattern (a bearing_deg,field CSV or an MSI/Planet file's HORIZONTAL
// block): read, or refused with a message that names the file. A pattern that is read has its
// bearings in order within the circle and its fields within 0..1, and its field in any
// direction lies between 0 and its largest, at each given bearing the one given.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "files/site_file_azimuth.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    const AzimuthPattern pattern = ReadAzimuthPattern(text, "fuzz.csv");
    const auto& points = pattern.points();
    Check(points.size() >= 2);
    Check(pattern.largest() > 0 && pattern.largest() <= 1);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const AzimuthPoint& p = points[i];
      Check(p.bearing >= 0 && p.bearing <= 360 && p.field >= 0 && p.field <= 1);
      if (i > 0) Check(points[i - 1].bearing < p.bearing);
      if (p.bearing < 360) Check(pattern.FieldAt(p.bearing) == p.field);
    }
    for (const double b : {-720.5, -1e-300, 0.0, 0.25, 89.999, 180.0, 359.9999999, 360.0, 1e6}) {
      const double f = pattern.FieldAt(b);
      Check(std::isfinite(f) && f >= 0 && f <= pattern.largest());
    }
  } catch (const ImportError& e) {
    Check(e.file() == "fuzz.csv" && !e.reason().empty());
  }
  return 0;
}
