#pragma once
// The antenna pattern file: section headers "[name]" followed by a "Horizontal Data" and a
// "Vertical Data" line of 19 comma-separated relative-field values each.

#include <string>
#include <string_view>
#include <vector>

#include "calc/pattern_table.hpp"

namespace tolvane {

// The names of all section headers in file order (duplicates and empty names included).
// Throws Failure when the file cannot be read or a header line has no "]".
std::vector<std::string> LoadAntennaTypes(const std::string& path);
std::vector<std::string> ParseAntennaTypes(std::string_view bytes);

// Fills the 19 values from a value text. Throws Failure(TooFewValues) when the text has
// fewer than 18 commas; the values stored before that keep their new contents.
void ParsePatternValues(std::string_view valueText, PatternValues& target);

// Loads the section of `name` into the table. Returns false when the file, the section or one
// of its lines is missing or a value text is short; whatever was stored before the failure
// stays stored. Throws nothing but std::bad_alloc.
bool LoadPatternForType(const std::string& path, const std::string& name, PatternTable& table);
bool LoadPatternFromBytes(std::string_view bytes, const std::string& name, PatternTable& table);

}  // namespace tolvane
