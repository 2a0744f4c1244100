#include "cli/site_plan.hpp"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

#include "calc/density_units.hpp"
#include "cli/sweep_output.hpp"
#include "common/failure.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

constexpr LimitTier kTiers[] = {LimitTier::GeneralPublic, LimitTier::Occupational};

const char* TierKey(LimitTier tier) {
  return tier == LimitTier::GeneralPublic ? "general_public" : "occupational";
}

Json Number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

}  // namespace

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
    const std::array<double, 4>& e = *options_.study.planExtent;
    std::string error;
    grid = MakePlanGrid(e[0], e[1], e[2], e[3], *options_.study.planStep, error);
    if (!grid) {
      Warn("--plan: " + error);
      return false;
    }
  }
  try {
    if (grid) result_.plan = ComputeSitePlan(*planSite_, *grid, pool_);
    result_.receptors = EvaluateReceptors(*planSite_, site_.description.receptors);
  } catch (const Failure& failure) {
    Fail(*options_.study.site, SweepFailureText(failure));
    return false;
  }
  return true;
}

bool SitePlanRun::WritePlan(const ReplaceOptions& inputs) const {
  if (!result_.plan) return true;
  return WriteCsvOutput("--plan", *options_.study.plan,
                        PlanTable(*result_.plan, options_.compliance.units), pool_, inputs);
}

void SitePlanRun::AddJson(Json& doc) const {
  const ComplianceOptions& c = options_.compliance;
  const bool compares = c.Compares();
  const DensityUnit unit = c.units;
  const auto inUnits = [&](const PointExposure& e) { return PlanFigure(e, unit); };
  if (result_.plan) {
    const SitePlan& p = *result_.plan;
    const PlanGrid& g = p.grid;
    const auto where = [&](std::optional<std::size_t> cell) {
      return std::pair{cell ? Json(g.X(*cell % g.columns)) : Json(nullptr),
                       cell ? Json(g.Y(*cell / g.columns)) : Json(nullptr)};
    };
    const auto [mx, my] = where(p.maxCell);
    Json j = {
        {"file", *options_.study.plan},
        {"extent_m", {{"x0", g.x0}, {"x1", g.x1}, {"y0", g.y0}, {"y1", g.y1}}},
        {"step_m", g.step},
        {"columns", g.columns},
        {"rows", g.rows},
        {"origin", site_.description.origin
                       ? Json{{"latitude", site_.description.origin->latitude},
                              {"longitude", site_.description.origin->longitude}}
                       : Json(nullptr)},
        {"maximum", {{"power_density_uW_per_cm2", p.maxDensity}, {"x_m", mx}, {"y_m", my}}},
    };
    if (compares) {
      for (LimitTier tier : kTiers) {
        const std::size_t t = PlanSite::Index(tier);
        if (!p.worstCell[t]) {
          j[TierKey(tier)] = {{"percent_of_limit", nullptr},
                              {"x_m", nullptr},
                              {"y_m", nullptr},
                              {"verdict", "not defined"}};
          continue;
        }
        const double worst = p.percent[t][*p.worstCell[t]];
        const auto [wx, wy] = where(p.worstCell[t]);
        j[TierKey(tier)] = {
            {"percent_of_limit", worst}, {"x_m", wx}, {"y_m", wy}, {"verdict", PlanVerdict(worst)}};
      }
    }
    doc["plan"] = std::move(j);
  }
  Json receptors = Json::array();
  for (const ReceptorExposure& r : result_.receptors) {
    const PointExposure& e = r.exposure;
    Json j = {
        {"name", r.receptor->name},
        {"x_m", r.receptor->x},
        {"y_m", r.receptor->y},
        {"height_m", r.heights.size() == 1 ? Json(r.heights[0]) : Json(nullptr)},
        {"power_density_uW_per_cm2", e.density},
        {"units", std::string(UnitKey(unit))},
        {"value_in_units", Number(inUnits(e))},
        {"leading_antenna", site_.antennas[e.leading].name},
    };
    if (compares) {
      bool anyDefined = false;
      for (LimitTier tier : kTiers) {
        const double percent = e.percent[PlanSite::Index(tier)];
        anyDefined = anyDefined || !std::isnan(percent);
        j[TierKey(tier)] = {{"percent_of_limit", Number(percent)},
                            {"verdict", PlanVerdict(percent)}};
      }
      j["verdict"] = r.Exceeds() ? "exceeds" : anyDefined ? "within" : "not defined";
    } else {
      j["verdict"] = nullptr;
    }
    receptors.push_back(std::move(j));
  }
  doc["receptors"] = std::move(receptors);
}

std::string SitePlanRun::Text() const {
  return SitePlanText(result_, site_.antennas, options_.compliance.Compares());
}

}  // namespace tolvane
