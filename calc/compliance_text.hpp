#pragma once
// The compliance report as text, shared by the window's message and the batch tool. Its
// numbers have 4 significant digits: enough to compare with a limit, and no more than the
// model's accuracy. UTF-8, lines ended by CR LF.

#include <string>

#include "calc/compliance.hpp"
#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"

namespace tolvane {

inline constexpr const char* kComplianceTitle = "Compliance with Exposure Limits";

// A number rounded to `digits` significant digits, without trailing zeros, in plain decimals
// from 1E-05 up to below 1E+15 and in exponent form ("1.5E+20") beyond. Never locale-formatted.
std::string FormatSignificant(double value, int digits = 4);

// What the user chose the report for.
struct ComplianceChoice {
  LimitStandard standard = LimitStandard::None;
  double frequencyMHz = kDefaultFrequencyMHz;
  DensityUnit unit = DensityUnit::MicrowattsPerCm2;
};

// The standard, the frequency (for a tabled standard), the maximum and where it lies, then
// per tier the limit, the percent, the verdict and the stretches above the limit, and the
// warning on a coarse sweep. Densities in the chosen unit.
std::string ComplianceText(const ComplianceSummary& summary, const ComplianceChoice& choice);

// The one answer the compliance message and the report begin with, on one line: within the
// limits or not, then per tier the worst percent of its limit, where it is, and the distance
// beyond which the curve stays within the limit. Empty without limits.
std::string ComplianceAnswerLine(const ComplianceSummary& summary, LimitStandard standard);

// One tier's stretches above its limit, "from 0 m to 24.57 m", or for one still above the
// limit at the last sample "from 30 m; beyond 100 m: not computed", joined by ", ".
std::string ExceedanceText(const std::vector<ExceedanceRange>& ranges, double lastDistance);

// Why a coarse sweep cannot be trusted, with its sample spacing and the spacing it needs.
std::string CoarseSamplingWarning(const ComplianceSummary& summary);

}  // namespace tolvane
