/*
 * Words a run's results as short text: the maximum for a terminal, a one-line summary for a model,
 * and the heading of the curve CSV. The functions share no state and return strings, leaving the
 * writing to their callers.
 */
#include "study/run_text.hpp"

#include <utility>

#include "calc/compliance_text.hpp"
#include "common/messages.hpp"
#include "common/number_format.hpp"
#include "files/csv_writer.hpp"
#include "study/conditions.hpp"
#include "study/study_json.hpp"

namespace tolvane {
namespace {

// As the JSON summary words it.
const char* VerdictKey(const TierVerdict& tier) {
  // The missing limit is tested first, or the tier would come out as one of the other two.
  if (!tier.limit) return "not defined";
  return tier.exceeded ? "exceeds" : "within";
}

}  // namespace

std::string TerminalMaximumText(const SweepMaximum& maximum, std::int16_t n) {
  if (!maximum.maxDistance) {
    // No sample above 0 replaces the maximum, so it has no distance to name.
    return "No point of the curve is above 0 \u00B5W/cm\u00B2: there is no maximum to place.\n"
           "Note: Graph resolution is " +
           std::to_string(n) + " points.\n";
  }
  std::string text = MaximumText(maximum.maxPowerDensity, maximum.maxDistance, n);
  // MaximumText must keep its blank line: without it find gives npos and replace throws
  // std::out_of_range.
  text.replace(text.find("\r\n\r\n"), 4, "\n");
  return text + '\n';
}

std::string SummaryLine(const std::string& name, const ComplianceSummary& summary, std::int16_t n,
                        const ComplianceOptions& compliance) {
  std::string line = name + ": " + FormatGeneral(summary.maxPowerDensity) + " uW/cm2";
  line += summary.maxDistance ? " at " + FormatGeneral(*summary.maxDistance) + " m" : " nowhere";
  line += ", " + std::to_string(n) + " points";
  if (compliance.Compares()) {
    for (const auto& [tierName, tier] : {std::pair{"general public", &summary.generalPublic},
                                         std::pair{"occupational", &summary.occupational}}) {
      line += "; ";
      line += tierName;
      // A tier without a percent gets its verdict alone, as in "; occupational not defined".
      if (tier->percent) line += " " + FormatGeneral(*tier->percent) + " %";
      line += ' ';
      line += VerdictKey(*tier);
    }
  }
  return line + '\n';
}

std::string CurveCsvHeading(const ComplianceOptions& options, std::span<const double> heights,
                            bool site, bool comments) {
  // The comment lines come before the header, so without `comments` the header is the first line.
  const std::string conditions =
      comments ? ConditionsComments(ConditionsOf(options, heights, site)) : std::string();
  return conditions + CurveCsvHeader(options.units);
}

}  // namespace tolvane
