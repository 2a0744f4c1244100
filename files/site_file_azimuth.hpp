#pragma once
// The horizontal pattern a site file names for a directional antenna: a CSV table of
// bearing_deg,field (relative field 0 to 1 at bearings in degrees clockwise from the
// pattern's 0), or the HORIZONTAL block of an MSI/Planet file (loss in dB below the maximum),
// read with the pattern importer's reader.

#include <string>
#include <string_view>

#include "calc/azimuth_pattern.hpp"
#include "files/pattern_import.hpp"

namespace tolvane {

// The largest azimuth pattern file read.
inline constexpr std::size_t kLargestAzimuthPattern = 16u << 20;

// Throws ImportError naming the line of every fault: a row that is not two numbers, a bearing
// outside 0..360 or given twice, a field outside 0..1 (an MSI loss below 0 dB), fewer than two
// rows, every field 0.
AzimuthPattern ReadAzimuthPattern(std::string_view bytes, const std::string& file);
// The same from a file; one that cannot be read, or is too large, is an ImportError too.
AzimuthPattern LoadAzimuthPattern(const std::string& path);

}  // namespace tolvane
