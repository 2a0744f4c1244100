#pragma once
// What a study is compared with: the limits (a standard or values of one's own), the frequency
// they are taken at, what is reported and the unit the curve is shown in; and the rules of
// which of these go together.

#include <optional>
#include <string>

#include "calc/density_units.hpp"
#include "calc/exposure_limits.hpp"

namespace tolvane {

struct ComplianceOptions {
  std::optional<LimitStandard> limits;  // --limits
  std::optional<LimitPair> values;      // --limit-values, uW/cm^2
  double frequencyMHz = kDefaultFrequencyMHz;
  bool json = false;   // the summary on standard output instead of the curve
  bool check = false;  // exit status 3 when a tier is exceeded
  DensityUnit units = DensityUnit::MicrowattsPerCm2;
  bool unitsGiven = false;

  // The standard in effect: custom values make it Custom.
  LimitStandard Standard() const;
  LimitPair Limits() const;
  bool Compares() const { return Standard() != LimitStandard::None; }
};

// The options that only make sense together; empty when they fit, else the reason. `csv`:
// the curve is written in a unit (CSV, a picture or a plan).
std::string ComplianceOptionsConflict(const ComplianceOptions& options, bool csv);

}  // namespace tolvane
