#pragma once
// The batch tool's exposure-limit options: which limits to compare the curve with, at which
// frequency, what to report and in which unit the CSV curve is written.

#include <optional>
#include <string>
#include <string_view>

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

// The option lines of the tool's usage text.
extern const char* const kComplianceUsage;

enum class OptionTaken { No, Yes, Bad };

// The options above, for the tool's option table: name and whether it takes a value.
struct ComplianceOptionName {
  const char* name;
  bool takesValue;
};
extern const ComplianceOptionName kComplianceOptionNames[6];

// Applies the option `name` ("--limits") with its value (nothing for one without a value).
// No when it is not one of these; Bad, with the reason in `error`, for a value that is
// missing or not understood.
OptionTaken ApplyComplianceOption(std::string_view name, std::optional<std::string_view> value,
                                  ComplianceOptions& options, std::string& error);

// The options that only make sense together; empty when they fit, else the reason.
std::string ComplianceOptionsConflict(const ComplianceOptions& options, bool csv);

}  // namespace tolvane
