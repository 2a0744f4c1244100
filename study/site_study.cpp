/*
 * Sweeps a site's antennas once, at construction, and derives everything else from that stored
 * curve. Judge turns the curve into a verdict, with the summed percents per tier and the limit all
 * antennas share, if there is one. The graph and percent functions then read that verdict beside
 * the curve by index, so it must come from the same study. Whether a limit is shared decides
 * between a straight line and a level that varies with distance.
 */
#include "study/site_study.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "calc/density_units.hpp"

namespace tolvane {

// The sweep reads the members because the parameters are already moved from, so antennas_ and
// heights_ must stay declared before curve_.
SiteStudy::SiteStudy(std::vector<SiteAntenna> antennas, std::vector<double> heights,
                     unsigned threads)
    : antennas_(std::move(antennas)),
      heights_(std::move(heights)),
      curve_(SweepSite(antennas_, heights_, threads)) {}

SiteStudy::SiteStudy(std::vector<SiteAntenna> antennas, std::vector<double> heights,
                     WorkerPool& pool)
    : antennas_(std::move(antennas)),
      heights_(std::move(heights)),
      curve_(SweepSite(antennas_, heights_, pool)) {}

// When given, values needs an entry for each distance, as it is indexed without a check. The
// point's other fields keep their defaults.
void Replay(const SiteCurve& curve, SweepSink& sink, std::span<const double> values) {
  for (std::size_t i = 0; i < curve.x.size(); ++i) {
    PointResult p;
    p.x = curve.x[i];
    p.P = values.empty() ? curve.total[i] : values[i];
    sink.Point(static_cast<int>(i), p);
  }
}

SiteGraphLimits SiteStudy::GraphLimits(const SiteVerdict& verdict, DensityUnit unit) const {
  SiteGraphLimits g;
  if (!verdict.limits.Compares()) return g;
  const ComplianceSummary& s = verdict.summary;
  g.limits = {s.generalPublic.limit, s.occupational.limit};
  bool differ = false;
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    // A defined tier without a common limit is one where the antennas' limits differ. An undefined
    // tier does not count, as it has no level to draw.
    differ = differ || (verdict.Defined(tier) && !s[tier].limit);
  }
  if (!differ) return g;  // one limit per tier: straight lines, as for one model
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    if (verdict.Defined(tier)) {
      g.levels[tier == LimitTier::GeneralPublic ? 0 : 1] = LimitLevel(verdict, tier);
    }
  }
  if (unit != DensityUnit::PercentOfGeneralPublic) return g;
  if (auto percent = PercentOfGeneralPublic(verdict)) g.percent = std::move(*percent);
  for (std::size_t a = 0; a < antennas_.size(); ++a) {
    // An antenna without a limit still gets an entry, an empty one, so that the index stays the
    // antenna's place in the site.
    g.antennaPercent.push_back(
        AntennaPercentOfGeneralPublic(verdict, a).value_or(std::vector<double>{}));
  }
  return g;
}

// Needs at least one antenna, since front() of an empty vector is undefined.
double SiteStudy::LowestAntenna() const {
  double lowest = antennas_.front().inputs.H;
  for (const SiteAntenna& a : antennas_) lowest = std::min(lowest, a.inputs.H);
  return lowest;
}

SiteVerdict SiteStudy::Judge(const SiteLimits& limits) const {
  SiteVerdict v;
  v.limits = limits;
  v.shares = ShareSite(curve_, antennas_, limits.standard, limits.custom);
  std::vector<CurvePoint> total(curve_.x.size());
  for (std::size_t i = 0; i < total.size(); ++i) total[i] = {curve_.x[i], curve_.total[i]};
  // The maximum, the last distance and the sampling as for one curve; the tiers are the sum's.
  v.summary = SummariseCompliance(total, {}, LowestAntenna());
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    const SiteTierVerdict& site = v.Tier(tier);
    TierVerdict& t =
        tier == LimitTier::GeneralPublic ? v.summary.generalPublic : v.summary.occupational;
    v.defined[tier == LimitTier::GeneralPublic ? 0 : 1] = site.defined;
    if (!site.defined) continue;
    t.percent = site.percent;
    t.exceeded = site.exceeded;
    t.ranges = site.ranges;
    // The antennas' limits differ with frequency, so the worst percent is the largest sum of
    // percents, which need not lie at the largest density.
    for (std::size_t i = 0; i < site.percents.size(); ++i) {
      // The strict comparison keeps the first distance among equal percents: 80, 120, 120 gives
      // the second point. Zeros never set worstAt.
      if (site.percents[i] > 0 && (!t.worstAt || site.percents[i] > *t.worstPercent)) {
        t.worstPercent = site.percents[i];
        t.worstAt = curve_.x[i];
      }
    }
    if (!t.worstPercent) t.worstPercent = 0.0;
    if (!curve_.x.empty()) t.clearBeyond = ClearBeyond(t.ranges, curve_.x.front());
    // Starts from the first antenna's limit and drops it at the first difference. It cannot come
    // back, as each antenna of a defined tier has a limit, which never equals an empty one: 300,
    // 300, 300 gives 300, but 300, 500, 300 gives nothing.
    std::optional<double> common = v.shares.antennas.front().limits[tier];
    for (const AntennaShare& s : v.shares.antennas) {
      if (s.limits[tier] != common) common.reset();
    }
    t.limit = common;
  }
  return v;
}

std::vector<double> SiteStudy::LimitLevel(const SiteVerdict& verdict, LimitTier tier) const {
  const SiteTierVerdict& site = verdict.Tier(tier);
  std::vector<double> level(curve_.total.size(), std::numeric_limits<double>::quiet_NaN());
  if (!site.defined) return level;
  for (std::size_t i = 0; i < level.size(); ++i) {
    // Scales the density to where the percents would reach 100 with the antennas' mix unchanged.
    // Densities of 30 against 200 (15 %) and 100 against 1000 (10 %) sum to 130 at 25 %, so the
    // level is 100 * 130 / 25 = 520. A zero sum leaves NaN and avoids the division.
    if (site.percents[i] > 0) level[i] = 100.0 * curve_.total[i] / site.percents[i];
  }
  return level;
}

std::optional<std::vector<double>> SiteStudy::PercentOfGeneralPublic(
    const SiteVerdict& verdict) const {
  const SiteTierVerdict& site = verdict.shares.generalPublic;
  if (!site.defined) return std::nullopt;
  if (const std::optional<double>& common = verdict.summary.generalPublic.limit) {
    // One limit for all: the percent of the sum, as for a single antenna's curve.
    std::vector<double> percent(curve_.total.size());
    for (std::size_t i = 0; i < percent.size(); ++i) {
      percent[i] = ToPercentOf(curve_.total[i], *common);
    }
    return percent;
  }
  return site.percents;
}

std::optional<std::vector<double>> SiteStudy::AntennaPercentOfGeneralPublic(
    const SiteVerdict& verdict, std::size_t a) const {
  const std::optional<double>& limit = verdict.shares.antennas.at(a).limits.generalPublic;
  if (!limit) return std::nullopt;
  std::vector<double> percent(curve_.each.at(a).size());
  for (std::size_t i = 0; i < percent.size(); ++i) {
    percent[i] = ToPercentOf(curve_.each[a][i], *limit);
  }
  return percent;
}

std::vector<SiteReportAntenna> SiteReportAntennas(std::span<const SiteAntenna> antennas,
                                                  const SiteVerdict& verdict,
                                                  std::span<const std::string> typeNames,
                                                  std::span<const double> horizontalErps,
                                                  std::span<const double> verticalErps) {
  std::vector<SiteReportAntenna> rows;
  rows.reserve(antennas.size());
  // The names and ERPs are matched by index and may be fewer than the antennas: past their end the
  // type name stays empty and the ERP is worked back from the EIRP.
  for (std::size_t a = 0; a < antennas.size(); ++a) {
    const SiteAntenna& antenna = antennas[a];
    SiteReportAntenna r;
    r.name = antenna.name;
    if (a < typeNames.size()) r.typeName = typeNames[a];
    r.frequencyMHz = antenna.frequencyMHz;
    // The sweep keeps the EIRP; the report gives the ERP the user entered.
    r.horizontalErp =
        a < horizontalErps.size() ? horizontalErps[a] : antenna.inputs.Eh / kErpToEirp;
    r.verticalErp = a < verticalErps.size() ? verticalErps[a] : antenna.inputs.Ev / kErpToEirp;
    r.height = antenna.inputs.H;
    r.elements = antenna.inputs.M;
    r.spacing = antenna.inputs.S;
    if (a < verdict.shares.antennas.size()) {
      const AntennaShare& share = verdict.shares.antennas[a];
      r.density = share.density;
      r.sharePercent = share.sharePercent;
      r.limits = share.limits;
      r.percentOfGeneralPublic = share.percentOfGeneralPublic;
      r.percentOfOccupational = share.percentOfOccupational;
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace tolvane
