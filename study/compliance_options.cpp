/*
 * Settles which limits a study is judged by and turns down options that contradict each other. The
 * standard in effect is chosen first, its limits are then looked up at the study's frequency, and
 * the conflict check asks for both, so its messages speak of the same choice as the computation.
 */
#include "study/compliance_options.hpp"

#include "common/number_format.hpp"

namespace tolvane {

LimitStandard ComplianceOptions::Standard() const {
  // Values win over a named standard; the conflict check accepts the two together only when the
  // name is Custom.
  if (values) return LimitStandard::Custom;
  return limits.value_or(LimitStandard::None);
}

LimitPair ComplianceOptions::Limits() const {
  return LimitsFor(Standard(), frequencyMHz, values.value_or(LimitPair{}));
}

std::string ComplianceOptionsConflict(const ComplianceOptions& options, bool csv) {
  if (options.values && options.limits && *options.limits != LimitStandard::Custom) {
    return "--limit-values are limits of their own: give them without --limits";
  }
  if (options.check && !options.Compares()) return "--check needs --limits or --limit-values";
  if (options.unitsGiven && !csv) {
    return "--units applies to the --csv curve; the curve-file format is always in uW/cm2";
  }
  if (options.units == DensityUnit::PercentOfGeneralPublic && !options.Compares()) {
    return "--units percent needs --limits or --limit-values";
  }
  // Looked up only now: a standard is in effect here if percent or a check was asked for, but it
  // may lack a tier at this frequency. Percent needs the general public tier, while a check is
  // content with either.
  const LimitPair limits = options.Limits();
  const std::string at = std::string(StandardName(options.Standard())) + " defines no ";
  const std::string frequency = " at " + FormatGeneral(options.frequencyMHz) + " MHz";
  if (options.units == DensityUnit::PercentOfGeneralPublic && !limits.generalPublic) {
    return "--units percent needs a general public limit; " + at + "such limit" + frequency;
  }
  if (options.check && !limits.generalPublic && !limits.occupational) {
    return "--check has nothing to check: " + at + "limit" + frequency;
  }
  return {};
}

}  // namespace tolvane
