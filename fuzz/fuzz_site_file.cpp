// Any bytes as a site file: read, or refused with a message that names the file. A site that
// is read holds values in the reader's ranges, and what the writer writes from it reads back
// as the same site.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calc/exposure_limits.hpp"
#include "files/site_file.hpp"
#include "files/site_file_writer.hpp"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Equal as numbers: -0 is written as 0.
bool Same(double a, double b) { return a == b; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tolvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  SiteDescription site;
  try {
    site = ParseSiteText(text, "fuzz.toml");
  } catch (const SiteFileError& e) {
    Check(std::string_view(e.what()).substr(0, 9) == "fuzz.toml");
    return 0;
  }
  Check(site.distance > 0 && std::isfinite(site.distance));
  Check(site.points >= 1);
  Check(!site.antennas.empty());
  for (const SiteEntry& e : site.antennas) {
    Check(!e.name.empty() && FrequencyAcceptable(e.frequencyMHz));
    Check(e.elements >= 1 && e.elements <= 1000 && e.elements == std::trunc(e.elements));
    Check(e.spacing > 0 && std::isfinite(e.spacing));
    if (e.modelPath) {
      Check(!e.modelPath->empty());
    } else {
      Check(e.antennaType >= 1);
      Check(std::isfinite(e.horizontalErp) && std::isfinite(e.verticalErp) &&
            std::isfinite(e.antennaHeight));
    }
  }

  const std::string written = SiteFileText(site);
  SiteDescription back;
  try {
    back = ParseSiteText(written, "written.toml");
  } catch (const SiteFileError&) {
    Check(false);
  }
  Check(Same(back.distance, site.distance) && back.points == site.points);
  Check(back.antennas.size() == site.antennas.size());
  for (std::size_t i = 0; i < site.antennas.size(); ++i) {
    const SiteEntry& a = site.antennas[i];
    const SiteEntry& b = back.antennas[i];
    Check(a.name == b.name && a.modelPath == b.modelPath && Same(a.frequencyMHz, b.frequencyMHz));
    Check(Same(a.horizontalErp, b.horizontalErp) && Same(a.verticalErp, b.verticalErp) &&
          Same(a.antennaHeight, b.antennaHeight) && a.antennaType == b.antennaType &&
          Same(a.elements, b.elements) && Same(a.spacing, b.spacing));
  }
  return 0;
}
