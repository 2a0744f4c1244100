#pragma once
// The JSON of a study's result: the model's summary (the inputs as read, the maximum and, with
// limits, each tier's verdict and the one answer; then the conditions it was computed for), the
// pieces the site's is made of, and a screened station's line. Numbers are written in full: the
// shortest text that reads back to the same double (JsonNumber).

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>

#include "calc/compliance.hpp"
#include "calc/model.hpp"
#include "calc/station_screen.hpp"
#include "study/compliance_options.hpp"
#include "study/conditions.hpp"

namespace tolvane {

struct SummaryFacts {
  const Model& model;                          // as read from the file
  std::optional<std::string> antennaTypeName;  // UTF-8; nothing when no type is selected
  std::int16_t n;                              // the count the sweep used
  const ComplianceSummary& summary;
  const ComplianceOptions& options;
  std::optional<std::string> modelName;  // "model": the file, when there are several
  bool oneLine = false;                  // the whole object on one line (JSON lines)
  std::span<const double> heights = {};  // the curve's height or heights; none: 2 m
  bool withCurve = false;                // --curve: "curve", the sample points, last
  std::span<const CurvePoint> curve = {};
};

// What the options ask the curve to be computed for; `site` judges each antenna at its own
// frequency.
EvaluationConditions ConditionsOf(const ComplianceOptions& options, std::span<const double> heights,
                                  bool site);

// "conditions": the heights, the limits and frequency, the unit, the ground reflection, the
// program, and the same as one line of text.
nlohmann::ordered_json ConditionsJson(const EvaluationConditions& conditions);

// "answer": within the limits or not (null when neither tier has a limit), and per tier the worst
// percent, where it is and the distance beyond which the curve stays within the limit; null without
// limits.
nlohmann::ordered_json AnswerJson(const ComplianceSummary& summary, bool compares);

// The summary as a JSON document, ended by a line feed.
std::string ComplianceJson(const SummaryFacts& facts);

// The members every JSON output begins with: its format and the program that wrote it.
nlohmann::ordered_json JsonHeader();

// "curve": one {"distance_m", "power_density_uW_per_cm2"} a sample point.
nlohmann::ordered_json CurveJson(std::span<const double> x, std::span<const double> density);
nlohmann::ordered_json CurveJson(std::span<const CurvePoint> points);

// A document written as the summary is: two blanks an indent, numbers in full.
std::string JsonDocumentText(const nlohmann::ordered_json& doc);

// {"format", "program", "model": name, "failed": true} on one line, for a model of several that
// failed.
std::string FailedModelJson(const std::string& name);

// Every number the tool writes in JSON: the shortest digits that read back to the same double,
// in plain decimals from 1e-05 up to below 1e+15 (whole numbers without a fraction: "100000")
// and with an exponent beyond ("1.5e+20", "1e-07"); "null" for a non-finite value, which JSON
// cannot hold.
// With SetJsonDigits(n) the value is first rounded to n significant digits.
std::string JsonNumber(double value);

// The significant digits of JsonNumber, 1 to 17; 0 (the start) writes every digit needed.
// Set once, before any JSON is written.
void SetJsonDigits(int digits);

struct Station;

// A screened station's JSON line, ended by a line feed, appended to out; with limits each tier's
// percent and verdict.
void AppendStationJson(std::string& out, const Station& station, const StationResult& result,
                       bool limits);

// The version of the JSON outputs' keys; raised when a key changes its name or meaning.
inline constexpr int kJsonFormat = 1;

}  // namespace tolvane
