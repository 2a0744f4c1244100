#pragma once
// Screening one station of a list: its sweep, its maximum and, with limits, how far it lies
// from them. Every station is computed alone, so a list gives the same rows in any order and
// on any number of threads.

#include <optional>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/exposure_limits.hpp"
#include "calc/pattern_table.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

struct StationTier {
  std::optional<double> percent;  // the maximum as a percent of the limit; nothing undefined
  bool exceeded = false;
};

struct StationResult {
  double maxPowerDensity = 0;  // uW/cm^2
  std::optional<double> maxDistance;
  bool tooCoarse = false;
  double sampleSpacing = 0;
  double trustedSpacing = 0;
  double lastDistance = 0;
  StationTier generalPublic;
  StationTier occupational;
  // The distance from the tower beyond which every sample is within the general-public
  // limit: 0 when none is above it. Nothing when that limit is not defined at the station's
  // frequency, or when the curve is still above it at the last sample (aboveAtEnd).
  std::optional<double> clearBeyond;
  bool aboveAtEnd = false;
};

// "within", "exceeds" or "not defined".
const char* VerdictWord(const StationTier& tier);

class StationScreen {
 public:
  // The standard the stations are compared with (None: no comparison) and, for Custom, the
  // two values. A tabled standard's limits are taken at each station's frequency.
  StationScreen(LimitStandard standard, LimitPair custom);

  // The sweep of a station on `frequencyMHz`, with its maximum and, with limits, how far it
  // lies from them. Throws the sweep's Failure.
  StationResult Screen(const SweepInputs& in, double frequencyMHz, const PatternTable& pattern);

 private:
  LimitStandard standard_;
  LimitPair custom_;
  std::vector<CurvePoint> curve_;  // kept, so its buffer is reused from station to station
};

}  // namespace tolvane
