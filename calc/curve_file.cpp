#include "calc/curve_file.hpp"

#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// A blank or the minus sign, the number, a blank. -0 is not negative and writes " 0 ".
inline void AppendCurveNumber(std::string& out, double v) {
  const bool negative = v < 0;
  out += negative ? '-' : ' ';
  AppendGeneral(out, negative ? -v : v);
  out += ' ';
}

inline bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The next token of `line` from `pos` on; empty at the end of the line.
std::string_view NextToken(std::string_view line, std::size_t& pos) {
  while (pos < line.size() && IsSeparator(line[pos])) ++pos;
  std::size_t start = pos;
  while (pos < line.size() && !IsSeparator(line[pos])) ++pos;
  return line.substr(start, pos - start);
}

}  // namespace

void AppendCurveLine(std::string& out, double x, double p) {
  AppendCurveNumber(out, x);
  AppendCurveNumber(out, p);
  out += kCrLf;
}

std::string CurveLine(double x, double p) {
  std::string s;
  AppendCurveLine(s, x, p);
  return s;
}

std::optional<CurvePoint> ParseCurveLine(std::string_view line) {
  std::size_t pos = 0;
  std::string_view first = NextToken(line, pos);
  std::string_view second = NextToken(line, pos);
  if (second.empty()) return std::nullopt;
  return CurvePoint{ParseLenientNumber(first), ParseLenientNumber(second)};
}

std::vector<CurvePoint> ParseCurveFile(std::string_view bytes) {
  std::vector<CurvePoint> points;
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line)) {
    if (auto point = ParseCurveLine(line)) points.push_back(*point);
  }
  return points;
}

}  // namespace tolvane
