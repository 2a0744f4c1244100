#pragma once
// Positions and sizes are given in twips (1/1440 inch); this is the one conversion to pixels.

#include <cmath>

namespace tolvane {

inline constexpr double kTwipsPerInch = 1440.0;

// px = twips x logicalDpi / 1440, rounded to the nearest pixel.
inline int TwipsToPixels(double twips, double logicalDpi) {
  return static_cast<int>(std::lround(twips * logicalDpi / kTwipsPerInch));
}
inline double PixelsToTwips(int pixels, double logicalDpi) {
  return pixels * kTwipsPerInch / logicalDpi;
}

}  // namespace tolvane
