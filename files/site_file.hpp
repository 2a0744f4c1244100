#pragma once
// The site file: a TOML document with the site's distance axis and one [[antenna]] table per
// antenna, each naming a model file or giving its values inline, each at its place on the
// site's plan; the plan's place on the Earth, and the places where people are. Every fault
// names the line.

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
  // The mast's place on the plan, m east and north of the site's origin.
  double x = 0;
  double y = 0;
  // The horizontal pattern, as written: relative to the site file's folder. Without one the
  // antenna radiates alike in every direction.
  std::optional<std::string> azimuthPattern;
  std::size_t azimuthPatternLine = 0;
  double orientation = 0;  // degrees clockwise from north that the pattern's 0 points to
};

// Where the plan's origin lies on the Earth (WGS 84).
struct SiteOrigin {
  double latitude = 0;   // degrees north
  double longitude = 0;  // degrees east
  std::size_t line = 0;  // of the [origin] header
};

// A place where people are, judged on its own.
struct SiteReceptor {
  std::string name;              // UTF-8
  double x = 0;                  // m east of the origin
  double y = 0;                  // m north of it
  std::optional<double> height;  // m above ground; none: the height the curve is taken at
  std::size_t line = 0;          // of the [[receptor]] header
};

struct SiteDescription {
  double distance = 0;  // m, the distance every antenna is swept over
  std::int16_t points = 500;
  std::vector<SiteEntry> antennas;
  std::optional<SiteOrigin> origin;
  std::vector<SiteReceptor> receptors;
  // A picture to show under the plan, as written: relative to the site file's folder.
  std::optional<std::string> background;
  std::size_t backgroundLine = 0;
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
