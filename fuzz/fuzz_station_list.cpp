// Any bytes as a station list: the first line as the header, the others as rows. Never a
// crash; a row that is read holds values in their ranges, and its messages are printable.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/text_lines.hpp"
#include "files/station_list_reader.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool PrintableText(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  LineCursor lines(bytes);
  StationListReader reader({"Isotropic", "Dipole, broadside", "Typ \xC3\xA4"});
  std::string_view line;
  std::string error;
  bool header = false;
  std::size_t number = 0;
  while (lines.Next(line)) {
    ++number;
    if (IsStationListComment(line)) continue;
    if (!header) {
      header = reader.ReadHeader(line, error);
      if (!header) Check(!error.empty());
      continue;
    }
    Station s;
    if (!reader.ReadRow(line, number, s, error)) {
      Check(!error.empty() && PrintableText(error));
      continue;
    }
    Check(!s.id.empty() && s.line == number);
    Check(s.frequencyMHz >= 0.3 && s.frequencyMHz <= 300000);
    Check(s.horizontalErp >= 0 && std::isfinite(s.horizontalErp));
    Check(s.verticalErp >= 0 && std::isfinite(s.verticalErp));
    Check(s.height > 2 && std::isfinite(s.height));
    Check(s.antennaType >= 0 && s.antennaType < 3);
    Check(s.elements >= 1 && s.elements == std::trunc(s.elements));
    Check(s.spacing > 0 && std::isfinite(s.spacing));
    Check(s.distance >= 0 && std::isfinite(s.distance));
    Check(s.points >= 1);
  }
  return 0;
}
