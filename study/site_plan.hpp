#pragma once
// A site's plan: the ground around its masts as a grid of points, each with the sum of every
// antenna's density there (each from its own mast, through its own azimuth pattern) and, per
// tier of limits, the sum of the antennas' percents of their own limits; and the same figures
// at each receptor. The window and tolvane-sweep both run this.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/density_units.hpp"
#include "calc/plan_density.hpp"
#include "calc/site.hpp"
#include "common/worker_pool.hpp"
#include "files/csv_writer.hpp"
#include "files/site_file.hpp"
#include "study/site_study.hpp"

namespace tolvane {

// The most cells a plan may have: 4 Mi (2048 x 2048), so that a typo in the extent cannot
// take all of the machine's memory.
inline constexpr std::size_t kMostPlanCells = std::size_t{1} << 22;

// Points x0, x0 + step, ... up to x1, both ends included, for each y from y0 to y1 alike.
struct PlanGrid {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  double step = 1;
  std::size_t columns = 1, rows = 1;

  double X(std::size_t column) const;
  double Y(std::size_t row) const;
  std::size_t cells() const { return columns * rows; }
};

// The grid of an extent and a step. Throws Failure (ValueRefused, the reason as its detail)
// when an end is not finite, an extent is backwards, the step is not above 0, or the grid has
// more than kMostPlanCells.
PlanGrid MakePlanGrid(double x0, double x1, double y0, double y1, double step);

// The figures of one point.
struct PointExposure {
  double density = 0;  // uW/cm^2, the mean over the heights of the antennas' sum
  // Per tier (LimitTier's order) the sum of the antennas' percents of their own limits; NaN
  // where the tier is not defined for every antenna.
  double percent[2] = {};
  std::size_t leading = 0;  // the antenna that gives most of the density
};

// A point's figure in the unit shown: its density converted, or with the percent unit the sum
// of the antennas' percents of their own general public limits.
double PlanFigure(double density, double percentOfGeneralPublic, DensityUnit unit);
inline double PlanFigure(const PointExposure& e, DensityUnit unit) {
  return PlanFigure(e.density, e.percent[0], unit);
}

// What every point of a site is computed from.
class PlanSite {
 public:
  // One placement per antenna; the heights are the curve's (one, or the set averaged over).
  PlanSite(std::span<const SiteAntenna> antennas, std::span<const AntennaPlacement> placements,
           std::span<const double> heights, const SiteLimits& limits);

  bool Defined(LimitTier tier) const { return defined_[Index(tier)]; }
  std::span<const double> heights() const { return heights_; }

  // The figures at x, y; `heights` in place of the site's (a receptor's own height). Throws
  // the sweep's Failure.
  PointExposure At(double x, double y) const { return At(x, y, heights_); }
  PointExposure At(double x, double y, std::span<const double> heights) const;
  // The same for the points (xs[i], y), i < count, into out[i]: the kernel takes them a few
  // at a time, so a row is much quicker than its points one by one.
  void AtPoints(const double* xs, double y, std::size_t count, std::span<const double> heights,
                PointExposure* out) const;

  static std::size_t Index(LimitTier tier) { return tier == LimitTier::GeneralPublic ? 0 : 1; }

 private:
  std::span<const SiteAntenna> antennas_;
  std::span<const AntennaPlacement> placements_;
  std::vector<double> heights_;
  std::vector<double> limits_[2];  // per tier, each antenna's limit
  bool defined_[2] = {};
  // Per antenna, the first one on the same mast (itself when none before it is): it has the
  // same distances; and the first with the same pattern turned the same way there too: the
  // same fields.
  std::vector<std::size_t> sameMast_;
  std::vector<std::size_t> sameField_;
};

struct SitePlan {
  PlanGrid grid;
  // Row by row from y0, each from x0: cell (row, column) at row * columns + column.
  std::vector<double> density;
  std::vector<double> percent[2];  // per tier, empty when not defined
  // The first cell of the largest density above 0, as a curve's maximum is found.
  std::optional<std::size_t> maxCell;
  double maxDensity = 0;
  // Per tier the largest percent and its first cell, when defined.
  std::optional<std::size_t> worstCell[2];

  bool Exceeded(LimitTier tier) const;
};

// Every cell of the grid, the rows shared among the pool's threads; the same values on any
// number of them. Throws the sweep's Failure of the first cell that fails.
SitePlan ComputeSitePlan(const PlanSite& site, const PlanGrid& grid, WorkerPool& pool);

// The plan's CSV: "x_m,y_m," and the unit's column, one line per point, row by row. The plan
// must outlive the table.
CsvTable PlanTable(const SitePlan& plan, DensityUnit unit);

// Runs row(r) for r = 0 .. rows - 1 on the pool's threads, each row once; when rows throw,
// the exception of the lowest of them is thrown after all have stopped.
void ForEachPlanRow(WorkerPool& pool, std::size_t rows,
                    const std::function<void(std::size_t)>& row);

// A receptor's figures: at its own height, or at the site's heights without one.
struct ReceptorExposure {
  const SiteReceptor* receptor = nullptr;
  std::vector<double> heights;
  PointExposure exposure;
  bool Exceeds() const;
};

std::vector<ReceptorExposure> EvaluateReceptors(const PlanSite& site,
                                                std::span<const SiteReceptor> receptors);

// A site's plan, when one was asked for, and its receptors.
struct SitePlanResult {
  std::optional<SitePlan> plan;
  std::vector<ReceptorExposure> receptors;
  // A receptor or a point of the plan is above a limit.
  bool Exceeded() const;
};

// "not defined", "exceeds" or "within" for a percent of a limit (NaN: no limit).
const char* PlanVerdict(double percent);

// The plan's maximum (and with limits its worst points) and each receptor's figures, a line
// each ended by LF; the antennas name the one each receptor gets most from.
std::string SitePlanText(const SitePlanResult& result, std::span<const SiteAntenna> antennas,
                         bool compares);

}  // namespace tolvane
