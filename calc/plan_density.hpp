#pragma once
// One antenna's power density at a point of a site's plan: the curve's own value at the
// point's horizontal distance from the mast and at its height, times the square of the
// azimuth pattern's field in the point's direction.

#include <cmath>
#include <memory>

#include "calc/azimuth_pattern.hpp"
#include "calc/pattern_table.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

// Where an antenna stands on the plan and where its horizontal pattern points.
struct AntennaPlacement {
  double x = 0;            // m east of the site's origin
  double y = 0;            // m north of it
  double orientation = 0;  // degrees clockwise from north that the pattern's 0 points to
  std::shared_ptr<const AzimuthPattern> pattern;  // none: the same field in every direction
};

// Closer than this to the mast a point is under it, where no bearing is defined.
inline constexpr double kUnderMastMetres = 1e-3;

// The curve's value at ground distance `distance` and `height` above ground, uW/cm^2: the
// sweep's kernel, so that it is bit for bit the curve's value at the curve's own distances.
// Throws the kernel's Failure.
double ElevationDensity(const SweepInputs& in, const PatternTable& table, double distance,
                        double height);

// The bearing of a point dx m east and dy m north of a mast, degrees clockwise from north,
// from 0 to below 360: WrapBearing of atan2 in degrees, whose turn of at most half a circle
// either way needs no fmod. Inline, as the plan calls it for every point and antenna.
inline double BearingDegrees(double dx, double dy) {
  const double b = std::atan2(dx, dy) * (180.0 / kPi);
  if (b >= 0) return b;
  const double wrapped = b + 360.0;
  return wrapped >= 360.0 ? 0.0 : wrapped;  // a tiny negative value comes back as 360
}

// The pattern's field towards a point dx, dy from the mast at `distance` (hypot(dx, dy)):
// 1 without a pattern, the pattern's largest field under the mast.
inline double AzimuthFieldAt(const AntennaPlacement& placement, double dx, double dy,
                             double distance) {
  if (!placement.pattern) return 1.0;
  if (distance < kUnderMastMetres) return placement.pattern->largest();
  return placement.pattern->FieldAt(BearingDegrees(dx, dy) - placement.orientation);
}

// The antenna's density at plan point x, y and `height`, uW/cm^2.
double PlacedDensity(const SweepInputs& in, const PatternTable& table,
                     const AntennaPlacement& placement, double x, double y, double height);

}  // namespace tolvane
