/*
 * Loads a site's antennas and writes the results of a study as JSON, text or CSV. LoadSite fills
 * parallel vectors, one entry per antenna in the site file's order. The writers walk them by index
 * together with the shares, so all of these must keep the same length and order. JSON and text
 * both find the worst height through WorstIndex and therefore name the same point.
 */
#include "cli/site_study.hpp"

#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "calc/compliance_text.hpp"
#include "calc/model_rules.hpp"
#include "cli/batch_model.hpp"
#include "cli/compliance_json.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/model_file.hpp"
#include "files/pattern_file.hpp"

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

Json Optional(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// Keeps an error message on one line: each CR or LF becomes a space, so a CR LF leaves two.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return text;
}

// The first distance where the worst height's density is largest.
std::size_t WorstIndex(const SiteCurve& curve) {
  // The strict comparison keeps the earlier of equal values: 3, 7, 7 gives index 1. An empty curve
  // gives 0 as well, which is no valid index, so callers must make sure that worst holds
  // something.
  std::size_t best = 0;
  for (std::size_t i = 1; i < curve.worst.size(); ++i) {
    if (curve.worst[i] > curve.worst[best]) best = i;
  }
  return best;
}

// Used for site and model summaries alike, so both carry the same object. worst is null for a
// single height and for a curve without worst values, which also keeps WorstIndex away from an
// empty vector.
Json Evaluation(std::span<const double> heights, bool average, const SiteCurve& curve) {
  Json e = {{"heights_m", Json(std::vector<double>(heights.begin(), heights.end()))},
            {"average", average}};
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

// Gives up at the first fault, so a partly filled site is never returned. An antenna comes either
// from a model file, which brings its own type and ERPs, or from the inline values. Both ways
// leave type 1-based and the ERPs unscaled for the pushes that end the loop.
std::optional<LoadedSite> LoadSite(const std::string& path, const std::string& patternPath,
                                   const std::vector<std::string>& antennaTypes,
                                   std::string& error) {
  LoadedSite site;
  try {
    site.description = ReadSiteFile(path);
  } catch (const SiteFileError& e) {
    error = e.what();
    return std::nullopt;
  }
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  for (const SiteEntry& e : site.description.antennas) {
    const std::string at = path + ":" + std::to_string(e.line) + ": antenna \"" + e.name + "\"";
    SiteAntenna a;
    a.name = e.name;
    a.frequencyMHz = e.frequencyMHz;
    int type = e.antennaType;
    double herp = e.horizontalErp;
    double verp = e.verticalErp;
    try {
      if (e.modelPath) {
        // operator/ drops folder when modelPath is absolute, so such a path is used as it stands.
        const std::filesystem::path model = folder / *e.modelPath;
        // A new BatchModel for each antenna keeps one model's values and pattern from carrying
        // over to the next.
        BatchModel batch(antennaTypes, patternPath);
        // ReadModelFile returns something only on failure. This message points to modelLine, while
        // those built from at point to line.
        if (auto load = ReadModelFile(model.string(), batch)) {
          error = path + ":" + std::to_string(e.modelLine) + ": the model file " + model.string() +
                  " of antenna \"" + e.name + "\": " + OneLine(LoadingErrorText(*load));
          return std::nullopt;
        }
        if (batch.model.antennaType < 0) {
          error = at + ": its model " + model.string() + " selects no antenna type";
          return std::nullopt;
        }
        if (!batch.patternLoaded) {
          error =
              at + ": the pattern of its type could not be loaded completely from " + patternPath;
          return std::nullopt;
        }
        a.inputs = batch.model.ReadSweepInputs();
        a.pattern = batch.pattern;
        // The model counts types from 0, the site file from 1: index 4 becomes type 5, and
        // antennaTypes[type - 1] below finds the same entry again.
        type = batch.model.antennaType + 1;
        herp = ParseLenientNumber(batch.model.horizontalErp);
        verp = ParseLenientNumber(batch.model.verticalErp);
      } else {
        if (type > static_cast<int>(antennaTypes.size())) {
          error = at + ": type " + std::to_string(type) + " is not in the pattern file " +
                  patternPath + ", which has " + std::to_string(antennaTypes.size());
          return std::nullopt;
        }
        if (!LoadPatternForType(patternPath, antennaTypes[type - 1], a.pattern)) {
          error = at + ": the pattern of type " + std::to_string(type) +
                  " could not be loaded completely from " + patternPath;
          return std::nullopt;
        }
        // The inputs take each ERP times 1.64, so 1000 W becomes 1640. A product too large for a
        // double is infinite and throws; the catch below turns that into a message naming this
        // antenna.
        const auto erp = [](double w) {
          const double e = 1.64 * w;
          if (!std::isfinite(e)) throw Failure(FailureKind::Overflow);
          return e;
        };
        a.inputs.H = e.antennaHeight;
        a.inputs.Eh = erp(e.horizontalErp);
        a.inputs.Ev = erp(e.verticalErp);
        a.inputs.M = e.elements;
        a.inputs.S = e.spacing;
      }
    } catch (const Failure& failure) {
      error = at + ": " + failure.what();
      return std::nullopt;
    }
    site.typeNames.push_back(Cp1252ToUtf8(antennaTypes[type - 1]));
    site.typePositions.push_back(type);
    site.horizontalErps.push_back(herp);
    site.verticalErps.push_back(verp);
    site.antennas.push_back(std::move(a));
  }
  // Comes after the loop because it works on the complete list: the antennas' curves can be summed
  // point by point only when all of them use the same distances.
  ShareDistanceAxis(site.antennas, site.description.distance, site.description.points);
  return site;
}

// ordered_json keeps insertion order, so the keys appear in the order they are written here.
// Without a standard to compare with, the antennas lack their two tier objects, but limits is
// still present, as null.
std::string SiteJson(const SiteFacts& f) {
  const SiteCurve& c = f.curve;
  const bool compares = f.options.Compares();
  Json antennas = Json::array();
  for (std::size_t a = 0; a < f.site.antennas.size(); ++a) {
    const SiteAntenna& s = f.site.antennas[a];
    const AntennaShare& share = f.shares.antennas[a];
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
        {"power_density_uW_per_cm2", share.density},
        {"share_percent", Optional(share.sharePercent)},
    };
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
  Json doc = {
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
  if (compares) {
    // Builds one tier's object. t picks the antennas' responsible flag, so v and t must stand for
    // the same tier. defined is tested before exceeded, so an undefined tier is never reported as
    // within.
    const auto verdict = [&](const SiteTierVerdict& v, LimitTier t) {
      Json responsible = Json::array();
      for (std::size_t a = 0; a < f.shares.antennas.size(); ++a) {
        const AntennaShare& s = f.shares.antennas[a];
        if (t == LimitTier::GeneralPublic ? s.responsibleGeneralPublic
                                          : s.responsibleOccupational) {
          responsible.push_back(f.site.antennas[a].name);
        }
      }
      return Json{{"percent_of_limit", Optional(v.percent)},
                  {"verdict", !v.defined   ? "not defined"
                              : v.exceeded ? "exceeds"
                                           : "within"},
                  {"responsible", responsible}};
    };
    const LimitStandard standard = f.options.Standard();
    doc["limits"] = {
        {"standard", std::string(StandardKey(standard))},
        {"standard_name", std::string(StandardName(standard))},
        {"general_public", verdict(f.shares.generalPublic, LimitTier::GeneralPublic)},
        {"occupational", verdict(f.shares.occupational, LimitTier::Occupational)},
        {"any_exceeded", f.shares.AnyExceeded()},
    };
  } else {
    doc["limits"] = nullptr;
  }
  return JsonDocumentText(doc);
}

// Copies the finished summary key by key, because a key added afterwards would land at the end
// instead of right after resolution. A summary without resolution gets no evaluation, and text
// that is not JSON makes parse throw.
std::string WithEvaluationHeights(const std::string& summary, std::span<const double> heights,
                                  bool average, const SiteCurve& curve) {
  const Json doc = Json::parse(summary);
  Json out;
  for (const auto& [key, value] : doc.items()) {
    out[key] = value;
    if (key == "resolution") out["evaluation"] = Evaluation(heights, average, curve);
  }
  return JsonDocumentText(out);
}

std::string WorstHeightText(const SiteCurve& curve) {
  const std::size_t w = WorstIndex(curve);
  return "The worst height gives " + FormatGeneral(curve.worst[w]) + " \xC2\xB5W/cm\xC2\xB2 at " +
         FormatGeneral(curve.x[w]) + " meters, " + FormatGeneral(curve.worstHeight[w]) +
         " m above ground.\n";
}

// Absent values are left out of the line, not shown as blanks. The word responsible is written
// once even when it holds for both tiers, and also when only the occupational tier applies, whose
// percentage is not shown.
std::string SiteSharesText(const LoadedSite& site, const SiteShares& shares, bool compares) {
  std::string out;
  for (std::size_t a = 0; a < site.antennas.size(); ++a) {
    const AntennaShare& s = shares.antennas[a];
    out += site.antennas[a].name + ": " + FormatGeneral(s.density) + " \xC2\xB5W/cm\xC2\xB2";
    if (s.sharePercent) out += " (" + FormatSignificant(*s.sharePercent, 4) + " % of the site)";
    if (compares) {
      if (s.percentOfGeneralPublic) {
        out += ", " + FormatSignificant(*s.percentOfGeneralPublic, 4) +
               " % of its general public limit";
      }
      if (s.responsibleGeneralPublic || s.responsibleOccupational) out += ", responsible";
    }
    out += '\n';
  }
  return out;
}

std::string FieldMapCsv(const FieldMap& map) {
  std::string out = "distance_m,height_m,power_density_uW_per_cm2\n";
  // An estimate of 36 bytes a cell to spare reallocations; longer rows are no problem, as the
  // string still grows.
  out.reserve(out.size() + map.density.size() * 36);
  // Heights run outside and distances inside: 2 heights and 3 distances give 6 lines, the first 3
  // at the first height.
  for (std::size_t row = 0; row < map.heights.size(); ++row) {
    for (std::size_t c = 0; c < map.x.size(); ++c) {
      AppendGeneral(out, map.x[c]);
      out += ',';
      AppendGeneral(out, map.heights[row]);
      out += ',';
      AppendGeneral(out, map.At(row, c));
      out += '\n';
    }
  }
  return out;
}

}  // namespace tolvane
