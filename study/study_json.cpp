/*
 * Turns study results into JSON text by two routes. Whole documents are built as ordered nlohmann
 * values, so members come out in the order they were added, and Dump then writes them. A screened
 * station's line is appended straight to a string, without building a value for each row. Both
 * routes write floating-point numbers through JsonNumber, whose digit count is shared by the whole
 * process, so SetJsonDigits belongs before the first output. An optional number without a value is
 * written as null.
 */
#include "study/study_json.hpp"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <system_error>

#include "calc/compliance_text.hpp"
#include "calc/far_field.hpp"
#include "calc/sweep.hpp"
#include "common/lenient_number.hpp"
#include "files/station_list_reader.hpp"
#include "tolvane/version.hpp"

namespace tolvane {
namespace {

using Json = nlohmann::ordered_json;

Json Optional(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

// Every key is written whatever the tier holds, so a reader finds the same shape with and without
// a limit; to_m is null for a range that has no end.
Json Tier(const TierVerdict& v) {
  Json ranges = Json::array();
  for (const ExceedanceRange& r : v.ranges) {
    ranges.push_back({{"from_m", r.from}, {"to_m", Optional(r.to)}});
  }
  // The missing limit is tested first: without one the verdict is "not defined", whatever the
  // exceeded flag says.
  return {
      {"limit_uW_per_cm2", Optional(v.limit)},
      {"percent_of_limit", Optional(v.percent)},
      {"verdict", !v.limit     ? "not defined"
                  : v.exceeded ? "exceeds"
                               : "within"},
      {"exceedance_ranges", ranges},
  };
}

// nlohmann writes doubles with Grisu2, which now and then gives a digit more than needed;
// std::to_chars gives the shortest round trip, so the numbers are written here.
// A negative indent writes it all on one line.
void Dump(const Json& j, std::string& out, int indent) {
  // Tests indent rather than level, because in one-line mode indent + 1 is 0 and would pass for a
  // real level. At indent 1 the members go to level 2, four blanks in, and the closing bracket to
  // level 1, two blanks in.
  const auto newline = [&](int level) {
    if (indent < 0) return;
    out += '\n';
    out.append(static_cast<std::size_t>(2 * level), ' ');
  };
  switch (j.type()) {
    case Json::value_t::object: {
      if (j.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, value] : j.items()) {
        if (!first) out += ',';
        first = false;
        newline(indent + 1);
        // Keys go through the library's strict dump, which throws on text that is not UTF-8, so a
        // key must be valid UTF-8; string values are more forgiving, see below.
        out += Json(key).dump();
        out += indent < 0 ? ":" : ": ";
        // A negative indent is handed down unchanged: adding 1 to -1 would give 0 and break the
        // nested values over several lines.
        Dump(value, out, indent < 0 ? indent : indent + 1);
      }
      newline(indent);
      out += '}';
      return;
    }
    case Json::value_t::array: {
      if (j.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      for (std::size_t i = 0; i < j.size(); ++i) {
        if (i) out += ',';
        newline(indent + 1);
        Dump(j[i], out, indent < 0 ? indent : indent + 1);
      }
      newline(indent);
      out += ']';
      return;
    }
    // Just the floating-point values take JsonNumber and its rounding. Integers, booleans and null
    // fall to the default branch and keep the library's text, so a count is never rounded.
    case Json::value_t::number_float:
      out += JsonNumber(j.get<double>());
      return;
    case Json::value_t::string:
      // Text that is not UTF-8 shows a replacement character rather than failing the report.
      out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
      return;
    default:
      out += j.dump();
      return;
  }
}

// The library escapes the C0 controls (\u001b); DEL and the C1 controls, which a terminal may
// also act on, are escaped the same way.
void AppendJsonText(std::string& out, const std::string& text) {
  // The dump brings its own quotes and escapes quotes, backslashes and line feeds, so the loop
  // below has no more than DEL and C1 to look for.
  const std::string s =
      nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::size_t plain = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    // In UTF-8 the C1 controls U+0080 to U+009F are the byte C2 followed by 80 to 9F. C2 with a
    // higher second byte is a printable character such as the degree sign and must pass untouched.
    const bool c1 = c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(s[i + 1]) <= 0x9F;
    if (c != 0x7F && !c1) continue;
    // Copies the run of ordinary bytes since the last escape in one go; plain marks where the next
    // run begins.
    out.append(s, plain, i - plain);
    const unsigned code = c1 ? static_cast<unsigned char>(s[++i]) : c;
    // Six characters and the terminating zero fit: code is at most 9F here, so %04x gives exactly
    // four digits.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04x", code);
    out += escaped;
    plain = i + 1;
  }
  out.append(s, plain);
}

void AppendJsonNumber(std::string& out, const std::optional<double>& v) {
  out += v ? JsonNumber(*v) : "null";
}

}  // namespace

Json JsonHeader() {
  return {{"format", kJsonFormat}, {"program", std::string("tolvane-sweep ") + kVersion}};
}

// Stops at the shorter of the two spans, so a distance without a density, or the reverse, gives no
// point.
Json CurveJson(std::span<const double> x, std::span<const double> density) {
  Json curve = Json::array();
  for (std::size_t i = 0; i < x.size() && i < density.size(); ++i) {
    curve.push_back({{"distance_m", x[i]}, {"power_density_uW_per_cm2", density[i]}});
  }
  return curve;
}

Json CurveJson(std::span<const CurvePoint> points) {
  Json curve = Json::array();
  for (const CurvePoint& p : points) {
    curve.push_back({{"distance_m", p.x}, {"power_density_uW_per_cm2", p.p}});
  }
  return curve;
}

// Written with indent -1, so the one line feed is the one at the end and the object can stand
// among other JSON lines.
std::string FailedModelJson(const std::string& name) {
  std::string out;
  Json doc = JsonHeader();
  doc["model"] = name;
  doc["failed"] = true;
  Dump(doc, out, -1);
  return out + '\n';
}

namespace {
// Relaxed order is enough, since no other data is published through this number; it is atomic so
// that threads may format numbers while it is read.
std::atomic<int> jsonDigits{0};
}  // namespace

void SetJsonDigits(int digits) { jsonDigits.store(digits, std::memory_order_relaxed); }

std::string JsonNumber(double value) {
  // Comes before the formatting because to_chars would write inf or nan, which are not JSON.
  if (!std::isfinite(value)) return "null";
  if (value == 0) return "0";  // -0 too
  // 0 and 17 both skip the rounding: 17 significant digits already tell any two doubles apart, so
  // rounding to them changes nothing.
  if (const int digits = jsonDigits.load(std::memory_order_relaxed); digits > 0 && digits < 17) {
    // Rounded in decimal, then written as the shortest text of the rounded double, so that
    // 0.1 stays 0.1 and no trailing zeros are written.
    char text[64];
    // Scientific form has one digit before the point, hence digits - 1 after it. With 3 digits
    // 1234.56 becomes 1.23e+03, is read back as 1230 and ends as "1230".
    const auto r = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::scientific,
                                 digits - 1);
    std::from_chars(text, r.ptr, value);
  }
  // The shortest text alone would write 1e+05 beside 150000; one form per magnitude instead.
  const double magnitude = std::fabs(value);
  // Chosen after the rounding, so a value rounded up to 1e15 takes the exponent form that fits its
  // new size.
  const auto format = magnitude >= 1e-5 && magnitude < 1e15 ? std::chars_format::fixed
                                                            : std::chars_format::scientific;
  // Fixed form is used just between 1e-5 and 1e15, so the text stays far shorter than the buffer
  // and the result of to_chars needs no check.
  char buf[400];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, format);
  return std::string(buf, r.ptr);
}

// Copies the heights out of the span, so the conditions may outlive the curve they describe.
EvaluationConditions ConditionsOf(const ComplianceOptions& options, std::span<const double> heights,
                                  bool site) {
  EvaluationConditions c;
  c.heights.assign(heights.begin(), heights.end());
  c.standard = options.Standard();
  c.frequencyMHz = options.frequencyMHz;
  c.eachOwnFrequency = site;
  c.unit = options.units;
  return c;
}

Json ConditionsJson(const EvaluationConditions& c) {
  // Works on a copy: an empty list means the default height, and the report names that height
  // instead of showing an empty array.
  std::vector<double> heights = c.heights;
  if (heights.empty()) heights.push_back(kDefaultEvaluationHeight);
  return {
      {"evaluation_heights_m", heights},
      {"average", c.Average()},
      {"standard", std::string(StandardKey(c.standard))},
      {"standard_name", std::string(StandardName(c.standard))},
      {"tiers",
       c.standard == LimitStandard::None ? Json::array() : Json{"general_public", "occupational"}},
      {"frequency_MHz", c.NamesFrequency() ? Json(c.frequencyMHz) : Json(nullptr)},
      {"each_antenna_at_its_own_frequency", c.eachOwnFrequency},
      {"units", std::string(UnitKey(c.unit))},
      {"ground_reflection_field", GroundReflectionField()},
      {"ground_reflection_power_density", kGroundReflectionPower},
      {"program", ProgramNameAndVersion()},
      {"text", ConditionsText(c)},
  };
}

// Null as a whole when nothing is compared; otherwise both tiers are present, with null for each
// figure a tier lacks.
Json AnswerJson(const ComplianceSummary& s, bool compares) {
  if (!compares) return nullptr;
  const auto tier = [](const TierVerdict& v) {
    return Json{{"worst_percent", Optional(v.worstPercent)},
                {"at_m", Optional(v.worstAt)},
                {"clear_beyond_m", Optional(v.clearBeyond)}};
  };
  // Without a percent in either tier there is nothing to judge, so within is null; true would read
  // as a pass.
  const bool judged = s.generalPublic.worstPercent || s.occupational.worstPercent;
  return {{"within", judged ? Json(s.Within()) : Json(nullptr)},
          {"general_public", tier(s.generalPublic)},
          {"occupational", tier(s.occupational)}};
}

std::string JsonDocumentText(const Json& doc) {
  std::string out;
  Dump(doc, out, 0);
  out += '\n';
  return out;
}

std::string ComplianceJson(const SummaryFacts& facts) {
  const Model& m = facts.model;
  const ComplianceSummary& s = facts.summary;
  const ComplianceOptions& o = facts.options;

  // The inputs come from the model's own fields, put through ParseLenientNumber where a number is
  // expected. The antenna type is written one above its stored index: a stored 0 reads 1.
  Json inputs = {
      {"distance_m", ParseLenientNumber(m.distance)},
      {"horizontal_erp_w", ParseLenientNumber(m.horizontalErp)},
      {"vertical_erp_w", ParseLenientNumber(m.verticalErp)},
      {"antenna_height_m", ParseLenientNumber(m.antennaHeight)},
      {"antenna_type", m.antennaType + 1},
      {"antenna_type_name", facts.antennaTypeName ? Json(*facts.antennaTypeName) : Json(nullptr)},
      {"number_of_elements", ParseLenientNumber(m.numberOfElements)},
      {"element_spacing_wavelengths", ParseLenientNumber(m.elementSpacing)},
      {"y_axis_linear", m.yAxisLinear},
      {"one_per_metre", m.onePerMeter},
      {"sample_points", m.numberOfSamplePoints},
  };
  // The order of insertion is the order in the file: header, model name, body, limits, answer,
  // conditions, curve. Moving an assignment moves its key in the output.
  Json doc = JsonHeader();
  if (facts.modelName) doc["model"] = *facts.modelName;  // the file first
  const Json body = {
      {"inputs", inputs},
      {"n", facts.n},
      {"points", s.points},
      {"maximum",
       {{"power_density_uW_per_cm2", s.maxPowerDensity}, {"distance_m", Optional(s.maxDistance)}}},
      {"resolution",
       {{"sample_spacing_m", s.sampleSpacing},
        {"trusted_spacing_m", s.trustedSpacing},
        {"too_coarse", s.tooCoarse},
        {"warning", s.tooCoarse ? Json(CoarseSamplingWarning(s)) : Json(nullptr)}}},
      // Closer than this to the radiation centre the values are outside the model's validity.
      {"far_field_m", FarFieldDistanceM(ParseLenientNumber(m.numberOfElements),
                                        ParseLenientNumber(m.elementSpacing), o.frequencyMHz)},
  };
  // Copied member by member because doc already holds the header and perhaps the model name, which
  // assigning body as a whole would replace.
  for (const auto& [key, value] : body.items()) doc[key] = value;
  if (o.Compares()) {
    const LimitStandard standard = o.Standard();
    doc["limits"] = {
        {"standard", std::string(StandardKey(standard))},
        {"standard_name", std::string(StandardName(standard))},
        {"frequency_MHz", o.frequencyMHz},
        {"general_public", Tier(s.generalPublic)},
        {"occupational", Tier(s.occupational)},
        {"any_exceeded", s.AnyExceeded()},
    };
  } else {
    // Null rather than absent, so a reader can tell that no limits were asked for.
    doc["limits"] = nullptr;
  }
  doc["answer"] = AnswerJson(s, o.Compares());
  doc["conditions"] = ConditionsJson(ConditionsOf(o, facts.heights, false));
  if (facts.withCurve) doc["curve"] = CurveJson(facts.curve);
  std::string out;
  Dump(doc, out, facts.oneLine ? -1 : 0);
  out += '\n';
  return out;
}

// Keys as the model's and the site's JSON name the same things, so not the CSV's columns:
// "n" the intervals, the maximum and each tier as objects.
void AppendStationJson(std::string& out, const Station& station, const StationResult& result,
                       bool limits) {
  // Built once, at the first station, and shared by all later lines; the initialisation of a local
  // static is safe across threads.
  static const std::string header = [] {
    const std::string text = JsonHeader().dump();
    // With the brace cut off the object is still open, so each later member begins with a comma
    // and the end of the function closes it.
    return text.substr(0, text.size() - 1);  // without the closing brace
  }();
  out += header;
  out += ",\"line\":" + std::to_string(station.line);
  out += ",\"id\":";
  AppendJsonText(out, station.id);
  out += ",\"name\":";
  AppendJsonText(out, station.name);
  out += ",\"distance_m\":" + JsonNumber(station.distance);
  out += ",\"n\":" + std::to_string(station.points);
  out += ",\"maximum\":{\"power_density_uW_per_cm2\":" + JsonNumber(result.maxPowerDensity);
  out += ",\"distance_m\":";
  AppendJsonNumber(out, result.maxDistance);
  out += "},\"too_coarse\":";
  out += result.tooCoarse ? "true" : "false";
  if (limits) {
    // Leaves the tier's object open, so that the general public tier can take clear_beyond_m
    // before its brace; the caller must close it. The verdict word goes in unescaped and so must
    // hold no quote, backslash or control character.
    const auto tier = [&](const char* key, const StationTier& t) {
      out += ",\"";
      out += key;
      out += "\":{\"percent_of_limit\":";
      AppendJsonNumber(out, t.percent);
      out += ",\"verdict\":\"";
      out += VerdictWord(t);
      out += '"';
    };
    tier("general_public", result.generalPublic);
    out += ",\"clear_beyond_m\":";
    AppendJsonNumber(out, result.clearBeyond);
    out += '}';
    tier("occupational", result.occupational);
    out += '}';
  }
  // The one raw line feed of the record: those inside the id or name were escaped, so a line is
  // always a whole station.
  out += "}\n";
}

}  // namespace tolvane
