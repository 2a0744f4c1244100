#pragma once
// The site file: a TOML document with the site's distance axis and one [[antenna]] table per
// antenna, each naming a model file or giving its values inline. Every fault names the line.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct SiteEntry {
  std::string name;  // UTF-8
  double frequencyMHz = 0;
  std::size_t line = 0;  // of the [[antenna]] header
  // A model file (.TOL or .ini), as written: relative to the site file's folder. Its own
  // distance and sample points give way to the site's.
  std::optional<std::string> modelPath;
  std::size_t modelLine = 0;
  // The values written inline, when there is no model file.
  double horizontalErp = 0;  // W
  double verticalErp = 0;    // W
  double antennaHeight = 0;  // m
  int antennaType = 0;       // place in the pattern file, 1 for the first
  double elements = 1;
  double spacing = 1;  // wavelengths; 1 for a single element, whatever is written
};

struct SiteDescription {
  double distance = 0;  // m, the distance every antenna is swept over
  std::int16_t points = 500;
  std::vector<SiteEntry> antennas;
};

// "FILE:LINE: reason" (with ":COLUMN" where the parser knows it).
class SiteFileError : public std::runtime_error {
 public:
  SiteFileError(const std::string& source, std::size_t line, const std::string& reason);
  std::size_t line() const { return line_; }

 private:
  std::size_t line_;
};

// The largest site file read: a site is a few lines per antenna.
inline constexpr std::size_t kLargestSiteFile = 1 << 20;

SiteDescription ParseSiteText(std::string_view text, const std::string& source);
// Throws SiteFileError, also for a file that cannot be read (line 0).
SiteDescription ReadSiteFile(const std::string& path);

}  // namespace tolvane
