#pragma once
// What a run says of a model's result on a terminal: the maximum, and a model's one summary
// line in a run of several.

#include <cstdint>
#include <string>

#include "calc/compliance.hpp"
#include "calc/sweep.hpp"
#include "study/compliance_options.hpp"

namespace tolvane {

// The maximum's message one sentence a line, without its empty line.
std::string TerminalMaximumText(const SweepMaximum& maximum, std::int16_t n);

// "NAME: MAX uW/cm2 at D m, N points", and with limits each tier's percent and verdict.
std::string SummaryLine(const std::string& name, const ComplianceSummary& summary, std::int16_t n,
                        const ComplianceOptions& compliance);

}  // namespace tolvane
