#pragma once
// A site's plan as the window and the report show it: a frame around the masts and the
// receptors, the plan computed over it, the receptors' figures, what is read at a point, and
// the lengths and directions the drawing needs. Every figure the window shows comes from here.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "calc/density_units.hpp"
#include "common/worker_pool.hpp"
#include "files/site_loader.hpp"
#include "study/site_plan.hpp"
#include "study/site_study.hpp"

namespace tolvane {

// About this many points along the longer side of a plan the window shows.
inline constexpr std::size_t kPlanViewCells = 400;

// The frame of a plan: every mast with `reach` metres all round it, and every receptor, on a
// step of 1, 1.25, 2, 2.5, 4 or 5 times a power of ten that gives at most `cells` intervals
// along the longer side (about 0.6 to 1 times as many); the ends fall on whole steps. A reach that
// is not above 0 counts as 50 m. Nothing, with the reason, when the places are too far out to make
// a grid of.
std::optional<PlanGrid> PlanFrame(std::span<const AntennaPlacement> placements,
                                  std::span<const SiteReceptor> receptors, double reach,
                                  std::string& error, std::size_t cells = kPlanViewCells);

// The longest length of 1, 2 or 5 times a power of ten that is at most `most` metres (a scale
// bar's); 0 for a length that is not above 0.
double ScaleBarLength(double most);

// The point `length` metres from (x, y) towards `bearing` degrees clockwise from north.
std::pair<double, double> PointTowards(double x, double y, double bearing, double length);

// A photo's place on the plan from two of its points: the pixel (column, row, from the top
// left pixel's centre) of each and where it lies on the plan (m east and north). The photo is
// taken as north up, each axis with its own scale.
struct PhotoPoint {
  double column = 0, row = 0;
  double x = 0, y = 0;
};
// The world file's six lines for the photo, LF ended; nothing, with the reason, when the points
// do not place it (the same column or row twice, or upside down or mirrored).
std::optional<std::string> WorldFileOfTwoPoints(const PhotoPoint& first, const PhotoPoint& second,
                                                std::string& error);

// What the plan gives at one of its points.
struct PlanReading {
  double x = 0, y = 0;               // the point, m east and north of the origin
  double density = 0;                // uW/cm^2
  double figure = 0;                 // in the view's unit
  std::optional<double> percent[2];  // per tier, where the tier is defined
  std::size_t leading = 0;           // the antenna that gives most of it
};

class PlanView {
 public:
  // The plan of a loaded site at the heights (one, or those averaged over), judged against the
  // limits, its figures in `unit` (a percent needs every antenna's general public limit, else
  // the figures are in uW/cm^2), over the grid given or else the site's PlanFrame with its
  // distance as the reach. Throws the sweep's Failure, and std::invalid_argument with the
  // reason when no frame can be made.
  PlanView(LoadedSite site, std::vector<double> heights, const SiteLimits& limits, DensityUnit unit,
           WorkerPool& pool, const std::optional<PlanGrid>& grid = {});
  PlanView(const PlanView&) = delete;
  PlanView& operator=(const PlanView&) = delete;

  const LoadedSite& site() const { return site_; }
  const PlanSite& planSite() const { return planSite_; }
  const SitePlan& plan() const { return plan_; }
  const std::vector<ReceptorExposure>& receptors() const { return receptors_; }
  const std::vector<double>& heights() const { return heights_; }
  const SiteLimits& limits() const { return limits_; }
  DensityUnit unit() const { return unit_; }

  // A cell's figure in the view's unit.
  double Figure(std::size_t cell) const;
  // A figure in the view's unit of a density and its percent of the general public limits.
  double Figure(const PointExposure& e) const { return PlanFigure(e, unit_); }
  // The largest figure of the plan; 0 when nothing is above 0.
  double LargestFigure() const;
  // The plan's point nearest to (x, y); nothing outside the plan.
  std::optional<PlanReading> ReadingAt(double x, double y) const;
  // What a cell of the plan gives.
  PlanReading ReadingOf(std::size_t cell) const;
  // Where the figure is largest (the percent's worst cell, in the percent unit); nothing when
  // nothing is above 0.
  std::optional<PlanReading> Largest() const;
  // Whether the antenna has a horizontal pattern of its own.
  bool Directional(std::size_t antenna) const;

 private:
  LoadedSite site_;
  std::vector<double> heights_;
  SiteLimits limits_;
  DensityUnit unit_;
  PlanSite planSite_;
  SitePlan plan_;
  std::vector<ReceptorExposure> receptors_;
};

}  // namespace tolvane
