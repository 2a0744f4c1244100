/*
 * Reduces one station's sweep to a row of results: the curve is recorded point by point,
 * summarised against the limits at the station's frequency, and then searched for the distance
 * where the public limit is last exceeded.
 */
#include "calc/station_screen.hpp"

namespace tolvane {

const char* VerdictWord(const StationTier& tier) {
  if (!tier.percent) return "not defined";
  return tier.exceeded ? "exceeds" : "within";
}

StationScreen::StationScreen(LimitStandard standard, LimitPair custom)
    : standard_(standard), custom_(custom) {}

StationResult StationScreen::Screen(const SweepInputs& in, double frequencyMHz,
                                    const PatternTable& pattern) {
  CheckSeriesLength(in.N);
  // Clearing keeps the capacity. As the buffer belongs to the object, two threads must not call
  // Screen on the same one.
  curve_.clear();
  curve_.reserve(static_cast<std::size_t>(in.N) + 1);
  CurveRecorder recorder(curve_);
  SweepMaximum maximum;
  RunSweep(in, pattern, recorder, maximum);

  const LimitPair limits = LimitsFor(standard_, frequencyMHz, custom_);
  const ComplianceSummary s = SummariseCompliance(curve_, limits, in.H);
  StationResult r;
  r.maxPowerDensity = s.maxPowerDensity;
  r.maxDistance = s.maxDistance;
  r.tooCoarse = s.tooCoarse;
  r.sampleSpacing = s.sampleSpacing;
  r.trustedSpacing = s.trustedSpacing;
  r.lastDistance = s.lastDistance;
  r.generalPublic = {s.generalPublic.percent, s.generalPublic.exceeded};
  r.occupational = {s.occupational.percent, s.occupational.exceeded};
  // Only the last range counts: ranges of 10 to 20 and 35 to 50 give 50. A last range without an
  // end leaves clearBeyond empty.
  if (limits.generalPublic) {
    const auto& ranges = s.generalPublic.ranges;
    if (ranges.empty()) {
      r.clearBeyond = 0.0;
    } else if (ranges.back().to) {
      r.clearBeyond = *ranges.back().to;
    } else {
      r.aboveAtEnd = true;
    }
  }
  return r;
}

}  // namespace tolvane
