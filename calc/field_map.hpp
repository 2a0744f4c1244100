#pragma once
// The power density over ground distance x height: one row per height, one column per sample
// point of the distance axis, summed over the antennas of a site (or one antenna).

#include <cstddef>
#include <span>
#include <vector>

#include "calc/site.hpp"
#include "common/worker_pool.hpp"

namespace tolvane {

struct FieldMap {
  std::vector<double> x;        // the columns' ground distances, m
  std::vector<double> heights;  // the rows' heights above ground, m
  std::vector<double> density;  // uW/cm^2, row after row

  double At(std::size_t row, std::size_t column) const { return density[row * x.size() + column]; }
};

// Computes the rows on the pool's threads. Each row is the antennas' sum in the site's order,
// so the map is the same whatever the threads; a row of one antenna is that antenna's sweep at
// the row's height bit for bit. A failure is thrown for the lowest failing row. The antennas
// must share one axis.
FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         WorkerPool& pool);
// The same on a pool of its own of `threads` (0: one per core).
FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         unsigned threads = 0);

}  // namespace tolvane
