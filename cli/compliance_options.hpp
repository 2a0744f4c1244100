#pragma once
// The batch tool's exposure-limit options on its command line: their usage lines and the
// reading of their values.

#include <optional>
#include <string>
#include <string_view>

#include "study/compliance_options.hpp"

namespace tolvane {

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

}  // namespace tolvane
