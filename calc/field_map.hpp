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
  // Per tier (general public, occupational), for antennas whose limits of that tier differ: at
  // each cell the sum of their percents of their own limits, row after row; empty otherwise.
  std::vector<double> percent[2];

  double At(std::size_t row, std::size_t column) const { return density[row * x.size() + column]; }
};

// Computes the rows on the pool's threads. Each row is the antennas' sum in the site's order,
// so the map is the same whatever the threads; a row of one antenna is that antenna's sweep at
// the row's height bit for bit. A failure is thrown for the lowest failing row. The antennas
// must share one axis.
// With each antenna's own limits (in the antennas' order), a tier whose limits differ between
// the antennas gets its percents.
FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         WorkerPool& pool, std::span<const LimitPair> antennaLimits = {});
// The same on a pool of its own of `threads` (0: one per core).
FieldMap ComputeFieldMap(std::span<const SiteAntenna> antennas, std::span<const double> heights,
                         unsigned threads = 0, std::span<const LimitPair> antennaLimits = {});

// Per tier the limit that every antenna has; nothing where they differ or one has none.
LimitPair SharedLimits(std::span<const LimitPair> antennaLimits);
// Each antenna's limits at its own frequency.
std::vector<LimitPair> AntennaLimits(std::span<const SiteAntenna> antennas, LimitStandard standard,
                                     const LimitPair& custom = {});

}  // namespace tolvane
