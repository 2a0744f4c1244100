#include "calc/azimuth_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tolvane {

double WrapBearing(double degrees) {
  double b = std::fmod(degrees, 360.0);
  if (b < 0) b += 360.0;
  // A tiny negative value comes back as 360 after the addition.
  return b >= 360.0 ? 0.0 : b;
}

AzimuthPattern::AzimuthPattern(std::vector<AzimuthPoint> points) : points_(std::move(points)) {
  if (points_.size() < 2) throw std::invalid_argument("an azimuth pattern needs two points");
  for (const AzimuthPoint& p : points_) largest_ = std::max(largest_, p.field);
  firstAtOrAbove_.resize(361);
  unsigned k = 0;
  for (int degree = 0; degree <= 360; ++degree) {
    while (k < points_.size() && points_[k].bearing < degree) ++k;
    firstAtOrAbove_[static_cast<std::size_t>(degree)] = k;
  }
}

double AzimuthPattern::FieldAt(double bearing) const {
  const double b = WrapBearing(bearing);
  // The first point above b: from the first at or above floor(b), at most a few steps on.
  std::size_t next = firstAtOrAbove_[static_cast<std::size_t>(b)];
  while (next < points_.size() && points_[next].bearing <= b) ++next;
  const AzimuthPoint* lo;
  const AzimuthPoint* hi;
  double loBearing, hiBearing;
  if (next == 0 || next == points_.size()) {
    // Across the last bearing and the first one, a turn later.
    lo = &points_.back();
    hi = &points_.front();
    loBearing = lo->bearing - (next == 0 ? 360.0 : 0.0);
    hiBearing = hi->bearing + (next == 0 ? 0.0 : 360.0);
  } else {
    lo = &points_[next - 1];
    hi = &points_[next];
    loBearing = lo->bearing;
    hiBearing = hi->bearing;
  }
  if (b == loBearing) return lo->field;
  const double span = hiBearing - loBearing;
  if (!(span > 0)) return lo->field;  // 0 and 360 both given: the same direction
  return lo->field + (hi->field - lo->field) * ((b - loBearing) / span);
}

}  // namespace tolvane
