#pragma once
// The batch tool's options of a study (other evaluation heights, the spatial average, sites, the
// field map and the plan): their usage lines, their values and which of them go together.

#include <optional>
#include <string>
#include <string_view>

#include "cli/compliance_options.hpp"
#include "study/study_options.hpp"

namespace tolvane {

extern const char* const kStudyUsage;

// --height ... --plan-step, for the tool's option table.
extern const ComplianceOptionName kStudyOptionNames[9];

// As ApplyComplianceOption, for these options.
OptionTaken ApplyStudyOption(std::string_view name, std::optional<std::string_view> value,
                             StudyOptions& options, std::string& error);

// Empty when the options fit together (and with a MODEL argument or not), else the reason.
std::string StudyOptionsConflict(const StudyOptions& options, bool haveModel);

}  // namespace tolvane
