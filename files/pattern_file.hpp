#pragma once
// The antenna pattern file: section headers "[name]" followed by a "Horizontal Data" and a
// "Vertical Data" line of 19 comma-separated relative-field values each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "calc/pattern_table.hpp"

namespace tolvane {

// A pattern file larger than this is refused (Failure(OutOfMemory)) before it is read whole:
// the shipped one is a few kilobytes, and the file is read at every change of type.
inline constexpr std::size_t kMaxPatternFileBytes = std::size_t{16} << 20;

// The whole pattern file. Throws Failure as ReadFileBytes does, and OutOfMemory for a file
// past kMaxPatternFileBytes; std::bad_alloc when memory runs out.
std::string ReadPatternFile(const std::string& path);

// Finds one fixed text (a bracketed section name) in lines, in time linear in each line:
// a name may be as long as the file, and a plain search compares it again at every position.
class SectionHeaderSearch {
 public:
  explicit SectionHeaderSearch(std::string header);
  bool FoundIn(std::string_view line);
  // Byte comparisons made so far, the set-up included.
  std::uint64_t comparisons() const { return comparisons_; }

 private:
  std::string header_;
  // fallback_[k]: the length of the longest proper border of header_'s first k + 1 bytes.
  std::vector<std::size_t> fallback_;
  std::uint64_t comparisons_ = 0;
};

// The names of all section headers in file order (duplicates and empty names included).
// Throws Failure when the file cannot be read or a header line has no "]", OutOfMemory when
// it is too large or memory runs out.
std::vector<std::string> LoadAntennaTypes(const std::string& path);
std::vector<std::string> ParseAntennaTypes(std::string_view bytes);

// Fills the 19 values from a value text. Throws Failure(TooFewValues) when the text has
// fewer than 18 commas; the values stored before that keep their new contents.
void ParsePatternValues(std::string_view valueText, PatternValues& target);

// What a load saw, for a caller that checks a file more strictly than the load itself.
struct PatternReadNotes {
  // The work the search for the section header took.
  std::uint64_t headerComparisons = 0;
  // 1-based numbers of the Horizontal and Vertical lines taken that do not end with a
  // complete number followed by a line end: a file cut short reads as smaller values.
  std::vector<std::size_t> cutLines;
};

// Whether a value text ends with a whole number: digits, after an optional point and digits,
// and a complete exponent; "0.", "1e" and "1e-" are numbers cut short.
bool EndsWithCompleteNumber(std::string_view valueText);

// Loads the section of `name` into the table. Returns false when the file, the section or one
// of its lines is missing or a value text is short; whatever was stored before the failure
// stays stored. Throws nothing but std::bad_alloc, also for a file past kMaxPatternFileBytes.
bool LoadPatternForType(const std::string& path, const std::string& name, PatternTable& table,
                        PatternReadNotes* notes = nullptr);
bool LoadPatternFromBytes(std::string_view bytes, const std::string& name, PatternTable& table,
                          PatternReadNotes* notes = nullptr);

}  // namespace tolvane
