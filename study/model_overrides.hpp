#pragma once
// Stored values given in place of a model's (the batch tool's command line), and the notes on
// values the lenient reader took in a way its user may not mean.

#include <optional>
#include <string>
#include <vector>

#include "files/batch_model.hpp"

namespace tolvane {

// Stored values given on the command line, as typed; each replaces the model's.
struct ModelOverrides {
  bool Any() const {
    return distance || horizontalErp || verticalErp || antennaHeight || type || elements || spacing;
  }

  std::optional<std::string> distance;
  std::optional<std::string> horizontalErp;
  std::optional<std::string> verticalErp;
  std::optional<std::string> antennaHeight;
  std::optional<std::string> type;  // a 1-based list position or a type's name
  std::optional<std::string> elements;
  std::optional<std::string> spacing;
};

// Empty when every value given is one whole number (a whole count for --elements), else the
// reason naming the option and its value.
std::string CheckOverrideValues(const ModelOverrides& overrides);

// The 0-based position of --type's text: a 1-based position, else a type's name (exact, or
// the one name that differs only in letter case). Nothing, with the reason, when none fits.
std::optional<int> FindAntennaType(const std::string& text, const std::vector<std::string>& types,
                                   const std::string& patternPath, std::string& error);

// Each value given replaces the model's as if typed into its field and the field left, in
// the window's tab order; type is the position FindAntennaType found.
void ApplyOverrides(BatchModel& batch, const ModelOverrides& overrides, std::optional<int> type);

// One note for each value of the model file read as something its text does not say in full
// ("5kW" as 5, "abc" as 0, "1,5" as 1) and for each negative ERP, the file's or an option's.
// `file` names the model in the notes (none when empty).
std::vector<std::string> ReadingNotes(const BatchModel& batch, const ModelOverrides& overrides,
                                      const std::string& file);

}  // namespace tolvane
