#include "calc/curve_file.hpp"

#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// A blank or the minus sign, the number, a blank. -0 is not negative and writes " 0 ".
inline char* WriteCurveNumber(char* dst, double v) {
  if (!(v < 0)) *dst++ = ' ';  // the minus sign takes the blank's place
  dst = WriteGeneral(dst, v);
  *dst = ' ';
  return dst + 1;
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
  // Built whole on the stack and appended once: a curve has up to 32 768 lines.
  char line[2 * (kGeneralRoom + 2) + 2];
  char* end = WriteCurveNumber(line, x);
  end = WriteCurveNumber(end, p);
  end[0] = '\r';
  end[1] = '\n';
  out.append(line, static_cast<std::size_t>(end + 2 - line));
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
