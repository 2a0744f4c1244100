/*
 * Writes the results of a site study as JSON and as a line of text. SiteJson gathers finished
 * results from SiteFacts, which mostly holds references, so what they refer to must live through
 * the call. WithEvaluationHeights adds the same evaluation block to a model's existing summary.
 * The JSON type keeps its keys in the order they are inserted, so the order of the statements is
 * the order in the document.
 */
#include "cli/site_study.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

#include "calc/compliance_text.hpp"
#include "calc/far_field.hpp"
#include "cli/site_plan.hpp"
#include "cli/site_zones.hpp"
#include "common/number_format.hpp"
#include "study/study_json.hpp"

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

// A missing figure becomes null rather than a missing key, so readers find the same keys each
// time.
Json Optional(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// The first distance where the worst height's density is largest.
std::size_t WorstIndex(const SiteCurve& curve) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < curve.worst.size(); ++i) {
    // Strictly greater keeps the first of equal values: 3, 7, 7 gives index 1. An empty curve
    // gives 0, which is no valid index, so callers must rule that out.
    if (curve.worst[i] > curve.worst[best]) best = i;
  }
  return best;
}

Json Evaluation(std::span<const double> heights, bool average, const SiteCurve& curve) {
  Json e = {{"evaluation_heights_m", Json(std::vector<double>(heights.begin(), heights.end()))},
            {"average", average}};
  // The worst height is given only for an average; for a single height, or a curve without points,
  // the key is there with null.
  if (average && !curve.worst.empty()) {
    const std::size_t w = WorstIndex(curve);
    e["worst"] = {{"power_density_uW_per_cm2", curve.worst[w]},
                  {"distance_m", curve.x[w]},
                  {"height_m", curve.worstHeight[w]}};
  } else {
    e["worst"] = nullptr;
  }
  return e;
}

}  // namespace

std::string SiteJson(const SiteFacts& f) {
  const SiteCurve& c = f.curve;
  const bool compares = f.options.Compares();
  Json antennas = Json::array();
  // The shares, the powers and the type lists run parallel to site.antennas: the index a must mean
  // the same antenna in all of them.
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
    // Without a comparison the antenna has no limit keys at all, and "limits" further down is
    // null.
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
  // "n" repeats the number in the site description, while "points" counts the distances the curve
  // really has.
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
  // Copied key by key behind the header's entries, which therefore stay at the top of the
  // document.
  for (const auto& [key, value] : body.items()) doc[key] = value;
  if (compares) {
    const SiteShares& shares = f.verdict.shares;
    // Builds the block of one tier; the tier also selects which of an antenna's two responsible
    // flags is read.
    const auto verdict = [&](const SiteTierVerdict& v, LimitTier t) {
      // Made an array explicitly: a default Json without elements would be written as null instead
      // of [].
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
      // Whether the limit is defined is asked first, so a tier without a limit reads "not defined"
      // whatever its exceeded flag holds.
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
  doc["conditions"] = ConditionsJson(ConditionsOf(f.options, f.heights, true));
  // The plan goes first because SiteZonesRun::AddJson puts its figures inside the "plan" entry and
  // adds nothing when that is absent. The curve, by far the longest part, comes last.
  if (f.plan) f.plan->AddJson(doc);
  if (f.zones) f.zones->AddJson(doc);
  if (f.withCurve) doc["curve"] = CurveJson(c.x, c.total);
  return JsonDocumentText(doc);
}

std::string WithEvaluationHeights(const std::string& summary, std::span<const double> heights,
                                  bool average, const SiteCurve& curve) {
  // Parsed into the ordered type, so the summary's keys keep their places. Text that is not valid
  // JSON makes parse throw.
  const Json doc = Json::parse(summary);
  Json out;
  for (const auto& [key, value] : doc.items()) {
    out[key] = value;
    // The block goes in right behind "resolution"; a summary without that key comes back without
    // an evaluation.
    if (key == "resolution") out["evaluation"] = Evaluation(heights, average, curve);
  }
  return JsonDocumentText(out);
}

std::string WorstHeightText(const SiteCurve& curve) {
  // The curve needs at least one point, since the index is used below without a test.
  const std::size_t w = WorstIndex(curve);
  return "The worst height gives " + FormatGeneral(curve.worst[w]) + " \xC2\xB5W/cm\xC2\xB2 at " +
         FormatGeneral(curve.x[w]) + " meters, " + FormatGeneral(curve.worstHeight[w]) +
         " m above ground.\n";
}

}  // namespace tolvane
