#pragma once
#include <cstddef>
#include <string>

namespace tolvane {

// The general number format used wherever a number becomes text (fields, files, messages):
// at most 15 significant digits, no trailing zeros, no leading blank, a leading zero before
// the point of values below 1 ("0.5"). Magnitudes from 1e-5 up to below 1e15 are written as
// plain decimals; smaller and larger ones in exponent form with an upper-case E and a signed
// exponent of at least two digits ("1.5E+20", "2E-07"). Negative zero is written "0". A
// non-finite value (never produced by the program) is written as the nearest finite extreme,
// so no "inf" or "nan" ever appears.
std::string FormatGeneral(double value);

// Appends FormatGeneral(value) to out, without temporary strings.
void AppendGeneral(std::string& out, double value);

// The longest text of the format: "-1.79769313486232E+308".
inline constexpr std::size_t kGeneralMaxLength = 22;
// The room WriteGeneral needs at dst: it stores whole blocks of digits and may write past
// the end of the text, never past this.
inline constexpr std::size_t kGeneralRoom = 40;

// Writes FormatGeneral(value) at dst and returns the end of the text (not terminated). The
// hot path of the curve file: the digits are built in registers and stored in blocks.
char* WriteGeneral(char* dst, double value);

// The same format by the earlier, plainer route (exact 128-bit rounding, a digit at a time,
// to_chars outside the plain range). Kept as the yardstick the fast writer is checked and
// measured against.
void AppendGeneralReference(std::string& out, double value);
std::string FormatGeneralReference(double value);

}  // namespace tolvane
