/*
 * Reduces a sampled curve to a maximum and, for each of two limits, a percent, a verdict and the
 * stretches above it. SummariseCompliance first scans the curve for its maximum, then has Verdict
 * judge each tier with it; Verdict takes the stretches from ExceedanceRanges and hands them to
 * ClearBeyond. The samples must be in order of distance, since the crossings, the interpolation
 * and the spacing all rest on neighbouring samples.
 */
#include "calc/compliance.hpp"

#include <algorithm>

namespace tolvane {
namespace {

// Where the straight line between two samples on either side of the limit meets it.
double Crossing(const CurvePoint& a, const CurvePoint& b, double limit) {
  // With samples of 80 at 10 m and 120 at 12 m and a limit of 100, t is 0.5 and the crossing lies
  // at 11 m.
  const double t = (limit - a.p) / (b.p - a.p);  // b.p != a.p: one is above the limit
  return a.x + t * (b.x - a.x);
}

TierVerdict Verdict(std::span<const CurvePoint> curve, const std::optional<double>& limit,
                    double maximum, const std::optional<double>& maxDistance) {
  TierVerdict v;
  v.limit = limit;
  // Without a limit exceeded stays false, so such a tier cannot make the summary fail.
  if (!limit) return v;
  v.percent = 100.0 * maximum / *limit;
  v.exceeded = maximum > *limit;
  v.ranges = ExceedanceRanges(curve, *limit);
  // One limit along the whole curve: its worst point is the maximum.
  v.worstPercent = v.percent;
  v.worstAt = maxDistance;
  if (!curve.empty()) v.clearBeyond = ClearBeyond(v.ranges, curve.front().x);
  return v;
}

}  // namespace

std::vector<ExceedanceRange> ExceedanceRanges(std::span<const CurvePoint> curve, double limit) {
  std::vector<ExceedanceRange> ranges;
  bool above = false;
  for (std::size_t i = 0; i < curve.size(); ++i) {
    const bool now = curve[i].p > limit;
    if (now == above) continue;
    if (now) {
      ranges.push_back({i == 0 ? curve[0].x : Crossing(curve[i - 1], curve[i], limit), {}});
    } else {
      // A stretch is open whenever above is true, so back() exists here. One still open after the
      // loop keeps its empty end.
      ranges.back().to = Crossing(curve[i - 1], curve[i], limit);
    }
    above = now;
  }
  return ranges;
}

std::optional<double> ClearBeyond(const std::vector<ExceedanceRange>& ranges,
                                  double firstDistance) {
  if (ranges.empty()) return firstDistance;
  return ranges.back().to;
}

// An antenna at 30 m gives 2.8 m; at 2 m or lower the result is zero or negative, so a positive
// spacing counts as too coarse.
double TrustedSampleSpacing(double antennaHeight) { return (antennaHeight - 2.0) / 10.0; }

std::optional<double> CurveValueAt(std::span<const CurvePoint> curve, double x) {
  // Written as a negation so that a NaN distance is turned away too. Past this check lower_bound
  // always finds a sample, as x is not beyond the last one.
  if (curve.empty() || !(x >= curve.front().x && x <= curve.back().x)) return std::nullopt;
  // The first sample at or beyond x.
  const auto after = std::lower_bound(curve.begin(), curve.end(), x,
                                      [](const CurvePoint& p, double v) { return p.x < v; });
  if (after->x == x || after == curve.begin()) return after->p;
  const CurvePoint& a = *(after - 1);
  const CurvePoint& b = *after;
  return a.p + (b.p - a.p) * ((x - a.x) / (b.x - a.x));
}

bool SamplingTooCoarse(double sampleSpacing, double antennaHeight) {
  return sampleSpacing > TrustedSampleSpacing(antennaHeight);
}

ComplianceSummary SummariseCompliance(std::span<const CurvePoint> curve, const LimitPair& limits,
                                      double antennaHeight) {
  ComplianceSummary s;
  s.points = curve.size();
  if (!curve.empty()) s.lastDistance = curve.back().x;
  for (const CurvePoint& p : curve) {
    // The strict comparison keeps the first of several equal maxima.
    if (p.p > s.maxPowerDensity) {
      s.maxPowerDensity = p.p;
      s.maxDistance = p.x;
    }
  }
  if (!curve.empty()) s.firstDistance = curve.front().x;
  s.generalPublic = Verdict(curve, limits.generalPublic, s.maxPowerDensity, s.maxDistance);
  s.occupational = Verdict(curve, limits.occupational, s.maxPowerDensity, s.maxDistance);
  if (curve.size() >= 2) {
    // The mean spacing: 201 samples from 0 to 100 m give 0.5 m.
    s.sampleSpacing = (curve.back().x - curve.front().x) / static_cast<double>(curve.size() - 1);
  }
  s.trustedSpacing = TrustedSampleSpacing(antennaHeight);
  s.tooCoarse = SamplingTooCoarse(s.sampleSpacing, antennaHeight);
  return s;
}

}  // namespace tolvane
