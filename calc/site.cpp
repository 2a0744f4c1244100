/*
 * Turns a set of antennas on one distance axis into a summed exposure curve, then into each
 * antenna's part in it. SweepSite runs one kernel sweep per height and antenna, each into a row of
 * its own, and the calling thread adds the rows only after all are filled, in a fixed order, so
 * rounding does not depend on scheduling. ShareSite then reads that curve by antenna index, so it
 * needs the same antennas in the same order.
 */
#include "calc/site.hpp"

#include <stdexcept>

namespace tolvane {
namespace {

// Appends each point's density to a row, and its distance too when asked; the points come in
// order, and a row is never filled with zeros first.
class RowSink : public SweepSink {
 public:
  RowSink(std::vector<double>& density, std::vector<double>* x) : density_(density), x_(x) {}
  void Point(int, const PointResult& point) override {
    density_.push_back(point.P);
    if (x_) x_->push_back(point.x);
  }

 private:
  // Both are references to the caller's buffers, so the sink must not outlive the row it fills.
  std::vector<double>& density_;
  std::vector<double>* x_;
};

}  // namespace

void ShareDistanceAxis(std::span<SiteAntenna> antennas, double distance, std::int16_t n) {
  for (SiteAntenna& a : antennas) {
    a.inputs.D = distance;
    a.inputs.N = n;
  }
}

// The distances are compared exactly, so nearly equal values are refused, and so is a NaN, even
// with a single antenna. The result refers into the caller's span and lives as long as its
// antennas do.
const SweepInputs& CheckDistanceAxis(std::span<const SiteAntenna> antennas) {
  if (antennas.empty()) throw std::invalid_argument("a site without antennas");
  const SweepInputs& first = antennas.front().inputs;
  for (const SiteAntenna& a : antennas) {
    if (a.inputs.D != first.D || a.inputs.N != first.N) {
      throw std::invalid_argument("the antennas of a site share one distance axis");
    }
  }
  CheckSeriesLength(first.N);
  return first;
}

SiteCurve SweepSite(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                    WorkerPool& pool) {
  if (antennas.empty() || heights.empty()) throw std::invalid_argument("an empty site");
  const SweepInputs& first = CheckDistanceAxis(antennas);
  const std::size_t points = static_cast<std::size_t>(first.N) + 1;
  const std::size_t count = antennas.size();
  const int rows = static_cast<int>(heights.size() * count);

  SiteCurve curve;
  curve.x.reserve(points);
  // One row per height and antenna, height by height; each worker fills its own rows.
  std::vector<std::vector<double>> density(static_cast<std::size_t>(rows));
  // Row 7 with 3 antennas is height 7 / 3 = 2 and antenna 7 % 3 = 1.
  pool.ParallelFor(static_cast<std::size_t>(rows), 1, [&](std::size_t row, std::size_t, unsigned) {
    const std::size_t k = row / count;
    const SiteAntenna& a = antennas[row % count];
    // A copy, because the rows of one antenna run at once and each needs its own height.
    SweepInputs in = a.inputs;
    in.evaluationHeight = heights[k];
    std::vector<double>& out = density[row];
    out.reserve(points);
    // The axis is common to all rows, so row 0 alone records it and curve.x has a single writer.
    RowSink sink(out, row == 0 ? &curve.x : nullptr);
    SweepMaximum unused;
    RunSweep(in, a.pattern, sink, unused);
  });
  std::vector<const double*> rowStart(density.size());
  for (std::size_t r = 0; r < density.size(); ++r) rowStart[r] = density[r].data();
  auto at = [&](std::size_t k, std::size_t a) { return rowStart[k * count + a]; };

  curve.total.resize(points);
  curve.worst.resize(points);
  curve.worstHeight.resize(points);
  for (std::size_t i = 0; i < points; ++i) {
    double sum = 0;
    for (std::size_t k = 0; k < heights.size(); ++k) {
      // Starting from the first antenna's value instead of 0 leaves a lone antenna's value
      // untouched.
      double t = at(k, 0)[i];
      for (std::size_t a = 1; a < count; ++a) t += at(k, a)[i];
      sum = k == 0 ? t : sum + t;
      // The strict test keeps the earlier height on a tie: sums of 3, 5 and 5 give the second
      // height.
      if (k == 0 || t > curve.worst[i]) {
        curve.worst[i] = t;
        curve.worstHeight[i] = heights[k];
      }
    }
    curve.total[i] = sum / static_cast<double>(heights.size());
    // A total that never rises above 0 leaves maxIndex empty, which ShareSite takes as no maximum.
    if (curve.total[i] > curve.maximum.maxPowerDensity) {
      curve.maximum.maxPowerDensity = curve.total[i];
      curve.maximum.maxDistance = curve.x[i];
      curve.maxIndex = i;
    }
  }

  curve.each.resize(count);
  if (heights.size() == 1) {
    // The mean of one height is the row itself (x / 1 is x).
    for (std::size_t a = 0; a < count; ++a) curve.each[a] = std::move(density[a]);
    return curve;
  }
  const double n = static_cast<double>(heights.size());
  for (std::size_t a = 0; a < count; ++a) {
    std::vector<double>& e = curve.each[a];
    e.resize(points);
    for (std::size_t i = 0; i < points; ++i) {
      double sum = at(0, a)[i];
      for (std::size_t k = 1; k < heights.size(); ++k) sum += at(k, a)[i];
      e[i] = sum / n;
    }
  }
  return curve;
}

SiteCurve SweepSite(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                    unsigned threads) {
  WorkerPool pool(threads == 0 ? AvailableCores() : threads, true);
  return SweepSite(antennas, heights, pool);
}

SiteShares ShareSite(const SiteCurve& curve, std::span<const SiteAntenna> antennas,
                     LimitStandard standard, const LimitPair& custom) {
  SiteShares shares;
  shares.antennas.resize(antennas.size());
  for (std::size_t a = 0; a < antennas.size(); ++a) {
    AntennaShare& s = shares.antennas[a];
    s.limits = LimitsFor(standard, antennas[a].frequencyMHz, custom);
    // maxIndex is set only where the total is above 0, so the share never divides by zero.
    if (curve.maxIndex) {
      s.density = curve.each[a][*curve.maxIndex];
      s.sharePercent = 100.0 * s.density / curve.total[*curve.maxIndex];
    }
  }

  const auto judge = [&](LimitTier tier, SiteTierVerdict& verdict) {
    verdict.defined = !antennas.empty();
    // One antenna without a limit leaves the whole tier undefined; percent below dereferences the
    // limits and relies on this.
    for (const AntennaShare& s : shares.antennas) verdict.defined &= s.limits[tier].has_value();
    if (!verdict.defined) return;
    const auto percent = [&](std::size_t a, std::size_t i) {
      return 100.0 * curve.each[a][i] / *shares.antennas[a].limits[tier];
    };
    verdict.percents.resize(curve.total.size());
    for (std::size_t i = 0; i < curve.total.size(); ++i) {
      // Densities of 30 against a limit of 50 and 90 against 200 give 60 + 45 = 105 %: above the
      // limit, though neither antenna is alone.
      double sum = 0;
      for (std::size_t a = 0; a < antennas.size(); ++a) sum += percent(a, i);
      verdict.percents[i] = sum;
      // Taken where the density total peaks, which need not be where the percents peak, since the
      // limits can differ.
      if (curve.maxIndex && i == *curve.maxIndex) verdict.percent = sum;
      // A sum of exactly 100 is not above the limit.
      if (!(sum > 100.0)) continue;
      verdict.exceeded = true;
      for (std::size_t a = 0; a < antennas.size(); ++a) {
        if (percent(a, i) >= kResponsiblePercent) {
          (tier == LimitTier::GeneralPublic ? shares.antennas[a].responsibleGeneralPublic
                                            : shares.antennas[a].responsibleOccupational) = true;
        }
      }
    }
    // With the percents as the curve, 100 serves as the one limit for all antennas.
    std::vector<CurvePoint> sum(curve.total.size());
    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] = {curve.x[i], verdict.percents[i]};
    verdict.ranges = ExceedanceRanges(sum, 100.0);
    if (curve.maxIndex) {
      for (std::size_t a = 0; a < antennas.size(); ++a) {
        (tier == LimitTier::GeneralPublic ? shares.antennas[a].percentOfGeneralPublic
                                          : shares.antennas[a].percentOfOccupational) =
            percent(a, *curve.maxIndex);
      }
    }
  };
  judge(LimitTier::GeneralPublic, shares.generalPublic);
  judge(LimitTier::Occupational, shares.occupational);
  return shares;
}

}  // namespace tolvane
