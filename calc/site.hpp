#pragma once
// A site: several antennas on one tower sharing one distance axis. The exposure on the ground
// is the sum of their power densities; each antenna's share of it at the site's maximum and,
// against exposure limits, which antennas are responsible where the sum is above a limit.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/exposure_limits.hpp"
#include "calc/pattern_table.hpp"
#include "calc/sweep.hpp"
#include "common/worker_pool.hpp"

namespace tolvane {

struct SiteAntenna {
  std::string name;  // UTF-8
  double frequencyMHz = kDefaultFrequencyMHz;
  SweepInputs inputs;  // its own model; D and N are the site's (ShareDistanceAxis)
  PatternTable pattern;
};

// Gives every antenna the site's distance and number of sample intervals.
void ShareDistanceAxis(std::span<SiteAntenna> antennas, double distance, std::int16_t n);
// Throws std::invalid_argument unless the antennas (at least one) share one axis, and the
// sweep's failure when the series is too long; gives the first antenna's inputs.
const SweepInputs& CheckDistanceAxis(std::span<const SiteAntenna> antennas);

// The site's curve. With several heights every curve is the mean over them.
struct SiteCurve {
  std::vector<double> x;                  // the N + 1 ground distances, (D / N) * i
  std::vector<double> total;              // the antennas' sum
  std::vector<std::vector<double>> each;  // each antenna's own curve, in the site's order
  std::vector<double> worst;              // the largest sum over the heights at each distance
  std::vector<double> worstHeight;        // the (lowest) height where that sum is
  // The sweep's rule on the total: the first point above all earlier ones and above 0.
  SweepMaximum maximum;
  std::optional<std::size_t> maxIndex;
};

// Sweeps every antenna at every height on the pool's threads; the sums are taken in the
// site's order of antennas and heights, so the result does not depend on the threads. A
// failure of any sweep is thrown (the lowest height first, then the first antenna); the
// antennas must share one axis. One antenna at one height gives the sweep's values bit for bit.
SiteCurve SweepSite(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                    WorkerPool& pool);
// The same on a pool of its own of `threads` (0: one per core).
SiteCurve SweepSite(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                    unsigned threads = 0);

// A site's verdict for one tier of limits. Antennas on different frequencies can have
// different limits, so a point is above the limit when the antennas' percents of their own
// limits add up to more than 100.
struct SiteTierVerdict {
  bool defined = false;           // every antenna has a limit of this tier at its frequency
  std::optional<double> percent;  // the sum of the percents at the site's maximum
  bool exceeded = false;          // some point is above the limit
  // At each distance the sum of the antennas' percents of their own limits; empty when not
  // defined.
  std::vector<double> percents;
  // Where that sum is above 100, its ends interpolated as a curve's crossings of a limit.
  std::vector<ExceedanceRange> ranges;
};

// The share of one antenna at the site's maximum.
struct AntennaShare {
  double density = 0;                  // uW/cm^2 there
  std::optional<double> sharePercent;  // of the site's total there; nothing without a maximum
  LimitPair limits;                    // at its own frequency
  std::optional<double> percentOfGeneralPublic;
  std::optional<double> percentOfOccupational;
  // It contributes 5 % of its limit or more at some point above the limit.
  bool responsibleGeneralPublic = false;
  bool responsibleOccupational = false;
};

inline constexpr double kResponsiblePercent = 5.0;

struct SiteShares {
  std::vector<AntennaShare> antennas;
  SiteTierVerdict generalPublic;
  SiteTierVerdict occupational;
  bool AnyExceeded() const { return generalPublic.exceeded || occupational.exceeded; }
};

// The shares of a curve that SweepSite gave for these antennas. Custom limits apply to every
// antenna alike.
SiteShares ShareSite(const SiteCurve& curve, std::span<const SiteAntenna> antennas,
                     LimitStandard standard, const LimitPair& custom = {});

}  // namespace tolvane
