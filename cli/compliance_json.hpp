#pragma once
// The batch tool's --json summary: the inputs as read, the maximum and, with limits, each
// tier's verdict. Numbers are written in full: the shortest text that reads back to the same
// double.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "calc/compliance.hpp"
#include "calc/model.hpp"
#include "cli/compliance_options.hpp"

namespace tolvane {

struct SummaryFacts {
  const Model& model;                          // as read from the file
  std::optional<std::string> antennaTypeName;  // UTF-8; nothing when no type is selected
  std::int16_t n;                              // the count the sweep used
  const ComplianceSummary& summary;
  const ComplianceOptions& options;
  std::optional<std::string> modelName;  // "model": the file, when there are several
  bool oneLine = false;                  // the whole object on one line (JSON lines)
};

// The summary as a JSON document, ended by a line feed.
std::string ComplianceJson(const SummaryFacts& facts);

// A document written as the summary is: two blanks an indent, numbers in full.
std::string JsonDocumentText(const nlohmann::ordered_json& doc);

// {"model": name, "failed": true} on one line, for a model of several that failed.
std::string FailedModelJson(const std::string& name);

// A double as the shortest text that reads back to it; "null" for a non-finite value, which
// JSON cannot hold.
std::string JsonNumber(double value);

}  // namespace tolvane
