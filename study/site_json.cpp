/*
 * Turns the results of a site's run into one JSON document. SiteJson starts from the common header
 * and adds the run's facts, the antennas, the limits, the answer and the conditions, then the plan
 * with the receptors, the caller's additions and the curve. The ordered JSON type keeps keys as
 * inserted, so the order of the assignments is the order of the output. WithEvaluationHeights
 * instead takes a finished summary's text, parses it and writes it again with one more entry.
 */
#include "study/site_json.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "calc/compliance_text.hpp"
#include "calc/far_field.hpp"
#include "study/site_text.hpp"
#include "study/study_json.hpp"

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

// A missing value is written as null and its key stays, so readers find the same keys either way.
Json Optional(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

Json Evaluation(std::span<const double> heights, bool average, const SiteCurve& curve) {
  Json e = {{"evaluation_heights_m", Json(std::vector<double>(heights.begin(), heights.end()))},
            {"average", average}};
  // A worst height needs an average and at least one point; the emptiness test also keeps
  // WorstHeightIndex from being asked about an empty curve.
  if (average && !curve.worst.empty()) {
    const std::size_t w = WorstHeightIndex(curve);
    e["worst"] = {{"power_density_uW_per_cm2", curve.worst[w]},
                  {"distance_m", curve.x[w]},
                  {"height_m", curve.worstHeight[w]}};
  } else {
    e["worst"] = nullptr;
  }
  return e;
}

constexpr LimitTier kTiers[] = {LimitTier::GeneralPublic, LimitTier::Occupational};

const char* TierKey(LimitTier tier) {
  return tier == LimitTier::GeneralPublic ? "general_public" : "occupational";
}

// JSON has no NaN or infinity. An undefined tier's percent is NaN and comes out as null.
Json Number(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// "plan" with a plan, and "receptors".
void AddPlanJson(Json& doc, const SiteFacts& f) {
  // The caller has checked f.plan. The result may still hold receptors without a plan, so the plan
  // is tested on its own.
  const SitePlanResult& result = *f.plan;
  const ComplianceOptions& c = f.options;
  const bool compares = c.Compares();
  const DensityUnit unit = c.units;
  const auto inUnits = [&](const PointExposure& e) { return PlanFigure(e, unit); };
  if (result.plan) {
    const SitePlan& p = *result.plan;
    const PlanGrid& g = p.grid;
    // Cells are numbered row by row: with 401 columns cell 805 is column 3 of row 2. No cell gives
    // two nulls.
    const auto where = [&](std::optional<std::size_t> cell) {
      return std::pair{cell ? Json(g.X(*cell % g.columns)) : Json(nullptr),
                       cell ? Json(g.Y(*cell / g.columns)) : Json(nullptr)};
    };
    const auto [mx, my] = where(p.maxCell);
    // planFile is dereferenced here, so it must be set whenever the result holds a plan.
    Json j = {
        {"file", *f.planFile},
        {"extent_m", {{"x0", g.x0}, {"x1", g.x1}, {"y0", g.y0}, {"y1", g.y1}}},
        {"step_m", g.step},
        {"columns", g.columns},
        {"rows", g.rows},
        {"origin", f.site.description.origin
                       ? Json{{"latitude", f.site.description.origin->latitude},
                              {"longitude", f.site.description.origin->longitude}}
                       : Json(nullptr)},
        {"maximum", {{"power_density_uW_per_cm2", p.maxDensity}, {"x_m", mx}, {"y_m", my}}},
    };
    if (compares) {
      for (LimitTier tier : kTiers) {
        const std::size_t t = PlanSite::Index(tier);
        // An undefined tier has an empty percent grid, so it must be left before the grid is
        // indexed below.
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
  // Stays an empty array when there are no receptors, so the key is there whenever this function
  // runs.
  Json receptors = Json::array();
  for (const ReceptorExposure& r : result.receptors) {
    const PointExposure& e = r.exposure;
    // height_m is a number when one height was used, the receptor's own or the site's single one;
    // for an average over several it is null.
    Json j = {
        {"name", r.receptor->name},
        {"x_m", r.receptor->x},
        {"y_m", r.receptor->y},
        {"height_m", r.heights.size() == 1 ? Json(r.heights[0]) : Json(nullptr)},
        {"power_density_uW_per_cm2", e.density},
        {"units", std::string(UnitKey(unit))},
        {"value_in_units", Number(inUnits(e))},
        {"leading_antenna", f.site.antennas[e.leading].name},
    };
    if (compares) {
      bool anyDefined = false;
      for (LimitTier tier : kTiers) {
        const double percent = e.percent[PlanSite::Index(tier)];
        anyDefined = anyDefined || !std::isnan(percent);
        j[TierKey(tier)] = {{"percent_of_limit", Number(percent)},
                            {"verdict", PlanVerdict(percent)}};
      }
      // One tier above its limit decides. Failing that, one defined tier is enough for "within",
      // and with both undefined the verdict is "not defined".
      j["verdict"] = r.Exceeds() ? "exceeds" : anyDefined ? "within" : "not defined";
    } else {
      j["verdict"] = nullptr;
    }
    receptors.push_back(std::move(j));
  }
  doc["receptors"] = std::move(receptors);
}

}  // namespace

std::string SiteJson(const SiteFacts& f) {
  const SiteCurve& c = f.curve;
  const bool compares = f.options.Compares();
  Json antennas = Json::array();
  // The antennas, their ERPs, types and shares are parallel lists, so all must have the same
  // length and order.
  for (std::size_t a = 0; a < f.site.antennas.size(); ++a) {
    const SiteAntenna& s = f.site.antennas[a];
    const AntennaShare& share = f.verdict.shares.antennas[a];
    Json j = {
        {"name", s.name},
        {"frequency_MHz", s.frequencyMHz},
        {"antenna_height_m", s.inputs.H},
        {"horizontal_erp_w", f.site.horizontalErps[a]},
        {"vertical_erp_w", f.site.verticalErps[a]},
        {"antenna_type", f.site.typePositions[a]},
        {"antenna_type_name", f.site.typeNames[a]},
        {"number_of_elements", s.inputs.M},
        {"element_spacing_wavelengths", s.inputs.S},
        {"far_field_m", FarFieldDistanceM(s.inputs.M, s.inputs.S, s.frequencyMHz)},
        {"power_density_uW_per_cm2", share.density},
        {"share_percent", Optional(share.sharePercent)},
    };
    // Without a comparison the tier keys are left out here, while "limits" further down is null.
    if (compares) {
      j["general_public"] = {{"limit_uW_per_cm2", Optional(share.limits.generalPublic)},
                             {"percent_of_limit", Optional(share.percentOfGeneralPublic)},
                             {"responsible", share.responsibleGeneralPublic}};
      j["occupational"] = {{"limit_uW_per_cm2", Optional(share.limits.occupational)},
                           {"percent_of_limit", Optional(share.percentOfOccupational)},
                           {"responsible", share.responsibleOccupational}};
    }
    antennas.push_back(std::move(j));
  }
  Json doc = JsonHeader();
  const Json body = {
      {"site", f.file},
      {"distance_m", f.site.description.distance},
      {"n", f.site.description.points},
      {"points", c.x.size()},
      {"evaluation", Evaluation(f.heights, f.average, c)},
      {"maximum",
       {{"power_density_uW_per_cm2", c.maximum.maxPowerDensity},
        {"distance_m", Optional(c.maximum.maxDistance)}}},
      {"antennas", antennas},
  };
  // Copied key by key because assigning the body whole would drop the header's entries.
  for (const auto& [key, value] : body.items()) doc[key] = value;
  if (compares) {
    const SiteShares& shares = f.verdict.shares;
    // Builds one tier's entry. The responsible antennas are picked by that tier's own flag and
    // listed by name in site order; a range without an end gets null for to_m.
    const auto verdict = [&](const SiteTierVerdict& v, LimitTier t) {
      Json responsible = Json::array();
      for (std::size_t a = 0; a < shares.antennas.size(); ++a) {
        const AntennaShare& s = shares.antennas[a];
        if (t == LimitTier::GeneralPublic ? s.responsibleGeneralPublic
                                          : s.responsibleOccupational) {
          responsible.push_back(f.site.antennas[a].name);
        }
      }
      Json ranges = Json::array();
      for (const ExceedanceRange& r : v.ranges) {
        ranges.push_back({{"from_m", r.from}, {"to_m", Optional(r.to)}});
      }
      // `defined` is tested before `exceeded`, so an undefined tier is not reported as within its
      // limit.
      return Json{{"percent_of_limit", Optional(v.percent)},
                  {"verdict", !v.defined   ? "not defined"
                              : v.exceeded ? "exceeds"
                                           : "within"},
                  {"responsible", responsible},
                  {"exceedance_ranges", ranges}};
    };
    const LimitStandard standard = f.options.Standard();
    doc["limits"] = {
        {"standard", std::string(StandardKey(standard))},
        {"standard_name", std::string(StandardName(standard))},
        {"general_public", verdict(shares.generalPublic, LimitTier::GeneralPublic)},
        {"occupational", verdict(shares.occupational, LimitTier::Occupational)},
        {"any_exceeded", shares.AnyExceeded()},
    };
  } else {
    doc["limits"] = nullptr;
  }
  doc["answer"] = AnswerJson(f.verdict.summary, compares);
  // The last argument marks a site, whose antennas are each judged at their own frequency.
  doc["conditions"] = ConditionsJson(ConditionsOf(f.options, f.heights, true));
  if (f.plan) AddPlanJson(doc, f);
  // Calling an empty std::function throws, hence the test. The callback gets the whole document,
  // so it can change earlier entries as well as add new ones.
  if (f.more) f.more(doc);
  if (f.withCurve) doc["curve"] = CurveJson(c.x, c.total);
  return JsonDocumentText(doc);
}

std::string WithEvaluationHeights(const std::string& summary, std::span<const double> heights,
                                  bool average, const SiteCurve& curve) {
  // The summary must be valid JSON: parse throws on anything else.
  const Json doc = Json::parse(summary);
  Json out;
  for (const auto& [key, value] : doc.items()) {
    out[key] = value;
    // Rebuilding the document entry by entry puts the new one right behind "resolution"; a summary
    // without that key comes back with nothing added.
    if (key == "resolution") out["evaluation"] = Evaluation(heights, average, curve);
  }
  return JsonDocumentText(out);
}

}  // namespace tolvane
