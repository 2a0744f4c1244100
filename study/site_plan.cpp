/*
 * Computes power density and percent of the limits at points on the ground, for whole grids and
 * for single receptors. PlanSite prepares the limits and finds antennas whose geometry can be
 * shared; its AtPoints does the arithmetic for both uses. ComputeSitePlan runs AtPoints over the
 * rows on the worker pool and merges their largest values, and EvaluateReceptors calls it for one
 * point at a time. An undefined tier is NaN in a point's exposure and an empty grid in a plan, and
 * the text and table functions rely on these marks.
 */
#include "study/site_plan.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <mutex>
#include <stdexcept>

#include "common/failure.hpp"
#include "common/number_format.hpp"

namespace tolvane {
namespace {

// Comparisons with NaN are false, so an undefined percent never counts as exceeding.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The points of a row taken together, a whole number of the kernel's blocks of 8.
constexpr std::size_t kChunk = 64;

}  // namespace

// Multiplied out from the origin rather than summed step by step, so rounding does not build up
// along a row.
double PlanGrid::X(std::size_t column) const { return x0 + step * static_cast<double>(column); }
double PlanGrid::Y(std::size_t row) const { return y0 + step * static_cast<double>(row); }

PlanGrid MakePlanGrid(double x0, double x1, double y0, double y1, double step) {
  // Always throws, so the code after each check can rely on the condition it tested.
  const auto refuse = [](std::string reason) {
    throw Failure(FailureKind::ValueRefused, std::move(reason));
  };
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
    refuse("the plan's extent must be finite numbers of metres");
  }
  if (x1 < x0 || y1 < y0) {
    refuse("the plan's extent is X0:X1:Y0:Y1 with X0 <= X1 and Y0 <= Y1");
  }
  if (!(step > 0) || !std::isfinite(step)) {
    refuse("the plan's step must be above 0 m");
  }
  // A relative tolerance lets -100:200 in steps of 0.1 end at 200, as a range of heights does.
  const auto count = [&](double from, double to) {
    // Counts points, both ends included: -100:200 in steps of 0.1 gives 3001. An extent that is no
    // whole number of steps stops short: 0:1 in steps of 0.3 has 4 points, the last at 0.9, while
    // x1 stays 1.
    return std::floor((to - from) / step * (1 + 1e-12) + 1e-9) + 1;
  };
  const double columns = count(x0, x1);
  const double rows = count(y0, y1);
  // Compared as doubles before any conversion to an integer; the negation also refuses a product
  // that is NaN.
  if (!(columns * rows <= static_cast<double>(kMostPlanCells))) {
    // Capping at 1e18 keeps the conversion for the message within range when a count is huge or
    // infinite.
    refuse("a plan of " + std::to_string(static_cast<unsigned long long>(std::min(columns, 1e18))) +
           " x " + std::to_string(static_cast<unsigned long long>(std::min(rows, 1e18))) +
           " points is more than " + std::to_string(kMostPlanCells) +
           ": use a larger step or a smaller extent");
  }
  PlanGrid grid;
  grid.x0 = x0;
  grid.x1 = x1;
  grid.y0 = y0;
  grid.y1 = y1;
  grid.step = step;
  grid.columns = static_cast<std::size_t>(columns);
  grid.rows = static_cast<std::size_t>(rows);
  return grid;
}

PlanSite::PlanSite(std::span<const SiteAntenna> antennas,
                   std::span<const AntennaPlacement> placements, std::span<const double> heights,
                   const SiteLimits& limits)
    : antennas_(antennas), placements_(placements), heights_(heights.begin(), heights.end()) {
  if (antennas.empty() || heights.empty() || placements.size() != antennas.size()) {
    throw std::invalid_argument("a plan needs antennas, one placement each, and heights");
  }
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const std::size_t t = Index(tier);
    // A tier is defined when limits are compared and each antenna has one. A single antenna
    // without a limit undefines the tier, since its part of the summed percent would be missing.
    defined_[t] = limits.Compares();
    for (const SiteAntenna& a : antennas) {
      const std::optional<double> limit =
          LimitsFor(limits.standard, a.frequencyMHz, limits.custom)[tier];
      defined_[t] = defined_[t] && limit.has_value();
      // NaN holds the place of a missing limit, so the list stays indexed by antenna.
      limits_[t].push_back(limit.value_or(kNaN));
    }
  }
  // The same bits, so that even -0 and 0 are not taken for one another.
  const auto same = [](double u, double v) {
    return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v);
  };
  for (std::size_t a = 0; a < placements.size(); ++a) {
    const AntennaPlacement& p = placements[a];
    std::size_t mast = a, field = a;
    // Runs down to 0 without stopping, so the earliest match wins and is itself matched to nothing
    // earlier. With antennas 0 and 2 on one mast and 1 elsewhere, sameMast_ is 0, 1, 0.
    for (std::size_t b = a; b-- > 0;) {
      const AntennaPlacement& q = placements[b];
      if (!same(q.x, p.x) || !same(q.y, p.y)) continue;
      mast = b;
      // Patterns are compared by pointer, so equal patterns held twice are computed twice. Without
      // a pattern the orientation has no effect and is not compared.
      if (q.pattern == p.pattern && (!p.pattern || same(q.orientation, p.orientation))) field = b;
    }
    sameMast_.push_back(mast);
    sameField_.push_back(field);
  }
}

// A single point takes the same path as a row, so a receptor and a plan point at the same place
// and heights go through the same arithmetic.
PointExposure PlanSite::At(double x, double y, std::span<const double> heights) const {
  PointExposure out;
  AtPoints(&x, y, 1, heights, &out);
  return out;
}

// Works in chunks: distances and pattern fields per antenna, densities summed over antennas and
// heights, then the leading antenna and the percents. `heights` must not be empty, as the sums are
// first filled at height 0 of the list. `out` needs room for `count` results.
void PlanSite::AtPoints(const double* xs, double y, std::size_t count,
                        std::span<const double> heights, PointExposure* out) const {
  const std::size_t n = antennas_.size();
  // Per antenna and point: the distance, the pattern's field squared, the mean over heights;
  // per point the sums, the largest antenna's figure and the percents. Kept per thread, so a
  // row allocates nothing. Every loop runs over the points of a chunk, in the same order of
  // additions per point as one point alone, so that the compiler may take several at once.
  thread_local std::vector<double> scratch;
  thread_local std::vector<std::size_t> leading;
  // Three blocks of one chunk per antenna and five single chunks: 704 doubles for two antennas.
  // The pointers below are taken after the resize, which may move the storage.
  scratch.resize(3 * n * kChunk + 5 * kChunk);
  leading.resize(kChunk);
  double* distance = scratch.data();
  double* fieldSquared = distance + n * kChunk;
  double* each = fieldSquared + n * kChunk;
  double* s = each + n * kChunk;
  double* t = s + kChunk;
  double* sum = t + kChunk;
  double* best = sum + kChunk;
  double* percent = best + kChunk;
  const double heightCount = static_cast<double>(heights.size());
  // A mean of one height is the value itself (x / 1 is x): no division then.
  const bool oneHeight = heights.size() == 1;
  for (std::size_t start = 0; start < count; start += kChunk) {
    // The last chunk may be shorter: 401 points make six of 64 and one of 17. The blocks stay
    // kChunk apart all the same.
    const std::size_t m = std::min(kChunk, count - start);
    const double* x = xs + start;
    // Where each mast is from the point does not depend on the height.
    for (std::size_t a = 0; a < n; ++a) {
      const AntennaPlacement& p = placements_[a];
      const double dy = y - p.y;
      double* d = distance + a * kChunk;
      double* f2 = fieldSquared + a * kChunk;
      // Antennas on one mast see a point at the same distance, and one pattern the same way.
      if (sameMast_[a] != a) {
        // The antenna shared with has a lower index, so its distances are already filled in for
        // this chunk.
        const double* shared = distance + sameMast_[a] * kChunk;
        std::copy(shared, shared + m, d);
        if (sameField_[a] != a) {
          const double* sharedField = fieldSquared + sameField_[a] * kChunk;
          std::copy(sharedField, sharedField + m, f2);
          continue;
        }
        // Same mast but another pattern or orientation: the distance is reused and the field
        // worked out anew.
        for (std::size_t c = 0; c < m; ++c) {
          const double f = AzimuthFieldAt(p, x[c] - p.x, dy, d[c]);
          f2[c] = f * f;
        }
        continue;
      }
      if (!p.pattern) {
        for (std::size_t c = 0; c < m; ++c) {
          d[c] = std::hypot(x[c] - p.x, dy);
          // Without a pattern the antenna radiates alike all round, so the density is left
          // unscaled.
          f2[c] = 1.0;
        }
        continue;
      }
      for (std::size_t c = 0; c < m; ++c) {
        const double dx = x[c] - p.x;
        d[c] = std::hypot(dx, dy);
        const double f = AzimuthFieldAt(p, dx, dy, d[c]);
        // Power density goes with the square of the field, so a field of 0.5 leaves a quarter.
        f2[c] = f * f;
      }
    }
    // The sums in the order of the site's curve: the antennas at each height, then the
    // heights.
    for (std::size_t k = 0; k < heights.size(); ++k) {
      for (std::size_t a = 0; a < n; ++a) {
        SweepInputs in = antennas_[a].inputs;
        in.evaluationHeight = heights[k];
        DensitiesAtDistances(in, antennas_[a].pattern, distance + a * kChunk, static_cast<int>(m),
                             s);
        const double* f2 = fieldSquared + a * kChunk;
        double* e = each + a * kChunk;
        for (std::size_t c = 0; c < m; ++c) s[c] *= f2[c];
        // The first antenna is copied rather than added, because the scratch space still holds the
        // previous chunk's values. The first height below is treated the same way.
        if (a == 0) {
          std::copy(s, s + m, t);
        } else {
          for (std::size_t c = 0; c < m; ++c) t[c] += s[c];
        }
        if (k == 0) {
          std::copy(s, s + m, e);
        } else {
          for (std::size_t c = 0; c < m; ++c) e[c] += s[c];
        }
      }
      if (k == 0) {
        std::copy(t, t + m, sum);
      } else {
        for (std::size_t c = 0; c < m; ++c) sum[c] += t[c];
      }
    }
    if (!oneHeight) {
      for (std::size_t c = 0; c < m; ++c) sum[c] /= heightCount;
      // Divides whole blocks, including places past m in a short chunk, which are not read
      // afterwards.
      for (std::size_t i = 0; i < n * kChunk; ++i) each[i] /= heightCount;
    }
    // The leading antenna: the first of the largest.
    std::copy(each, each + m, best);
    std::fill(leading.begin(), leading.begin() + static_cast<std::ptrdiff_t>(m), 0);
    for (std::size_t a = 1; a < n; ++a) {
      const double* e = each + a * kChunk;
      for (std::size_t c = 0; c < m; ++c) {
        if (e[c] > best[c]) {
          best[c] = e[c];
          leading[c] = a;
        }
      }
    }
    for (std::size_t c = 0; c < m; ++c) {
      PointExposure& o = out[start + c];
      o.density = sum[c];
      o.leading = leading[c];
    }
    for (std::size_t tier = 0; tier < 2; ++tier) {
      if (!defined_[tier]) {
        for (std::size_t c = 0; c < m; ++c) out[start + c].percent[tier] = kNaN;
        continue;
      }
      std::fill(percent, percent + m, 0.0);
      for (std::size_t a = 0; a < n; ++a) {
        const double* e = each + a * kChunk;
        const double limit = limits_[tier][a];
        // Each antenna's mean density counts against its own limit and the parts add up: 50 of 200
        // and 30 of 100 make 25 + 30 = 55 %.
        for (std::size_t c = 0; c < m; ++c) percent[c] += 100.0 * e[c] / limit;
      }
      for (std::size_t c = 0; c < m; ++c) out[start + c].percent[tier] = percent[c];
    }
  }
}

bool SitePlan::Exceeded(LimitTier tier) const {
  const std::size_t t = PlanSite::Index(tier);
  // Exactly 100 % still counts as within. An undefined tier has no worst cell, so its empty grid
  // is not indexed.
  return worstCell[t] && percent[t][*worstCell[t]] > 100.0;
}

CsvTable PlanTable(const SitePlan& plan, DensityUnit unit) {
  const PlanGrid& g = plan.grid;
  // The row writer keeps references to the plan and its grid, so the plan must outlive the table.
  // The room per row is three numbers, two commas and the line feed.
  return {CsvHeader({"x_m", "y_m", CsvColumnName(unit)}), g.rows * g.columns, 3 * kGeneralRoom + 3,
          [&plan, &g, unit](std::size_t i, char* p) {
            p = WriteGeneral(p, g.X(i % g.columns));
            *p++ = ',';
            p = WriteGeneral(p, g.Y(i / g.columns));
            *p++ = ',';
            const double percent = plan.percent[0].empty() ? 0 : plan.percent[0][i];
            p = WriteGeneral(p, PlanFigure(plan.density[i], percent, unit));
            *p = '\n';
            return p + 1;
          }};
}

// Tasks draw row numbers from a shared counter, so a slow row holds up one task and not the
// others. After a failure no later rows are begun, and the exception is passed on once the pool is
// done.
void ForEachPlanRow(WorkerPool& pool, std::size_t rows,
                    const std::function<void(std::size_t)>& row) {
  if (rows == 0) return;
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailed{rows};
  std::mutex failureMutex;
  std::exception_ptr failure;
  const auto task = [&](unsigned) {
    for (;;) {
      const std::size_t r = next.fetch_add(1);
      // Rows are handed out in order, so every row below a failed one has been started.
      if (r >= rows || r > firstFailed.load()) return;
      try {
        row(r);
      } catch (...) {
        std::lock_guard lock(failureMutex);
        // The lowest failed row wins whatever the timing: if row 7 fails first and row 5
        // afterwards, row 5's exception is kept, as one thread going in order would report.
        if (r < firstFailed.load()) {
          firstFailed.store(r);
          failure = std::current_exception();
        }
      }
    }
  };
  const unsigned tasks =
      static_cast<unsigned>(std::min<std::size_t>(rows, std::max(1u, pool.threads())));
  // The tasks use this function's locals, and `failure` is read next without the lock, so Run must
  // return only after all tasks have ended.
  pool.Run(tasks, task);
  if (failure) std::rethrow_exception(failure);
}

SitePlan ComputeSitePlan(const PlanSite& site, const PlanGrid& grid, WorkerPool& pool) {
  SitePlan plan;
  plan.grid = grid;
  const std::size_t cells = grid.cells();
  // The grids' first touch (the system's zeroed pages, then the zeros written) takes a few
  // milliseconds each: the three side by side.
  std::vector<double>* grids[] = {&plan.density, &plan.percent[0], &plan.percent[1]};
  const bool wanted[] = {true, site.Defined(LimitTier::GeneralPublic),
                         site.Defined(LimitTier::Occupational)};
  const unsigned tasks = std::min(3u, std::max(1u, pool.threads()));
  pool.Run(tasks, [&](unsigned task) {
    // The three grids are dealt out in turn: with two tasks the first takes 0 and 2, the second 1.
    // An unwanted grid stays empty, which marks its tier as undefined.
    for (unsigned g = task; g < 3; g += tasks) {
      if (wanted[g]) grids[g]->resize(cells);
    }
  });
  std::vector<double> xs(grid.columns);
  for (std::size_t c = 0; c < grid.columns; ++c) xs[c] = grid.X(c);
  // Each row's largest density and worst percents, found on the row's thread and taken
  // together in the order of the rows: the first of the largest over the whole grid, as one
  // pass over it finds.
  struct RowBest {
    std::optional<std::size_t> maxCell;
    double maxDensity = 0;
    std::optional<std::size_t> worstCell[2];
  };
  std::vector<RowBest> best(grid.rows);
  // Each row writes its own stretch of the grids and its own entry in `best`, so the rows need no
  // lock between them.
  ForEachPlanRow(pool, grid.rows, [&](std::size_t r) {
    thread_local std::vector<PointExposure> row;
    row.resize(grid.columns);
    site.AtPoints(xs.data(), grid.Y(r), grid.columns, site.heights(), row.data());
    const std::size_t first = r * grid.columns;
    RowBest& b = best[r];
    for (std::size_t c = 0; c < grid.columns; ++c) {
      const double d = row[c].density;
      plan.density[first + c] = d;
      // Starting from 0 with a strict comparison leaves maxCell unset when nothing in the row is
      // above 0.
      if (d > b.maxDensity) {
        b.maxDensity = d;
        b.maxCell = first + c;
      }
    }
    for (std::size_t t = 0; t < 2; ++t) {
      std::vector<double>& p = plan.percent[t];
      if (p.empty()) continue;
      for (std::size_t c = 0; c < grid.columns; ++c) {
        p[first + c] = row[c].percent[t];
        // Unlike the density, the first cell is taken unconditionally, so a defined tier has a
        // worst cell even at 0 %.
        if (!b.worstCell[t] || p[first + c] > p[*b.worstCell[t]]) b.worstCell[t] = first + c;
      }
    }
  });
  for (const RowBest& b : best) {
    // Strict comparisons in row order keep the lowest cell on a tie, so the result does not depend
    // on which thread finished first.
    if (b.maxCell && b.maxDensity > plan.maxDensity) {
      plan.maxDensity = b.maxDensity;
      plan.maxCell = b.maxCell;
    }
    for (std::size_t t = 0; t < 2; ++t) {
      const std::vector<double>& p = plan.percent[t];
      if (b.worstCell[t] && (!plan.worstCell[t] || p[*b.worstCell[t]] > p[*plan.worstCell[t]])) {
        plan.worstCell[t] = b.worstCell[t];
      }
    }
  }
  return plan;
}

bool ReceptorExposure::Exceeds() const {
  // An undefined tier is NaN and compares false, leaving the other tier to decide.
  return exposure.percent[0] > 100.0 || exposure.percent[1] > 100.0;
}

std::vector<ReceptorExposure> EvaluateReceptors(const PlanSite& site,
                                                std::span<const SiteReceptor> receptors) {
  std::vector<ReceptorExposure> out;
  out.reserve(receptors.size());
  for (const SiteReceptor& r : receptors) {
    ReceptorExposure e;
    // Keeps a pointer to the caller's receptor, so that list must outlive the results and not
    // move.
    e.receptor = &r;
    // A receptor's own height replaces the site's heights; without one the density is averaged
    // over them, as for the plan.
    if (r.height) {
      e.heights = {*r.height};
    } else {
      e.heights.assign(site.heights().begin(), site.heights().end());
    }
    e.exposure = site.At(r.x, r.y, e.heights);
    out.push_back(std::move(e));
  }
  return out;
}

double PlanFigure(double density, double percentOfGeneralPublic, DensityUnit unit) {
  // The percent has to come from the caller: with each antenna judged at its own frequency it
  // cannot be derived from the total density.
  if (unit == DensityUnit::PercentOfGeneralPublic) return percentOfGeneralPublic;
  // If the conversion yields no value, the density is returned unconverted.
  return ConvertDensity(density, unit, std::nullopt).value_or(density);
}

bool SitePlanResult::Exceeded() const {
  // A run may have receptors, a plan or both, and one receptor or one plan tier above its limit is
  // enough.
  for (const ReceptorExposure& r : receptors) {
    if (r.Exceeds()) return true;
  }
  return plan &&
         (plan->Exceeded(LimitTier::GeneralPublic) || plan->Exceeded(LimitTier::Occupational));
}

const char* PlanVerdict(double percent) {
  // NaN is tested first, or it would fall through to "within".
  return std::isnan(percent) ? "not defined" : percent > 100.0 ? "exceeds" : "within";
}

std::string SitePlanText(const SitePlanResult& result, std::span<const SiteAntenna> antennas,
                         bool compares) {
  // Takes both tiers in Index order, NaN for an undefined one, so the plan's worst points and a
  // receptor's percents share one wording.
  const auto percents = [&](const double(&percent)[2]) {
    std::string out;
    for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
      const double p = percent[PlanSite::Index(tier)];
      out +=
          std::string(out.empty() ? "" : ", ") +
          (tier == LimitTier::GeneralPublic ? "general public " : "occupational ") +
          (std::isnan(p) ? std::string("not defined") : FormatGeneral(p) + " % " + PlanVerdict(p));
    }
    return out;
  };
  std::string out;
  if (result.plan) {
    const SitePlan& p = *result.plan;
    const PlanGrid& g = p.grid;
    if (!p.maxCell) {
      out += "No point of the plan is above 0 \u00B5W/cm\u00B2.\n";
    } else {
      out += "The plan's maximum is " + FormatGeneral(p.maxDensity) + " \u00B5W/cm\u00B2 at x " +
             FormatGeneral(g.X(*p.maxCell % g.columns)) + " m, y " +
             FormatGeneral(g.Y(*p.maxCell / g.columns)) + " m";
      if (compares) {
        double worst[2];
        for (std::size_t t = 0; t < 2; ++t) {
          // Turns the plan's missing worst cell into the NaN mark that the helper above expects.
          worst[t] = p.worstCell[t] ? p.percent[t][*p.worstCell[t]] : NAN;
        }
        out += "; its worst points: " + percents(worst);
      }
      out += ".\n";
    }
  }
  for (const ReceptorExposure& r : result.receptors) {
    const PointExposure& e = r.exposure;
    out += "Receptor \"" + r.receptor->name + "\" at x " + FormatGeneral(r.receptor->x) + " m, y " +
           FormatGeneral(r.receptor->y) + " m: " + FormatGeneral(e.density) + " \u00B5W/cm\u00B2";
    if (compares) out += ", " + percents(e.percent);
    // `leading` is a position in PlanSite's antennas, so the span passed here must list the same
    // antennas in the same order.
    out += "; most from \"" + antennas[e.leading].name + "\".\n";
  }
  return out;
}

}  // namespace tolvane
