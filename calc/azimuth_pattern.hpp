#pragma once
// A directional antenna's horizontal pattern: relative field at bearings around the circle,
// interpolated linearly in field, wrapping from the last bearing to the first.

#include <vector>

namespace tolvane {

struct AzimuthPoint {
  double bearing;  // degrees clockwise from the pattern's 0, 0 to 360
  double field;    // relative field, 0 to 1
};

class AzimuthPattern {
 public:
  // Points sorted by bearing, no bearing twice, at least two (the reader checks all that).
  explicit AzimuthPattern(std::vector<AzimuthPoint> points);

  const std::vector<AzimuthPoint>& points() const { return points_; }
  double largest() const { return largest_; }

  // The field at a bearing relative to the pattern's 0, in degrees (any finite value).
  double FieldAt(double bearing) const;

 private:
  std::vector<AzimuthPoint> points_;
  double largest_ = 0;
  // For each whole degree, the first point at or above it: the search starts there.
  std::vector<unsigned> firstAtOrAbove_;
};

// A bearing brought into [0, 360).
double WrapBearing(double degrees);

}  // namespace tolvane
