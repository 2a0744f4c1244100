// The site's plan in tolvane-render's request, and what the tool puts there.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "cli/render/request_codec.hpp"
#include "cli/render_request.hpp"

namespace tolvane {
namespace render_codec {
namespace {

// Any more heights than a range may hold are not the tool's.
constexpr std::size_t kMostPlanHeights = 10000;

}  // namespace

// Writes the plan as a flat run of eight-byte words and name bytes, with no tags or field names.
// ReadPlan takes them back purely by position, so a field added, dropped or moved here needs the
// same change there. Without a plan, the leading flag is all that is written.
void WritePlan(Writer& w, const std::optional<RenderPlan>& plan) {
  w.Bool(plan.has_value());
  if (!plan) return;
  w.U64(plan->antennas.size());
  for (const SiteAntenna& a : plan->antennas) {
    w.Text(a.name);
    const SweepInputs& in = a.inputs;
    // ReadPlan fills the same eight fields through a list of pointers in this order; two swapped
    // in one list alone would still decode, into the wrong fields.
    for (double v : {a.frequencyMHz, in.H, in.Eh, in.Ev, in.D, in.S, in.M, in.evaluationHeight}) {
      w.F64(v);
    }
    // Sent as 64 bits, so that the reader can check the range before narrowing it to 16.
    w.I64(in.N);
    w.Doubles(a.pattern.Horizontal);
    w.Doubles(a.pattern.Vertical);
  }
  w.U64(plan->placements.size());
  for (const AntennaPlacement& p : plan->placements) {
    w.F64(p.x);
    w.F64(p.y);
    w.F64(p.orientation);
    // A mast without a pattern is written as 0 points, which ReadAzimuthPattern turns back into a
    // null pattern.
    const std::size_t points = p.pattern ? p.pattern->points().size() : 0;
    w.U64(points);
    for (std::size_t i = 0; i < points; ++i) {
      w.F64(p.pattern->points()[i].bearing);
      w.F64(p.pattern->points()[i].field);
    }
  }
  w.U64(plan->receptors.size());
  for (const SiteReceptor& r : plan->receptors) {
    w.Text(r.name);
    w.F64(r.x);
    w.F64(r.y);
    w.Optional(r.height);
  }
  w.F64(plan->distance);
  w.Doubles(plan->heights);
  w.U64(static_cast<std::uint64_t>(plan->limits.standard));
  w.Optional(plan->limits.custom.generalPublic);
  w.Optional(plan->limits.custom.occupational);
  w.Bool(plan->extent.has_value());
  // The five numbers are written even without an extent, as zeros, and the reader skips them in
  // that case.
  for (double v : plan->extent.value_or(std::array<double, 5>{})) w.F64(v);
  w.U64(plan->zones.size());
  const auto ring = [&w](const PlanRing& r) {
    w.U64(r.size());
    for (const PlanPoint& p : r) {
      w.F64(p.x);
      w.F64(p.y);
    }
  };
  for (const TierZone& z : plan->zones) {
    w.U64(static_cast<std::uint64_t>(z.tier));
    w.U64(z.polygons.size());
    for (const ZonePolygon& polygon : z.polygons) {
      ring(polygon.outer);
      w.U64(polygon.holes.size());
      for (const PlanRing& hole : polygon.holes) ring(hole);
    }
  }
}

namespace {

// An azimuth pattern as the site file's reader leaves it: at least two points, by bearing from
// 0 to 360 without one twice, each field from 0 to 1.
bool ReadAzimuthPattern(Reader& r, AntennaPlacement& p) {
  std::vector<AzimuthPoint> points(r.Count(2 * sizeof(double)));
  // Zero points mean no pattern, which is valid; a count too large for the input also comes back
  // as 0, but with the reader failed.
  if (points.empty()) return r.ok();
  // Below any valid bearing, so that a first point at 0 passes the strict comparison.
  double last = -1;
  for (AzimuthPoint& point : points) {
    point.bearing = r.F64();
    point.field = r.F64();
    // Stated as what must hold and then negated, so that a NaN, which fails every comparison, is
    // refused. Bearings 0, 90, 90 stop at the third point.
    if (!(point.bearing > last && point.bearing >= 0 && point.bearing <= 360 && point.field >= 0 &&
          point.field <= 1)) {
      return false;
    }
    last = point.bearing;
  }
  if (points.size() < 2) return false;
  p.pattern = std::make_shared<const AzimuthPattern>(std::move(points));
  return r.ok();
}

bool Finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

// The plan is filled in place while it is checked, so after false or a failed reader it may hold
// only part of one and must not be used.
bool ReadPlan(Reader& r, std::optional<RenderPlan>& plan, std::string& error) {
  if (!r.Bool()) return true;
  RenderPlan& p = plan.emplace();
  const auto bad = [&error](const char* what) {
    error = std::string("the request's plan ") + what;
    return false;
  };
  // Each antenna takes at least its name's length, nine numbers and its patterns' counts.
  p.antennas.resize(r.Count(12 * sizeof(double)));
  for (SiteAntenna& a : p.antennas) {
    a.name = r.Text();
    SweepInputs& in = a.inputs;
    for (double* v :
         {&a.frequencyMHz, &in.H, &in.Eh, &in.Ev, &in.D, &in.S, &in.M, &in.evaluationHeight}) {
      *v = r.F64();
    }
    const std::int64_t n = r.I64();
    // Tested before the range: a failed read yields 0, which would otherwise be reported as
    // missing sample points instead of a request cut short.
    if (!r.ok()) return true;
    // The limit is that of the 16-bit field: 40000 would narrow to -25536.
    if (n < 1 || n > INT16_MAX) return bad("has an antenna without its sample points");
    in.N = static_cast<std::int16_t>(n);
    for (PatternValues* table : {&a.pattern.Horizontal, &a.pattern.Vertical}) {
      const std::vector<double> v = r.Doubles();
      if (!r.ok()) return true;
      // The copy below does not grow the table, so a longer list would run past its end.
      if (v.size() != table->size()) return bad("has a pattern table of another size");
      std::copy(v.begin(), v.end(), table->begin());
    }
  }
  // Each placement takes at least three numbers and its pattern's count.
  p.placements.resize(r.Count(4 * sizeof(double)));
  for (AntennaPlacement& placement : p.placements) {
    placement.x = r.F64();
    placement.y = r.F64();
    placement.orientation = r.F64();
    if (!ReadAzimuthPattern(r, placement)) {
      // The helper returns false for both faults; only a reader still in order means that the
      // points themselves were wrong.
      return r.ok() ? bad("has an azimuth pattern out of order") : true;
    }
    if (!Finite({placement.x, placement.y, placement.orientation})) {
      return bad("has a mast at no place");
    }
  }
  // Each receptor takes at least its name's length and four numbers.
  p.receptors.resize(r.Count(5 * sizeof(double)));
  for (SiteReceptor& receptor : p.receptors) {
    receptor.name = r.Text();
    receptor.x = r.F64();
    receptor.y = r.F64();
    receptor.height = r.Optional();
  }
  p.distance = r.F64();
  p.heights = r.Doubles();
  p.limits.standard = r.Enum(LimitStandard::Custom);
  p.limits.custom.generalPublic = r.Optional();
  p.limits.custom.occupational = r.Optional();
  if (r.Bool()) {
    std::array<double, 5>& e = p.extent.emplace();
    for (double& v : e) v = r.F64();
  } else {
    // Steps over the placeholders, without which the zone count would be read from the first of
    // them.
    for (int i = 0; i < 5; ++i) r.F64();
  }
  // Each zone takes at least its tier and its count; each ring its count.
  p.zones.resize(r.Count(2 * sizeof(std::uint64_t)));
  const auto ring = [&r](PlanRing& ring) {
    ring.resize(r.Count(2 * sizeof(double)));
    for (PlanPoint& point : ring) {
      point.x = r.F64();
      point.y = r.F64();
    }
  };
  for (TierZone& z : p.zones) {
    z.tier = r.Enum(LimitTier::Occupational);
    // A polygon takes at least two counts, its outer ring's and its holes', hence 16 bytes each.
    z.polygons.resize(r.Count(2 * sizeof(std::uint64_t)));
    for (ZonePolygon& polygon : z.polygons) {
      ring(polygon.outer);
      polygon.holes.resize(r.Count(sizeof(std::uint64_t)));
      for (PlanRing& hole : polygon.holes) ring(hole);
    }
  }
  // The checks below judge content, so they wait until the reading is known to be complete.
  if (!r.ok()) return true;
  if (p.antennas.empty() || p.placements.size() != p.antennas.size()) {
    return bad("does not place every antenna");
  }
  // One to 10000 finite heights pass; 10001 are refused.
  if (p.heights.empty() || p.heights.size() > kMostPlanHeights ||
      !std::all_of(p.heights.begin(), p.heights.end(), [](double h) { return std::isfinite(h); })) {
    return bad("has no heights the tool takes");
  }
  return true;
}

}  // namespace render_codec

RenderPlan PlanRequest(const LoadedSite& site, std::vector<double> heights,
                       const SiteLimits& limits, const std::optional<std::array<double, 4>>& extent,
                       const std::optional<double>& step, const std::vector<TierZone>* zones) {
  RenderPlan plan;
  plan.antennas = site.antennas;
  plan.placements = site.placements;
  plan.receptors = site.description.receptors;
  plan.distance = site.description.distance;
  plan.heights = std::move(heights);
  plan.limits = limits;
  // The step goes in as the fifth number, where PlanCells divides by it; with either argument
  // missing, the plan has no extent.
  if (extent && step) plan.extent = {(*extent)[0], (*extent)[1], (*extent)[2], (*extent)[3], *step};
  for (const TierZone& z : zones ? *zones : std::vector<TierZone>{}) {
    // Only the tier and polygons are copied, the two things WritePlan sends of a zone.
    TierZone& outline = plan.zones.emplace_back();
    outline.tier = z.tier;
    outline.polygons = z.polygons;
  }
  return plan;
}

// Estimates the plan's cells from the request alone, capped at kMostPlanCells; a request without a
// plan counts 0.
std::size_t PlanCells(const RenderRequest& q) {
  if (!q.plan) return 0;
  // Without an extent, the frame round the masts: at most this many a side.
  if (!q.plan->extent) return (kPlanViewCells + 1) * (kPlanViewCells + 1);
  const std::array<double, 5>& e = *q.plan->extent;
  // Each side gets two cells more than its span holds: 0 to 100 by 0 to 50 at step 10 gives 12 * 7
  // = 84.
  const double cells = ((e[1] - e[0]) / e[4] + 2) * ((e[3] - e[2]) / e[4] + 2);
  // A negative, infinite or NaN result, such as a step of 0 can give, fails the test and becomes
  // the cap; casting it to an integer would be undefined.
  return cells >= 0 && cells < static_cast<double>(kMostPlanCells) ? static_cast<std::size_t>(cells)
                                                                   : kMostPlanCells;
}

}  // namespace tolvane
