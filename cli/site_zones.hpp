#pragma once
// The batch tool's exclusion zones of a site's plan: --zones FILE in the format of its suffix
// (GeoJSON on standard output for -), and each tier's zone in --json.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cli/sweep_arguments.hpp"
#include "files/safe_write.hpp"
#include "files/site_loader.hpp"
#include "study/site_plan.hpp"
#include "study/zones.hpp"

namespace tolvane {

// The files that come with --zones beside the one it names (a Shapefile's companions).
std::vector<std::optional<std::string>> ZoneCompanions(const Options& options);

class SiteZonesRun {
 public:
  // False, after the message, when the site cannot have zones in the format asked for (an
  // Earth format without an [origin]), or the zones module is missing: checked before the
  // plan is computed.
  static bool Acceptable(const Options& options, const LoadedSite& site);

  SiteZonesRun(const Options& options, const LoadedSite& site);

  // Each tier's zone of the plan and the bytes of the file; false after the message.
  bool Compute(const SitePlan& plan);
  // The file (and its companions) replaced, or standard output; false after the message.
  bool Write(const ReplaceOptions& inputs) const;
  // "zones" in the plan's summary and, per tier, its "zone".
  void AddJson(nlohmann::ordered_json& doc) const;
  const std::vector<TierZone>* zones() const { return &zones_; }

 private:
  const Options& options_;
  const LoadedSite& site_;
  std::vector<TierZone> zones_;
  std::vector<ZoneFileBytes> files_;
};

}  // namespace tolvane
