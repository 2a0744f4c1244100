/*
 * Frames a site's masts and receptors on a rounded grid, computes the plan over it and answers
 * readings from the stored result. The constructor does the heavy work: PlanFrame picks the grid
 * unless one is given, ComputeSitePlan fills the plan and EvaluateReceptors the receptors. Lookups
 * by place or by largest figure then find a cell and end in ReadingOf. The free functions at the
 * top work on their arguments alone and report refusals through `error`.
 */
#include "study/plan_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "calc/sweep.hpp"

namespace tolvane {
namespace {

constexpr double kDefaultReach = 50;

// The smallest of 1, 1.25, 2, 2.5, 4 and 5 times a power of ten that is at least v (v above
// 0): steps that keep the points on round figures.
double StepAtLeast(double v) {
  // For 300 m over 400 intervals v is 0.75, so the decade is 0.1; 5 gives 0.5, too small, and 10
  // gives 1. The 10 covers values between 5 and 10 decades.
  const double decade = std::pow(10.0, std::floor(std::log10(v)));
  for (const double m : {1.0, 1.25, 2.0, 2.5, 4.0, 5.0, 10.0}) {
    // A relative tolerance keeps 2 from becoming 2.5 when the logarithm rounds low.
    if (m * decade >= v * (1 - 1e-12)) return m * decade;
  }
  return 10 * decade;
}

// A constructor has no error text to hand back, so a refused frame becomes an exception here.
PlanGrid FrameOf(const LoadedSite& site) {
  std::string error;
  std::optional<PlanGrid> grid =
      PlanFrame(site.placements, site.description.receptors, site.description.distance, error);
  if (!grid) throw std::invalid_argument(error);
  return *grid;
}

}  // namespace

std::optional<PlanGrid> PlanFrame(std::span<const AntennaPlacement> placements,
                                  std::span<const SiteReceptor> receptors, double reach,
                                  std::string& error, std::size_t cells) {
  // Written as a negation so that a NaN reach also falls back to the default.
  if (!(reach > 0) || !std::isfinite(reach)) reach = kDefaultReach;
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The bounds start inside out, so the first place sets all four.
  double x0 = kInf, x1 = -kInf, y0 = kInf, y1 = -kInf;
  for (const AntennaPlacement& p : placements) {
    x0 = std::min(x0, p.x - reach);
    x1 = std::max(x1, p.x + reach);
    y0 = std::min(y0, p.y - reach);
    y1 = std::max(y1, p.y + reach);
  }
  // A receptor's mark and name stay inside the frame.
  const double around = reach / 10;
  for (const SiteReceptor& r : receptors) {
    x0 = std::min(x0, r.x - around);
    x1 = std::max(x1, r.x + around);
    y0 = std::min(y0, r.y - around);
    y1 = std::max(y1, r.y + around);
  }
  // With no place at all the bounds are still infinite, so a square round the origin takes over.
  if (placements.empty() && receptors.empty()) x0 = y0 = -reach, x1 = y1 = reach;
  const double side = std::max(x1 - x0, y1 - y0);
  if (!std::isfinite(side) || cells < 1) {
    error = "the masts and receptors lie too far from the origin for a plan";
    return std::nullopt;
  }
  const double step = StepAtLeast(side / static_cast<double>(cells));
  try {
    // Both ends move outwards to whole steps, so the rounding cuts no mast's reach off: -52.3 with
    // a step of 0.5 becomes -52.5.
    return MakePlanGrid(std::floor(x0 / step) * step, std::ceil(x1 / step) * step,
                        std::floor(y0 / step) * step, std::ceil(y1 / step) * step, step);
  } catch (const Failure& failure) {
    error = failure.detail();
    return std::nullopt;
  }
}

double ScaleBarLength(double most) {
  if (!(most > 0) || !std::isfinite(most)) return 0;
  // For 130 m the decade is 100; 500 and 200 are too long, so the bar is 100 m.
  const double decade = std::pow(10.0, std::floor(std::log10(most)));
  for (const double m : {5.0, 2.0, 1.0}) {
    if (m * decade <= most * (1 + 1e-12)) return m * decade;
  }
  // Reached when the logarithm rounds up and the decade lies above `most`: half of it is 5 times
  // the power below.
  return decade / 2;
}

std::pair<double, double> PointTowards(double x, double y, double bearing, double length) {
  // Bearings run clockwise from north, so the sine goes east: 90 degrees moves x by the whole
  // length.
  const double radians = bearing * kPi / 180;
  return {x + length * std::sin(radians), y + length * std::cos(radians)};
}

std::optional<std::string> WorldFileOfTwoPoints(const PhotoPoint& a, const PhotoPoint& b,
                                                std::string& error) {
  const double columns = b.column - a.column;
  const double rows = b.row - a.row;
  // Each scale is a quotient by one of these differences, so neither may be 0.
  if (columns == 0 || rows == 0) {
    error = "the two points must differ in column and in row";
    return std::nullopt;
  }
  // Metres per pixel along each axis; a north-up photo goes east along its rows and south
  // down its columns.
  const double east = (b.x - a.x) / columns;
  const double north = (b.y - a.y) / rows;
  if (!(east > 0) || !(north < 0) || !std::isfinite(east) || !std::isfinite(north)) {
    error = "the points would put the photo upside down or mirrored: its north is up";
    return std::nullopt;
  }
  std::string text;
  // A world file's order: the x scale, two rotation terms, the y scale, then the top left pixel's
  // centre, found by stepping back from point a. Pixels (0, 0) at (100, 200) and (400, 300) at
  // (300, 50) give 0.5, 0, 0, -0.5, 100, 200.
  for (const double v : {east, 0.0, 0.0, north, a.x - east * a.column, a.y - north * a.row}) {
    char line[40];
    // 17 significant digits read back as the same double.
    std::snprintf(line, sizeof line, "%.17g\n", v);
    text += line;
  }
  return text;
}

// planSite_ is built from the members, not the moved-from arguments, so it must stay declared
// after them.
PlanView::PlanView(LoadedSite site, std::vector<double> heights, const SiteLimits& limits,
                   DensityUnit unit, WorkerPool& pool, const std::optional<PlanGrid>& grid)
    : site_(std::move(site)),
      heights_(std::move(heights)),
      limits_(limits),
      unit_(unit),
      planSite_(site_.antennas, site_.placements, heights_, limits_) {
  if (unit_ == DensityUnit::PercentOfGeneralPublic &&
      !planSite_.Defined(LimitTier::GeneralPublic)) {
    unit_ = DensityUnit::MicrowattsPerCm2;
  }
  plan_ = ComputeSitePlan(planSite_, grid ? *grid : FrameOf(site_), pool);
  // Each result points at its receptor in site_, which must therefore stay unchanged while the
  // view lives.
  receptors_ = EvaluateReceptors(planSite_, site_.description.receptors);
}

double PlanView::Figure(std::size_t cell) const {
  const std::vector<double>& general = plan_.percent[0];
  return PlanFigure(plan_.density[cell], general.empty() ? 0 : general[cell], unit_);
}

double PlanView::LargestFigure() const {
  const std::optional<PlanReading> largest = Largest();
  return largest ? largest->figure : 0;
}

std::optional<PlanReading> PlanView::Largest() const {
  // This test must come first: worstCell is set even when every percent is 0, and would then name
  // a place.
  if (!plan_.maxCell) return std::nullopt;
  // With limits at each antenna's own frequency the largest percent need not be where the
  // density is largest.
  const std::optional<std::size_t> cell =
      unit_ == DensityUnit::PercentOfGeneralPublic ? plan_.worstCell[0] : plan_.maxCell;
  if (!cell) return std::nullopt;
  return ReadingOf(*cell);
}

std::optional<PlanReading> PlanView::ReadingAt(double x, double y) const {
  const PlanGrid& g = plan_.grid;
  const double c = std::round((x - g.x0) / g.step);
  const double r = std::round((y - g.y0) / g.step);
  // Checked as doubles, since converting a negative, NaN or too large value to an index is
  // undefined. Points up to about half a step outside still round to an edge cell.
  if (!(c >= 0 && c < static_cast<double>(g.columns) && r >= 0 &&
        r < static_cast<double>(g.rows))) {
    return std::nullopt;
  }
  return ReadingOf(static_cast<std::size_t>(r) * g.columns + static_cast<std::size_t>(c));
}

// Cells run row by row, x fastest. The index is not checked, so it must be below columns times
// rows.
PlanReading PlanView::ReadingOf(std::size_t cell) const {
  const PlanGrid& g = plan_.grid;
  PlanReading reading;
  reading.x = g.X(cell % g.columns);
  reading.y = g.Y(cell / g.columns);
  reading.density = plan_.density[cell];
  reading.figure = Figure(cell);
  for (std::size_t t = 0; t < 2; ++t) {
    if (!plan_.percent[t].empty()) reading.percent[t] = plan_.percent[t][cell];
  }
  // ComputeSitePlan stores no leading antenna, so it is worked out again at this point.
  reading.leading = planSite_.At(reading.x, reading.y).leading;
  return reading;
}

bool PlanView::Directional(std::size_t antenna) const {
  return antenna < site_.placements.size() && site_.placements[antenna].pattern != nullptr;
}

}  // namespace tolvane
