/*
 * Fills a grid of summed power densities, one sweep per antenna and height, with the rows shared
 * out over a worker pool. AddingSink receives each sweep's points and accumulates them straight
 * into the map's arrays. Where the antennas' limits differ, a sum of densities can't be held
 * against one limit, so each antenna's share of its own limit is summed beside it.
 */
#include "calc/field_map.hpp"

#include <stdexcept>
#include <utility>

namespace tolvane {
namespace {

// Adds each point's density to a row (or sets it, for the first antenna), and its percents of
// the antenna's limits to the rows of the tiers that have them.
class AddingSink : public SweepSink {
 public:
  // The sink owns none of these arrays; each must have room for every index the sweep reports. x
  // may be null, and then no distances are written.
  AddingSink(double* row, double* x, bool first) : row_(row), x_(x), first_(first) {}
  void AddPercent(double* row, double limit) { percents_.push_back({row, limit}); }
  void Point(int i, const PointResult& point) override {
    // The first antenna stores instead of adding, so a lone antenna's values stay exactly the
    // sweep's own.
    row_[i] = first_ ? point.P : row_[i] + point.P;
    if (x_) x_[i] = point.x;
    for (const auto& [row, limit] : percents_) {
      const double p = 100.0 * point.P / limit;
      row[i] = first_ ? p : row[i] + p;
    }
  }

 private:
  double* row_;
  double* x_;
  bool first_;
  std::vector<std::pair<double*, double>> percents_;
};

}  // namespace

LimitPair SharedLimits(std::span<const LimitPair> antennaLimits) {
  if (antennaLimits.empty()) return {};
  LimitPair shared = antennaLimits.front();
  for (const LimitPair& l : antennaLimits) {
    // Once reset, a tier stays empty: a later antenna with a limit differs from it again, and one
    // without matches it.
    if (l.generalPublic != shared.generalPublic) shared.generalPublic.reset();
    if (l.occupational != shared.occupational) shared.occupational.reset();
  }
  return shared;
}

std::vector<LimitPair> AntennaLimits(std::span<const SiteAntenna> antennas, LimitStandard standard,
                                     const LimitPair& custom) {
  std::vector<LimitPair> limits;
  // One entry per antenna in the same order, since ComputeFieldMap pairs the two by index.
  for (const SiteAntenna& a : antennas)
    limits.push_back(LimitsFor(standard, a.frequencyMHz, custom));
  return limits;
}

FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         WorkerPool& pool, std::span<const LimitPair> antennaLimits) {
  if (antennas.empty() || heights.empty()) throw std::invalid_argument("an empty map");
  const SweepInputs& first = CheckDistanceAxis(antennas);
  const std::size_t columns = static_cast<std::size_t>(first.N) + 1;

  FieldMap map;
  map.x.resize(columns);
  map.heights.assign(heights.begin(), heights.end());
  map.density.resize(columns * heights.size());
  // A tier is mapped in percents where every antenna has a limit and they are not all one.
  bool percents[2] = {};
  // A list of another length, the default empty one included, turns the percents off.
  if (antennaLimits.size() == antennas.size()) {
    const LimitPair shared = SharedLimits(antennaLimits);
    for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
      const int t = tier == LimitTier::GeneralPublic ? 0 : 1;
      // An empty shared limit means that the limits differ or that one is missing; the loop below
      // rules out the second. Limits of 200 and 300 get percents, 200 and 200 or 200 and none do
      // not. Densities of 50 and 60 under 200 and 300 then add up to 25 + 20 = 45 %.
      percents[t] = !shared[tier];
      for (const LimitPair& l : antennaLimits) percents[t] = percents[t] && l[tier] && *l[tier] > 0;
      if (percents[t]) map.percent[t].resize(map.density.size());
    }
  }
  // The arrays have their final size by now, so the pointers taken here stay valid. Each task
  // writes only its own row, and adds the antennas in a fixed order because floating-point sums
  // depend on it.
  pool.ParallelFor(heights.size(), 1, [&](std::size_t row, std::size_t, unsigned) {
    double* out = map.density.data() + row * columns;
    for (std::size_t a = 0; a < antennas.size(); ++a) {
      // A copy, because the height is changed per row while other threads read the same antennas.
      SweepInputs in = antennas[a].inputs;
      in.evaluationHeight = heights[row];
      // Just one sweep writes the shared x axis, so no two threads write to it.
      AddingSink sink(out, row == 0 && a == 0 ? map.x.data() : nullptr, a == 0);
      for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
        const int t = tier == LimitTier::GeneralPublic ? 0 : 1;
        if (!percents[t]) continue;
        sink.AddPercent(map.percent[t].data() + static_cast<std::size_t>(row) * columns,
                        *antennaLimits[a][tier]);
      }
      // The maximum of one antenna's sweep says nothing about the sum, so it is dropped.
      SweepMaximum unused;
      RunSweep(in, antennas[a].pattern, sink, unused);
    }
  });
  return map;
}

FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         unsigned threads, std::span<const LimitPair> antennaLimits) {
  WorkerPool pool(threads == 0 ? AvailableCores() : threads, true);
  return ComputeFieldMap(antennas, heights, pool, antennaLimits);
}

}  // namespace tolvane
