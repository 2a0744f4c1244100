/*
 * Prepares what is drawn beside a study's curve. Axis positions come from the sweep's intervals, a
 * site's limit lines from its study and verdict, and the near-field stretch of a single model from
 * the same calculation that takes a list of sources.
 */
#include "study/graph_study.hpp"

#include "calc/far_field.hpp"
#include "study/site_study.hpp"

namespace tolvane {

std::vector<double> AxisPositions(std::size_t count, int n, double d) {
  std::vector<double> positions(count);
  // Dividing first makes the point i = n land exactly on d. With n = 4 and d = 10, point 1 stands
  // at 2.5. n must not be 0.
  for (std::size_t i = 0; i < count; ++i) positions[i] = (static_cast<double>(i) / n) * d;
  return positions;
}

SiteLimitLines LimitLines(const SiteStudy& study, const SiteVerdict& verdict, DensityUnit unit) {
  SiteLimitLines lines;
  const std::vector<double>& x = study.curve().x;
  for (LimitTier tier : {LimitTier::GeneralPublic, LimitTier::Occupational}) {
    // A tier that is not defined keeps its empty vector, which means no line.
    if (!verdict.Defined(tier)) continue;
    const std::vector<double> level = study.LimitLevel(verdict, tier);
    std::vector<CurvePoint>& out = lines.tiers[tier == LimitTier::GeneralPublic ? 0 : 1];
    out.reserve(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) out.push_back({x[i], level[i]});
  }
  if (unit != DensityUnit::PercentOfGeneralPublic) return lines;
  if (auto percent = study.PercentOfGeneralPublic(verdict)) {
    lines.percent = std::move(*percent);
    for (std::size_t a = 0; a < study.antennas().size(); ++a) {
      // An antenna without a percent adds an empty vector, so that index a still names the same
      // antenna.
      lines.partPercents.push_back(
          study.AntennaPercentOfGeneralPublic(verdict, a).value_or(std::vector<double>{}));
    }
  }
  return lines;
}

bool DesignedGraph(LimitStandard standard, DensityUnit unit, std::span<const double> heights) {
  // Exact comparison is intended: any height other than the default counts as a different graph.
  return standard == LimitStandard::None && unit == DensityUnit::MicrowattsPerCm2 &&
         heights.size() == 1 && heights.front() == kDefaultEvaluationHeight;
}

std::optional<double> ModelNearFieldReach(const SweepInputs& in, double frequencyMHz,
                                          std::span<const double> heights) {
  // The model is one source, at its own height, with the far-field distance for this frequency.
  const FarFieldSource source{FarFieldDistanceM(in.M, in.S, frequencyMHz), in.H};
  return NearFieldReach(std::span(&source, 1), heights);
}

}  // namespace tolvane
