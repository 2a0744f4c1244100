#pragma once
#include <optional>
#include <string_view>

namespace tolvane {

// Reads the number at the start of a text the way every field and file value is read:
// blanks (space, tab, CR, LF) are skipped wherever they stand, an optional sign, digits with
// "." as the decimal separator, and an optional exponent (e or E, optional sign, digits).
// Reading stops at the first character that cannot continue the number; a text that does
// not begin with a number reads as 0. It never fails: a value beyond the double range reads
// as the largest finite double of its sign, a value too small for it as 0, so no infinity or
// NaN ever reaches a field, a file or a message.
double ParseLenientNumber(std::string_view text);

// What ParseLenientNumber made of a text: the value, whether the text begins with a number,
// and what it left unread, from its first character that is not a blank.
struct LenientReading {
  double value = 0;
  bool number = false;
  std::string_view rest;
};
LenientReading ReadLenientNumber(std::string_view text);

// Whether a strict reading takes a "+" in front of the number ("+-5" never reads).
enum class LeadingPlus { Refused, Taken };

// The one strict reader: the whole text as one finite number in C notation (no blanks, no
// hexadecimal, no "inf" or "nan"), or nothing: for options, cells and files where a typo must
// not pass for a value. The designed files keep the lenient reader above.
std::optional<double> ParseExactNumber(std::string_view text,
                                       LeadingPlus plus = LeadingPlus::Refused);

}  // namespace tolvane
