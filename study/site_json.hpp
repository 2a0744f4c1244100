#pragma once
// The JSON of a site's run: its antennas, the maximum, with limits each antenna's share and the
// verdict per tier, the conditions, the plan and the receptors, and the curve with --curve.

#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <span>
#include <string>

#include "calc/site.hpp"
#include "files/site_loader.hpp"
#include "study/compliance_options.hpp"
#include "study/site_plan.hpp"
#include "study/site_study.hpp"

namespace tolvane {

struct SiteFacts {
  const std::string& file;
  const LoadedSite& site;
  std::span<const double> heights;
  bool average;
  const SiteCurve& curve;
  const SiteVerdict& verdict;
  const ComplianceOptions& options;
  const SitePlanResult* plan = nullptr;   // the plan and the receptors, when there are any
  const std::string* planFile = nullptr;  // where the plan was written, with a plan
  bool withCurve = false;                 // the antennas' summed curve, last
  // What the front adds after the plan and the receptors (the plan's exclusion zones).
  std::function<void(nlohmann::ordered_json&)> more;
};

// The site's summary as a JSON document, ended by a line feed.
std::string SiteJson(const SiteFacts& facts);

// A model's summary with the heights its curve was evaluated at and, for an average, the
// worst height: "evaluation" added after "resolution".
std::string WithEvaluationHeights(const std::string& summary, std::span<const double> heights,
                                  bool average, const SiteCurve& curve);

}  // namespace tolvane
