#include "calc/plan_density.hpp"

#include <cmath>

namespace tolvane {

double ElevationDensity(const SweepInputs& in, const PatternTable& table, double distance,
                        double height) {
  // Point 1 of a sweep of one interval over `distance`: its x is distance / 1 * 1, the
  // distance itself, and every later step is the curve's.
  SweepInputs at = in;
  at.D = distance;
  at.N = 1;
  at.evaluationHeight = height;
  return ComputePoint(at, table, 1).P;
}

double PlacedDensity(const SweepInputs& in, const PatternTable& table,
                     const AntennaPlacement& placement, double x, double y, double height) {
  const double dx = x - placement.x;
  const double dy = y - placement.y;
  const double d = std::hypot(dx, dy);
  const double f = AzimuthFieldAt(placement, dx, dy, d);
  return ElevationDensity(in, table, d, height) * (f * f);
}

}  // namespace tolvane
