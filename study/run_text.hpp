#pragma once
// What a run writes besides the numbers: on a terminal the maximum and a model's one summary
// line in a run of several, and the curve CSV's header.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "calc/compliance.hpp"
#include "calc/sweep.hpp"
#include "common/text_lines.hpp"  // ForTerminal, for the runs' messages
#include "study/compliance_options.hpp"

namespace tolvane {

// The maximum's message one sentence a line, without its empty line.
std::string TerminalMaximumText(const SweepMaximum& maximum, std::int16_t n);

// "NAME: MAX uW/cm2 at D m, N points", and with limits each tier's percent and verdict.
std::string SummaryLine(const std::string& name, const ComplianceSummary& summary, std::int16_t n,
                        const ComplianceOptions& compliance);

// The curve CSV's header line, after the conditions' "#" lines with `comments`; `site` judges
// each antenna at its own frequency.
std::string CurveCsvHeading(const ComplianceOptions& options, std::span<const double> heights,
                            bool site, bool comments);

}  // namespace tolvane
