#pragma once
// What the window's graph draws beside a study's curve: where each point stands on the axis,
// the limit lines of a site whose antennas are judged each at its own frequency, and how far
// the stretch reaches where the far-field estimate does not hold.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

class SiteStudy;
struct SiteVerdict;

// The X position of each of `count` points of an axis of n intervals over distance d.
std::vector<double> AxisPositions(std::size_t count, int n, double d);

// A site's limit lines: per tier (LimitTier's order) the summed density where the antennas'
// percents of their own limits add up to 100, empty for a tier some antenna has no limit of;
// with the unit a percent of the general public limit, the sum's percent and each antenna's.
struct SiteLimitLines {
  std::vector<CurvePoint> tiers[2];
  std::vector<double> percent;
  std::vector<std::vector<double>> partPercents;
};
SiteLimitLines LimitLines(const SiteStudy& study, const SiteVerdict& verdict, DensityUnit unit);

// The graph as first designed (no limits, uW/cm^2, the one height of 2 m) shows no far-field
// stretch.
bool DesignedGraph(LimitStandard standard, DensityUnit unit, std::span<const double> heights);
// Where the drawn curve of a model is closer to its antenna than its far-field distance (a
// site's: SiteNearFieldReach).
std::optional<double> ModelNearFieldReach(const SweepInputs& in, double frequencyMHz,
                                          std::span<const double> heights);

}  // namespace tolvane
