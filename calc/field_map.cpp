#include "calc/field_map.hpp"

#include <stdexcept>

namespace tolvane {
namespace {

// Adds each point's density to a row (or sets it, for the first antenna).
class AddingSink : public SweepSink {
 public:
  AddingSink(double* row, double* x, bool first) : row_(row), x_(x), first_(first) {}
  void Point(int i, const PointResult& point) override {
    row_[i] = first_ ? point.P : row_[i] + point.P;
    if (x_) x_[i] = point.x;
  }

 private:
  double* row_;
  double* x_;
  bool first_;
};

}  // namespace

FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         WorkerPool& pool) {
  if (antennas.empty() || heights.empty()) throw std::invalid_argument("an empty map");
  const SweepInputs& first = CheckDistanceAxis(antennas);
  const std::size_t columns = static_cast<std::size_t>(first.N) + 1;

  FieldMap map;
  map.x.resize(columns);
  map.heights.assign(heights.begin(), heights.end());
  map.density.resize(columns * heights.size());
  pool.ParallelFor(heights.size(), 1, [&](std::size_t row, std::size_t, unsigned) {
    double* out = map.density.data() + row * columns;
    for (std::size_t a = 0; a < antennas.size(); ++a) {
      SweepInputs in = antennas[a].inputs;
      in.evaluationHeight = heights[row];
      AddingSink sink(out, row == 0 && a == 0 ? map.x.data() : nullptr, a == 0);
      SweepMaximum unused;
      RunSweep(in, antennas[a].pattern, sink, unused);
    }
  });
  return map;
}

FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         unsigned threads) {
  WorkerPool pool(threads == 0 ? AvailableCores() : threads, true);
  return ComputeFieldMap(antennas, heights, pool);
}

}  // namespace tolvane
