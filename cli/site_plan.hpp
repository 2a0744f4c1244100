#pragma once
// The batch tool's plan of a site and its receptors: computed with the site's curve, the plan
// written as CSV to --plan, the figures added to --json and to the lines on standard error.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/sweep_arguments.hpp"
#include "common/worker_pool.hpp"
#include "files/safe_write.hpp"
#include "files/site_loader.hpp"
#include "study/site_plan.hpp"

namespace tolvane {

class SitePlanRun {
 public:
  // Whether the run has a plan or receptors to compute.
  static bool Wanted(const Options& options, const LoadedSite& site);

  // On the run's pool.
  SitePlanRun(const Options& options, const LoadedSite& site, std::span<const double> heights,
              WorkerPool& pool);
  ~SitePlanRun();
  SitePlanRun(const SitePlanRun&) = delete;
  SitePlanRun& operator=(const SitePlanRun&) = delete;

  // The plan (with --plan) and the receptors; false after the message. Nothing is written.
  bool Compute();
  // The plan's CSV replaces the --plan file; false after the message.
  bool WritePlan(const ReplaceOptions& inputs) const;
  // The plan and the receptors, once computed.
  const SitePlanResult& result() const { return result_; }
  // The plan's maximum and each receptor's figures, a line each.
  std::string Text() const;
  // The plan, once computed with --plan.
  const SitePlan* plan() const { return result_.plan ? &*result_.plan : nullptr; }
  // A receptor or a point of the plan is above a limit.
  bool Exceeded() const { return result_.Exceeded(); }

 private:
  const Options& options_;
  const LoadedSite& site_;
  std::vector<double> heights_;
  WorkerPool& pool_;
  std::optional<PlanSite> planSite_;
  SitePlanResult result_;
};

}  // namespace tolvane
