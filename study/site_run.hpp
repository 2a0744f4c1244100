#pragma once
// A site's run as tolvane-sweep asks it, and the checks before it: apart from the study
// itself, so that the picture helper, which reads the study's records, does not carry it.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/field_map.hpp"
#include "study/site_study.hpp"

namespace tolvane {

// A site's run as a front asks it: the curve at the heights, judged against the limits, and the
// field map at its heights when there are any.
struct SiteRun {
  // Throws the sweep's Failure. The antennas share one axis and are high enough (see
  // SiteHeightProblem).
  SiteRun(std::vector<SiteAntenna> antennas, std::vector<double> heights, const SiteLimits& limits,
          const std::optional<std::vector<double>>& mapHeights, WorkerPool& pool);

  SiteStudy study;
  std::vector<LimitPair> antennaLimits;  // with limits: each antenna's at its own frequency
  std::optional<FieldMap> map;
  SiteVerdict verdict;
};

// Empty when an antenna this high stands above each of the curve's heights and the map's, else
// the reason.
std::string HeightProblem(double antennaHeight, std::span<const double> heights,
                          std::span<const double> mapHeights = {});

// Empty when every antenna stands high enough above each of the curve's heights and the map's,
// else the reason, which names the antenna.
std::string SiteHeightProblem(std::span<const SiteAntenna> antennas,
                              std::span<const double> heights,
                              std::span<const double> mapHeights = {});

// How far from the site the near field of some antenna reaches at some of the heights.
std::optional<double> SiteNearFieldReach(std::span<const SiteAntenna> antennas,
                                         std::span<const double> heights);

}  // namespace tolvane
