#include "common/number_format.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tolvane {
namespace {

// The plain-decimal range (1E-05 up to below 1E+15) is by far the common one (every curve
// file line), so it is produced directly with exact integer arithmetic and half-to-even
// rounding to 15 significant digits; other values go through to_chars.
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

}  // namespace

void AppendGeneral(std::string& out, double value) {
  if (value > 0 && AppendPlain(out, value)) return;
  if (value < 0 && value > -1e15) {
    const std::size_t mark = out.size();
    out += '-';
    if (AppendPlain(out, -value)) return;
    out.resize(mark);
  }
  if (std::isnan(value) || value == 0.0) {
    out += '0';
    return;
  }
  if (std::isinf(value)) {
    value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
  }
  // 15 significant digits, correctly rounded: d.dddddddddddddde±XX
  char sci[40];
  auto r = std::to_chars(sci, sci + sizeof sci - 1, value, std::chars_format::scientific, 14);
  *r.ptr = '\0';
  const char* p = sci;
  bool negative = (*p == '-');
  if (negative) ++p;
  char digits[15];
  int nd = 0;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  int exponent = std::atoi(p + 1);  // p points at 'e'
  while (nd > 1 && digits[nd - 1] == '0') --nd;

  if (negative) out += '-';
  if (exponent >= -5 && exponent < 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits, static_cast<std::size_t>(nd));
    } else if (nd <= exponent + 1) {
      out.append(digits, static_cast<std::size_t>(nd));
      out.append(static_cast<std::size_t>(exponent + 1 - nd), '0');
    } else {
      out.append(digits, static_cast<std::size_t>(exponent + 1));
      out += '.';
      out.append(digits + exponent + 1, static_cast<std::size_t>(nd - exponent - 1));
    }
    return;
  }
  out += digits[0];
  if (nd > 1) {
    out += '.';
    out.append(digits + 1, static_cast<std::size_t>(nd - 1));
  }
  out += 'E';
  out += exponent < 0 ? '-' : '+';
  int a = std::abs(exponent);
  if (a < 10) out += '0';
  out += std::to_string(a);
}

std::string FormatGeneral(double value) {
  std::string s;
  AppendGeneral(s, value);
  return s;
}

}  // namespace tolvane
