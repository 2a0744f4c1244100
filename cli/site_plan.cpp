/*
 * Computes a site's plan and its receptors' figures and hands them to the CSV file and the summary
 * text. Compute has to succeed first: it fills result_, which WritePlan, Text and the accessors
 * only read. The options, the site and the pool are held by reference and must outlive the run,
 * while the heights are copied.
 */
#include "cli/site_plan.hpp"

#include <string_view>

#include "calc/density_units.hpp"
#include "cli/sweep_output.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"

namespace tolvane {

bool SitePlanRun::Wanted(const Options& options, const LoadedSite& site) {
  return options.study.plan || !site.description.receptors.empty();
}

SitePlanRun::SitePlanRun(const Options& options, const LoadedSite& site,
                         std::span<const double> heights, WorkerPool& pool)
    : options_(options), site_(site), heights_(heights.begin(), heights.end()), pool_(pool) {}

SitePlanRun::~SitePlanRun() = default;

bool SitePlanRun::Compute() {
  const ComplianceOptions& c = options_.compliance;
  planSite_.emplace(site_.antennas, site_.placements, heights_,
                    SiteLimits{c.Standard(), c.values.value_or(LimitPair{})});
  // The plan's column needs the percent at every point; a receptor's figure is null without.
  if (options_.study.plan && c.units == DensityUnit::PercentOfGeneralPublic &&
      !planSite_->Defined(LimitTier::GeneralPublic)) {
    Warn(
        "--units percent: the general public limit is not defined at the frequency of every "
        "antenna of the site");
    return false;
  }
  std::optional<PlanGrid> grid;
  if (options_.study.plan) {
    // Extent and step are present whenever --plan is, as StudyOptionsConflict demands. The order
    // is X0, X1, Y0, Y1.
    const std::array<double, 4>& e = *options_.study.planExtent;
    std::string error;
    grid = MakePlanGrid(e[0], e[1], e[2], e[3], *options_.study.planStep, error);
    if (!grid) {
      Warn("--plan: " + error);
      return false;
    }
  }
  try {
    // Without --plan the grid is empty and only the receptors are evaluated. If they fail after
    // the plan succeeded, result_.plan stays filled, so the caller must go by the false returned.
    if (grid) result_.plan = ComputeSitePlan(*planSite_, *grid, pool_);
    result_.receptors = EvaluateReceptors(*planSite_, site_.description.receptors);
  } catch (const Failure& failure) {
    Fail(*options_.study.site, SweepFailureText(failure));
    return false;
  }
  return true;
}

bool SitePlanRun::WritePlan(const ReplaceOptions& inputs) const {
  // No plan was asked for, which counts as success.
  if (!result_.plan) return true;
  return WriteCsvOutput("--plan", *options_.study.plan,
                        PlanTable(*result_.plan, options_.compliance.units), pool_, inputs);
}

std::string SitePlanRun::Text() const {
  return SitePlanText(result_, site_.antennas, options_.compliance.Compares());
}

}  // namespace tolvane
