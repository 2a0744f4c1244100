#pragma once
// The batch tool's site studies: a site file's antennas with their models and patterns, the
// site's --json summary and the field map's CSV.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/field_map.hpp"
#include "calc/site.hpp"
#include "cli/compliance_options.hpp"
#include "files/site_file.hpp"

namespace tolvane {

struct LoadedSite {
  SiteDescription description;
  std::vector<SiteAntenna> antennas;   // on the site's axis
  std::vector<std::string> typeNames;  // UTF-8, one per antenna
  std::vector<int> typePositions;      // 1-based
  std::vector<double> horizontalErps;  // W, as given
  std::vector<double> verticalErps;
};

// Reads the site file and each antenna's model file (relative to the site file's folder) or
// inline values, and the pattern of its type. Nothing, with the reason in `error`, on any
// fault; the reason names the site file's line.
std::optional<LoadedSite> LoadSite(const std::string& path, const std::string& patternPath,
                                   const std::vector<std::string>& antennaTypes,
                                   std::string& error);

struct SiteFacts {
  const std::string& file;
  const LoadedSite& site;
  std::span<const double> heights;
  bool average;
  const SiteCurve& curve;
  const SiteShares& shares;
  const ComplianceOptions& options;
};

// The site's summary as a JSON document, ended by a line feed.
std::string SiteJson(const SiteFacts& facts);

// A model's summary with the heights its curve was evaluated at and, for an average, the
// worst height: "evaluation" added after "resolution".
std::string WithEvaluationHeights(const std::string& summary, std::span<const double> heights,
                                  bool average, const SiteCurve& curve);

// "The worst height gives ..." for the largest density at any of the heights, a line.
std::string WorstHeightText(const SiteCurve& curve);

// Each antenna's share at the site's maximum and the responsible antennas, a line each.
std::string SiteSharesText(const LoadedSite& site, const SiteShares& shares, bool compares);

// "distance_m,height_m,power_density_uW_per_cm2", then one line per cell, row by row.
std::string FieldMapCsv(const FieldMap& map);

}  // namespace tolvane
