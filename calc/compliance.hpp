#pragma once
// What a curve says about a pair of exposure limits: the maximum as a percent of each limit,
// the verdict per tier, where the curve lies above each limit, and whether the sweep was fine
// enough to trust.

#include <optional>
#include <span>
#include <vector>

#include "calc/curve_point.hpp"
#include "calc/exposure_limits.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

// Appends the points of a sweep to a curve for the summary and hands each on to the next sink,
// if any.
class CurveRecorder : public SweepSink {
 public:
  explicit CurveRecorder(std::vector<CurvePoint>& curve, SweepSink* next = nullptr)
      : curve_(curve), next_(next) {}
  void Point(int i, const PointResult& point) override {
    curve_.push_back({point.x, point.P});
    if (next_) next_->Point(i, point);
  }

 private:
  std::vector<CurvePoint>& curve_;
  SweepSink* next_;
};

// A stretch of ground where the curve is above a limit. Its ends are where the curve crosses
// the limit, found by linear interpolation between the two samples around the crossing; a
// stretch that reaches the first sample starts there. A stretch that is still above the limit
// at the last sample has no end: beyond that sample nothing was computed.
struct ExceedanceRange {
  double from = 0;
  std::optional<double> to;
  bool operator==(const ExceedanceRange&) const = default;
};

// The stretches where the curve is above the limit (strictly: a curve that touches the
// limit is within it).
std::vector<ExceedanceRange> ExceedanceRanges(std::span<const CurvePoint> curve, double limit);

// The curve's value at a distance, by linear interpolation between the samples on either side
// (the samples in order of distance); nothing outside the curve.
std::optional<double> CurveValueAt(std::span<const CurvePoint> curve, double x);

struct TierVerdict {
  std::optional<double> limit;    // uW/cm^2; nothing when the standard defines none
  std::optional<double> percent;  // the maximum as a percent of the limit
  bool exceeded = false;          // the maximum is above the limit
  std::vector<ExceedanceRange> ranges;
  // The largest percent of the limit anywhere on the curve and the first distance it is at
  // (for one limit the maximum's; a site's sum of percents can peak elsewhere); nothing
  // without a limit, or at no distance when no point is above 0.
  std::optional<double> worstPercent;
  std::optional<double> worstAt;
  // Beyond this distance every point of the curve is within the limit; nothing when the curve
  // is still above it at the last sample.
  std::optional<double> clearBeyond;
};

// The distance beyond which a curve with these stretches above a limit stays within it: the
// end of the last stretch, or the first sample's distance when there is none.
std::optional<double> ClearBeyond(const std::vector<ExceedanceRange>& ranges, double firstDistance);

// A sample spacing larger than a tenth of (antenna height - 2 m) can step over a narrow peak.
double TrustedSampleSpacing(double antennaHeight);
bool SamplingTooCoarse(double sampleSpacing, double antennaHeight);

struct ComplianceSummary {
  // The maximum with the sweep's own rule: the first point above all earlier ones and above
  // 0; no distance when no point is above 0.
  double maxPowerDensity = 0;
  std::optional<double> maxDistance;
  std::size_t points = 0;
  double lastDistance = 0;  // of the last sample: nothing beyond it was computed
  TierVerdict generalPublic;
  TierVerdict occupational;
  double sampleSpacing = 0;   // m between neighbouring samples
  double trustedSpacing = 0;  // the largest spacing that cannot step over a peak
  bool tooCoarse = false;

  const TierVerdict& operator[](LimitTier tier) const {
    return tier == LimitTier::GeneralPublic ? generalPublic : occupational;
  }
  bool AnyExceeded() const { return generalPublic.exceeded || occupational.exceeded; }
  // The one answer: no tier that has a limit is exceeded.
  bool Within() const { return !AnyExceeded(); }
  double firstDistance = 0;  // of the first sample
};

// The curve is the points of the last sweep, in order of distance.
ComplianceSummary SummariseCompliance(std::span<const CurvePoint> curve, const LimitPair& limits,
                                      double antennaHeight);

}  // namespace tolvane
