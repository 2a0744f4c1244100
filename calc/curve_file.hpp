#pragma once
// The curve file: one line per sample point, " x  P " with a minus sign in place of the
// leading blank of a negative number, CR LF.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Appends the line for one point, CR LF included.
void AppendCurveLine(std::string& out, double x, double p);
std::string CurveLine(double x, double p);

struct CurvePoint {
  double x = 0;
  double p = 0;
};

// Reads the two numbers of one line (separated by blanks, tabs or a comma). Nothing when
// the line does not hold two numbers.
std::optional<CurvePoint> ParseCurveLine(std::string_view line);

// All points of a curve file's bytes; lines that do not hold two numbers are skipped.
std::vector<CurvePoint> ParseCurveFile(std::string_view bytes);

}  // namespace tolvane
