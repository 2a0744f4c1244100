#pragma once
// The batch tool's site studies: the site's --json summary.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "calc/field_map.hpp"
#include "calc/site.hpp"
#include "cli/compliance_options.hpp"
#include "files/site_loader.hpp"
#include "study/site_study.hpp"

namespace tolvane {

class SitePlanRun;
class SiteZonesRun;

struct SiteFacts {
  const std::string& file;
  const LoadedSite& site;
  std::span<const double> heights;
  bool average;
  const SiteCurve& curve;
  const SiteVerdict& verdict;
  const ComplianceOptions& options;
  const SitePlanRun* plan = nullptr;    // the plan and the receptors, when there are any
  bool withCurve = false;               // --curve: the antennas' summed curve, last
  const SiteZonesRun* zones = nullptr;  // the plan's exclusion zones, with --zones
};

// The site's summary as a JSON document, ended by a line feed.
std::string SiteJson(const SiteFacts& facts);

// A model's summary with the heights its curve was evaluated at and, for an average, the
// worst height: "evaluation" added after "resolution".
std::string WithEvaluationHeights(const std::string& summary, std::span<const double> heights,
                                  bool average, const SiteCurve& curve);

// "The worst height gives ..." for the largest density at any of the heights, a line.
std::string WorstHeightText(const SiteCurve& curve);

}  // namespace tolvane
