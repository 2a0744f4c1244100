#pragma once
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

// Appends FormatGeneral(value) to out, without temporary strings (the curve file's hot path).
void AppendGeneral(std::string& out, double value);

}  // namespace tolvane
