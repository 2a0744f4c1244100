#pragma once
// A site study: the antennas of a site on one distance axis, the heights the curve is taken at,
// and everything a front shows of it: the summed curve and each antenna's, the maximum, and
// against exposure limits the verdict per tier with each antenna judged at its own frequency,
// where the sum of their percents is above 100, each antenna's share and responsibility. The
// window and tolvane-sweep both run this, so they give one verdict.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/compliance.hpp"
#include "calc/compliance_text.hpp"
#include "calc/site.hpp"
#include "calc/sweep.hpp"

namespace tolvane {

// Hands a computed curve to a sink as the sweep would: each distance with the summed density, or
// with the value of `values` in its place when they are given.
void Replay(const SiteCurve& curve, SweepSink& sink, std::span<const double> values = {});

// The limits a site is judged against. Custom values apply to every antenna alike.
struct SiteLimits {
  LimitStandard standard = LimitStandard::None;
  LimitPair custom;
  bool Compares() const { return standard != LimitStandard::None; }
};

// The judgement of a site's curve against limits.
struct SiteVerdict {
  SiteLimits limits;
  SiteShares shares;
  // As a curve's compliance summary, for the texts and the report: per tier the percent is the
  // sum of the antennas' percents at the maximum, the verdict and the stretches above the limit
  // are those of that sum, and the limit is the one every antenna has (else nothing; see
  // `defined`). The sampling is judged by the lowest antenna.
  ComplianceSummary summary;
  bool defined[2] = {};  // per tier (LimitTier's order): every antenna has a limit

  bool Defined(LimitTier tier) const { return defined[tier == LimitTier::GeneralPublic ? 0 : 1]; }
  const SiteTierVerdict& Tier(LimitTier tier) const {
    return tier == LimitTier::GeneralPublic ? shares.generalPublic : shares.occupational;
  }
};

// What a site's graph draws for its limits: the limits its antennas share, and per tier where
// their limits differ the level where their percents add up to 100; with the percent unit then
// also the sum's percents and each antenna's (empty where one has no limit).
struct SiteGraphLimits {
  LimitPair limits;
  std::vector<double> levels[2];  // per tier (LimitTier's order); empty for a shared limit
  std::vector<double> percent;
  std::vector<std::vector<double>> antennaPercent;  // in the site's order; empty without
};

class SiteStudy {
 public:
  // Sweeps every antenna at every height on `threads` workers (0: one per core). The antennas
  // share one axis. Throws the sweep's Failure.
  SiteStudy(std::vector<SiteAntenna> antennas, std::vector<double> heights, unsigned threads = 0);
  // On a pool the caller keeps (the tool's, so that its thread count holds for every step).
  SiteStudy(std::vector<SiteAntenna> antennas, std::vector<double> heights, WorkerPool& pool);

  const std::vector<SiteAntenna>& antennas() const { return antennas_; }
  const std::vector<double>& heights() const { return heights_; }
  const SiteCurve& curve() const { return curve_; }
  // The lowest radiation centre of the site.
  double LowestAntenna() const;

  SiteVerdict Judge(const SiteLimits& limits) const;

  // The summed density where the sum of the antennas' percents of their own limits of this
  // tier is 100, at each distance; NaN where no antenna gives anything. Where every antenna
  // has the same limit this is that limit: the line the summed curve crosses where the site
  // crosses its limit.
  std::vector<double> LimitLevel(const SiteVerdict& verdict, LimitTier tier) const;

  // The summed curve as a percent of the general public limit, each antenna's density taken
  // against its own limit at its own frequency; nothing when some antenna has no such limit.
  // Where every antenna has one limit it is that limit's percent of the sum.
  std::optional<std::vector<double>> PercentOfGeneralPublic(const SiteVerdict& verdict) const;
  SiteGraphLimits GraphLimits(const SiteVerdict& verdict, DensityUnit unit) const;

  // Antenna a's own curve as a percent of its own general public limit; nothing without one.
  std::optional<std::vector<double>> AntennaPercentOfGeneralPublic(const SiteVerdict& verdict,
                                                                   std::size_t a) const;

 private:
  std::vector<SiteAntenna> antennas_;
  std::vector<double> heights_;
  SiteCurve curve_;
};

// One antenna of a site's report: its inputs, and at the site's maximum its share and limits.
// The window's report and the picture helper's request are made from these.
struct SiteReportAntenna {
  std::string name;      // UTF-8
  std::string typeName;  // UTF-8; empty when not known
  double frequencyMHz = 0;
  double horizontalErp = 0;  // W, as given
  double verticalErp = 0;
  double height = 0;  // m, of the radiation centre
  double elements = 0;
  double spacing = 0;  // wavelengths
  double density = 0;  // uW/cm^2 at the site's maximum
  std::optional<double> sharePercent;
  LimitPair limits;
  std::optional<double> percentOfGeneralPublic;
  std::optional<double> percentOfOccupational;
};

// The report's antennas of a site, in its order. The ERPs as given where they are known (the
// site file's), else from the sweep's inputs; type names where known.
std::vector<SiteReportAntenna> SiteReportAntennas(std::span<const SiteAntenna> antennas,
                                                  const SiteVerdict& verdict,
                                                  std::span<const std::string> typeNames,
                                                  std::span<const double> horizontalErps = {},
                                                  std::span<const double> verticalErps = {});

}  // namespace tolvane
