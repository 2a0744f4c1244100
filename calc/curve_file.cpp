#include "calc/curve_file.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// The curve file is written once per sweep with two numbers a line, so the general number
// format is produced here directly for the plain-decimal range (1E-05 up to below 1E+15),
// with exact integer arithmetic and the same half-to-even rounding to 15 significant
// digits; every other value goes through AppendGeneral. The output is the same either way.
__extension__ typedef unsigned __int128 u128;

constexpr std::uint64_t kTen14 = 100000000000000ULL;
constexpr std::uint64_t kTen15 = 1000000000000000ULL;

constexpr u128 TenTo(int k) {
  u128 p = 1;
  for (int i = 0; i < k; ++i) p *= 10;
  return p;
}
constexpr auto kPow10 = [] {
  std::array<u128, 21> t{};
  for (int k = 0; k <= 20; ++k) t[k] = TenTo(k);
  return t;
}();

// m * 2^q * 10^(14 - e) rounded half to even; q < 0, 0 <= 14 - e <= 20.
inline std::uint64_t Round15(std::uint64_t m, int q, int e) {
  const u128 p = m * kPow10[14 - e];
  const int s = -q;
  if (s >= 128) return 0;
  const u128 n = p >> s;
  const u128 rem = p - (n << s);
  const u128 half = u128{1} << (s - 1);
  std::uint64_t r = static_cast<std::uint64_t>(n);
  if (rem > half || (rem == half && (r & 1))) ++r;
  return r;
}

// Writes v > 0 in the plain form if the general format would; false when it would not.
bool AppendPlain(std::string& out, double v) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0 || biased >= 0x7ff) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = biased - 1075;  // v = m * 2^q
  if (q >= 0) return false;     // 2^52 and more: exponent form
  // floor(log10(2^(q + 52))): the decimal exponent or one less.
  int e = ((q + 52) * 78913) >> 18;
  if (e < -6 || e > 14) return false;
  std::uint64_t n = Round15(m, q, e);
  if (n > kTen15) {
    ++e;
    if (e > 14) return false;
    n = Round15(m, q, e);
  }
  if (n >= kTen15) {  // rounded up to the next power of ten
    n /= 10;
    ++e;
  }
  if (e < -5 || e > 14) return false;

  char digits[15];
  for (int i = 14; i >= 0; --i) {
    digits[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  int nd = 15;
  while (nd > 1 && digits[nd - 1] == '0') --nd;

  if (e < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-e - 1), '0');
    out.append(digits, static_cast<std::size_t>(nd));
  } else if (nd <= e + 1) {
    out.append(digits, static_cast<std::size_t>(nd));
    out.append(static_cast<std::size_t>(e + 1 - nd), '0');
  } else {
    out.append(digits, static_cast<std::size_t>(e + 1));
    out += '.';
    out.append(digits + e + 1, static_cast<std::size_t>(nd - e - 1));
  }
  return true;
}

// A blank or the minus sign, the number, a blank. -0 is not negative and writes " 0 ".
inline void AppendCurveNumber(std::string& out, double v) {
  const bool negative = v < 0;
  out += negative ? '-' : ' ';
  const double a = negative ? -v : v;
  if (!(a > 0) || !AppendPlain(out, a)) AppendGeneral(out, a);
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
