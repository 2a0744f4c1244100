/*
 * Runs a site's sweep, judges it and, when map heights are given, adds the field map. The height
 * checks stand apart: they hand back a reason as text, and the constructor does not call them, so
 * a caller must run SiteHeightProblem first. Curve and map use the same pool.
 */
#include "study/site_run.hpp"

#include <algorithm>
#include <utility>

#include "calc/far_field.hpp"
#include "calc/heights.hpp"
#include "common/number_format.hpp"

namespace tolvane {

// Members are initialised in their order of declaration. The antennas are moved into study first,
// so every later step must read them back from study.
SiteRun::SiteRun(std::vector<SiteAntenna> antennas, std::vector<double> heights,
                 const SiteLimits& limits, const std::optional<std::vector<double>>& mapHeights,
                 WorkerPool& pool)
    : study(std::move(antennas), std::move(heights), pool),
      // The map's contours take each antenna against its own limits, at its own frequency.
      antennaLimits(limits.Compares()
                        ? AntennaLimits(study.antennas(), limits.standard, limits.custom)
                        : std::vector<LimitPair>{}),
      verdict(study.Judge(limits)) {
  if (mapHeights) map = ComputeFieldMap(study.antennas(), *mapHeights, pool, antennaLimits);
}

std::string HeightProblem(double antennaHeight, std::span<const double> heights,
                          std::span<const double> mapHeights) {
  // The curve's set is tried first, so its reason wins when both fail. An empty set is skipped, as
  // max_element would give end(), which must not be dereferenced.
  for (const std::span<const double> set : {heights, mapHeights}) {
    if (!set.empty() && !HeightAcceptableForAll(antennaHeight, set)) {
      return HeightErrorTextFor(*std::max_element(set.begin(), set.end()));
    }
  }
  return {};
}

std::string SiteHeightProblem(std::span<const SiteAntenna> antennas,
                              std::span<const double> heights, std::span<const double> mapHeights) {
  for (const SiteAntenna& a : antennas) {
    if (std::string problem = HeightProblem(a.inputs.H, heights, mapHeights); !problem.empty()) {
      return "antenna \"" + a.name + "\" is " + FormatGeneral(a.inputs.H) +
             " m above ground: " + problem;
    }
  }
  return {};
}

std::optional<double> SiteNearFieldReach(std::span<const SiteAntenna> antennas,
                                         std::span<const double> heights) {
  std::vector<FarFieldSource> sources;
  for (const SiteAntenna& a : antennas) {
    sources.push_back({FarFieldDistanceM(a.inputs.M, a.inputs.S, a.frequencyMHz), a.inputs.H});
  }
  return NearFieldReach(sources, heights);
}

}  // namespace tolvane
