/*
 * Derives the exclusion zones from a computed plan, turns them into the bytes of one or more
 * files, and writes these and a JSON summary. Acceptable can refuse a run before there is a plan;
 * Compute then fills zones_ and files_, and Write and AddJson read them. The bytes are all made in
 * memory first, so a failed conversion leaves no file half done. Compute, Write and AddJson
 * dereference options.zones, so they are for runs with --zones only.
 */
#include "cli/site_zones.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

#include "cli/sweep_output.hpp"

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

const char* TierKey(LimitTier tier) {
  return tier == LimitTier::GeneralPublic ? "general_public" : "occupational";
}

ZoneFormat FormatOf(const std::string& path) {
  // Standard output has no suffix to go by and gets GeoJSON, as does a path whose suffix is not
  // recognised.
  return path == "-" ? ZoneFormat::GeoJson : ZoneFormatFor(path).value_or(ZoneFormat::GeoJson);
}

// The layer's name: the file's own name without its folder and suffix.
std::string LayerName(const std::string& path) {
  if (path == "-") return "zones";
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // Only the last suffix goes: "out/site.v2.json" gives "site.v2". A dot in first place is part of
  // the name, so ".zones" stays whole.
  if (const std::size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) {
    name.resize(dot);
  }
  return name;
}

// Prints the reason itself when the module cannot be had, so callers just return false on null.
const ZonesModule* Module() {
  std::string error;
  const ZonesModule* module = ZonesModule::Installed(error);
  if (!module) Warn("--zones: " + error);
  return module;
}

}  // namespace

std::vector<std::optional<std::string>> ZoneCompanions(const Options& options) {
  std::vector<std::optional<std::string>> out;
  // Standard output has no files beside it, so there is nothing to list.
  if (!options.zones || *options.zones == "-") return out;
  for (std::string& path : ZoneCompanionPaths(*options.zones)) out.emplace_back(std::move(path));
  return out;
}

bool SiteZonesRun::Acceptable(const Options& options, const LoadedSite& site) {
  if (!options.zones) return true;
  const std::string problem =
      ZoneFormatProblem(FormatOf(*options.zones), site.description.origin.has_value());
  if (!problem.empty()) {
    Fail(*options.study.site, "--zones: " + problem);
    return false;
  }
  // Asked here as well as in Compute, so that a missing module is reported without a plan having
  // been computed.
  return Module() != nullptr;
}

SiteZonesRun::SiteZonesRun(const Options& options, const LoadedSite& site)
    : options_(options), site_(site) {}

bool SiteZonesRun::Compute(const SitePlan& plan) {
  const ZonesModule* module = Module();
  if (!module) return false;
  const ComplianceOptions& c = options_.compliance;
  std::string error;
  // The limits are put together as in SitePlanRun::Compute, so zones and plan are judged by the
  // same values.
  std::optional<std::vector<TierZone>> zones =
      ComputeZones(*module, plan, site_.antennas, site_.placements,
                   SiteLimits{c.Standard(), c.values.value_or(LimitPair{})}, error);
  if (!zones) {
    Warn("--zones: " + error);
    return false;
  }
  // Stored before the files are made: if ZoneFiles then fails, zones_ is filled but files_ is not,
  // and the caller must go by the false returned.
  zones_ = std::move(*zones);
  const std::string& path = *options_.zones;
  std::optional<std::vector<ZoneFileBytes>> files =
      ZoneFiles(*module, zones_, FormatOf(path), site_.description.origin, LayerName(path), error);
  if (!files) {
    Warn("--zones: " + error);
    return false;
  }
  files_ = std::move(*files);
  return true;
}

bool SiteZonesRun::Write(const ReplaceOptions& inputs) const {
  const std::string& path = *options_.zones;
  for (const ZoneFileBytes& f : files_) {
    const std::string_view bytes = f.bytes;
    // An empty suffix marks the main file, which takes the path as given; the others get a path
    // derived from it.
    const std::string target = f.suffix.empty() ? path : CompanionPath(path, f.suffix);
    // The first failure ends the loop, and files already written are not taken back here.
    if (!WriteOutput("--zones", target, std::span(&bytes, 1), inputs)) return false;
  }
  return true;
}

void SiteZonesRun::AddJson(Json& doc) const {
  if (!doc.contains("plan")) return;
  Json& plan = doc["plan"];
  plan["zones"] = {{"file", *options_.zones},
                   {"format", std::string(ZoneFormatName(FormatOf(*options_.zones)))}};
  for (const TierZone& z : zones_) {
    Json reach = Json::array();
    for (const MastReach& m : z.reach) {
      Json names = Json::array();
      // One mast can carry several antennas; their indices are those of the site's antenna list.
      for (const std::size_t a : m.antennas) names.push_back(site_.antennas[a].name);
      reach.push_back({{"antennas", names},
                       {"mast_x_m", m.mast.x},
                       {"mast_y_m", m.mast.y},
                       {"x_m", m.farthest.x},
                       {"y_m", m.farthest.y},
                       {"distance_m", m.distance}});
    }
    // Fetched anew for each zone: the ordered type keeps its members in a vector, so adding a key
    // to plan can move them and leave an older reference dangling.
    Json& tier = plan[TierKey(z.tier)];
    // The tier may have no entry in the plan yet, or a null one; an entry with figures is kept and
    // only gains "zone".
    if (tier.is_null()) tier = Json::object();
    tier["zone"] = {
        {"limit_uW_per_cm2", z.limit ? Json(*z.limit) : Json(nullptr)},
        {"polygons", z.polygons.size()},
        {"area_m2", z.area},
        {"worst_percent_of_limit", z.polygons.empty() ? Json(nullptr) : Json(z.worstPercent)},
        {"farthest", reach}};
  }
}

}  // namespace tolvane
