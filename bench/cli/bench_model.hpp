#pragma once
// The model the tool's benchmarks sweep: 50 kW horizontal and 25 kW vertical ERP at 60 m, a
// four-element antenna of type 2, the distance and the sample points given.
#include <fstream>
#include <string>

namespace tolvane_bench {

// Line 9 gives the count; a count above the stored maximum of 10000 comes from --points.
inline void WriteBenchModel(const std::string& path, const std::string& distance, bool onePerMetre,
                            int count) {
  std::ofstream(path, std::ios::binary)
      << "Distance (meters)  = " << distance << "\r\n"
      << "Horizontal ERP (W) = 50000\r\n"
      << "Vertical ERP (W)   = 25000\r\n"
      << "Antenna Height (m) = 60\r\n"
      << "Antenna Type       = 2     'x\r\n"
      << "Number of Elements = 4\r\n"
      << "Element Spacing    = 0.9\r\n"
      << "Y-axis (Linear)    = -1\r\n"
      << "X-axis Setup       = " << (onePerMetre ? "-1" : "0") << ", " << count << "\r\n";
}

}  // namespace tolvane_bench
