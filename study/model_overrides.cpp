/*
 * Puts values from the command line in place of a model's own and tells how doubtful numbers were
 * read. One table ties each field to its option, its label and its line in the model file, and the
 * checking, applying and noting all walk it. Values are to be checked before they are applied,
 * because applying does not test them. A type is first resolved from its name or position to an
 * index, which is then applied together with the values.
 */
#include "study/model_overrides.hpp"

#include <cctype>
#include <cmath>

#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// The member pointer lets one loop reach every override: overrides.*f.value is the text given for
// that row, if any.
struct FieldInfo {
  ModelField field;
  const char* option;
  const char* label;  // as in the model file
  int line;
  std::optional<std::string> ModelOverrides::*value;
};

// The order of the rows matters: ApplyOverrides sets the fields in this order and selects the
// antenna type when it comes to Elements.
constexpr FieldInfo kFields[] = {
    {ModelField::Distance, "--distance", "Distance (meters)", 1, &ModelOverrides::distance},
    {ModelField::HorizontalErp, "--herp", "Horizontal ERP (W)", 2, &ModelOverrides::horizontalErp},
    {ModelField::VerticalErp, "--verp", "Vertical ERP (W)", 3, &ModelOverrides::verticalErp},
    {ModelField::AntennaHeight, "--antenna-height", "Antenna Height (m)", 4,
     &ModelOverrides::antennaHeight},
    {ModelField::Elements, "--elements", "Number of Elements", 6, &ModelOverrides::elements},
    {ModelField::Spacing, "--spacing", "Element Spacing", 7, &ModelOverrides::spacing},
};

bool IsErp(ModelField f) { return f == ModelField::HorizontalErp || f == ModelField::VerticalErp; }

std::string Trimmed(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required, as tolower is undefined for negative values, which
  // bytes of UTF-8 letters can be.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string CheckOverrideValues(const ModelOverrides& overrides) {
  for (const FieldInfo& f : kFields) {
    const std::optional<std::string>& value = overrides.*f.value;
    if (!value) continue;
    // The whole text must be read, so that what is swept is what was typed.
    const LenientReading r = ReadLenientNumber(*value);
    // For Elements, 8.5 is refused because truncation changes it, while 8.0 passes as whole.
    const bool whole = std::trunc(r.value) == r.value;
    if (!r.number || !r.rest.empty() || (f.field == ModelField::Elements && !whole)) {
      return std::string(f.option) + " takes " +
             (f.field == ModelField::Elements ? "a whole number" : "a number") + ", not \"" +
             *value + "\"";
    }
  }
  return {};
}

std::optional<int> FindAntennaType(const std::string& text, const std::vector<std::string>& types,
                                   const std::string& patternPath, std::string& error) {
  const std::string count = std::to_string(types.size()) + (types.size() == 1 ? " type" : " types");
  // Digits alone are a position, even if a type bears that name. Nine digits at most fit an
  // unsigned long, so stoul cannot overflow; a longer run of digits is looked up as a name.
  if (!text.empty() && text.size() <= 9 &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    const unsigned long position = std::stoul(text);
    // Positions count from 1 and the result from 0: "3" gives 2. "0" falls through to the error.
    if (position >= 1 && position <= types.size()) return static_cast<int>(position - 1);
    error = "--type " + text + ": the pattern file " + patternPath + " has " + count;
    return std::nullopt;
  }
  std::optional<int> folded;
  int foldedCount = 0;
  for (std::size_t i = 0; i < types.size(); ++i) {
    // Type names are held in Windows-1252 and must become UTF-8 before they are compared with the
    // text.
    const std::string name = Cp1252ToUtf8(types[i]);
    // An exact match wins at once, even after matches in other letter case; of equal names the
    // first is taken.
    if (name == text) return static_cast<int>(i);
    if (Lower(name) == Lower(text)) {
      folded = static_cast<int>(i);
      ++foldedCount;
    }
  }
  // A match in other letter case counts only when it is the only one. For "abc", a lone "ABC" is
  // found, but "ABC" and "Abc" together are refused.
  if (foldedCount == 1) return folded;
  error = "--type \"" + text + "\": " +
          (foldedCount > 1 ? "more than one type of the pattern file " + patternPath +
                                 " has this name in other letter case"
                           : "no type of the pattern file " + patternPath + " has this name");
  return std::nullopt;
}

void ApplyOverrides(BatchModel& batch, const ModelOverrides& overrides, std::optional<int> type) {
  for (const FieldInfo& f : kFields) {
    // Stands before the test for a value, so the type is selected even when no element count is
    // given. Elements and Spacing are written afterwards, so values given for them are not
    // overwritten by the selection.
    if (f.field == ModelField::Elements && type) batch.SelectAntennaType(*type);
    const std::optional<std::string>& value = overrides.*f.value;
    if (!value) continue;
    if (f.field == ModelField::Distance) {
      batch.model.SetDistance(*value);
    } else {
      batch.model.Text(f.field) = *value;
    }
    // Each field is followed by its leaving step, as if typed into the form, and the next field
    // starts from the resulting model.
    batch.model = batch.model.AfterLeaving(f.field);
  }
}

std::vector<std::string> ReadingNotes(const BatchModel& batch, const ModelOverrides& overrides,
                                      const std::string& file) {
  std::vector<std::string> notes;
  for (const FieldInfo& f : kFields) {
    const std::optional<std::string>& given = overrides.*f.value;
    if (given) {
      // A given value replaces the file's text, so the file's line is not looked at.
      // CheckOverrideValues already refuses text that is not read whole, which leaves only the
      // sign to mention.
      if (IsErp(f.field) && ParseLenientNumber(*given) < 0) {
        notes.push_back(std::string(f.option) + " " + *given + " is a negative ERP");
      }
      continue;
    }
    const std::optional<std::string>& raw = batch.valueTexts[static_cast<int>(f.field)];
    if (!raw) continue;
    const LenientReading r = ReadLenientNumber(*raw);
    const std::string where = file + (file.empty() ? "line " : " line ") + std::to_string(f.line) +
                              ": " + f.label + " \"" + Cp1252ToUtf8(Trimmed(*raw)) + "\"";
    const std::string value = FormatGeneral(r.value);
    // Order matters: ",5" does not begin with a number and is noted here as 0, while "1,5" is read
    // as 1 and goes to the comma case. Blank text with nothing left over gets no note.
    if (!r.number && !r.rest.empty()) {
      notes.push_back(where + " is read as 0: it does not begin with a number");
    } else if (!r.rest.empty() && r.rest.front() == ',') {
      notes.push_back(where + " is read as " + value + ": the decimal separator is \".\"");
    } else if (!r.rest.empty()) {
      notes.push_back(where + " is read as " + value + ": the reading stops at \"" +
                      Cp1252ToUtf8(Trimmed(r.rest)) + "\"");
    }
    // Separate from the chain above, so "-5 W" can give two notes: where the reading stops and
    // that the ERP is negative.
    if (IsErp(f.field) && r.value < 0) notes.push_back(where + " is a negative ERP");
  }
  return notes;
}

}  // namespace tolvane
