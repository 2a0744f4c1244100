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

// The fast writer. Inside the range where the decimal exponent estimated from the binary
// one lies in -6..14 (all but the far ends), the 15 digits come from one exact 128-bit
// product, rounded half to even from a 16th digit and the bits below it, and are turned
// into text eight at a time in a 64-bit register. The far ends, subnormals included, take
// to_chars, which is correctly rounded too.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kE8 = 100000000ULL;
constexpr std::uint64_t kE14 = 100000000000000ULL;
constexpr std::uint64_t kE15 = 1000000000000000ULL;
constexpr std::uint64_t kE16 = 10000000000000000ULL;
constexpr std::uint64_t kE17 = 100000000000000000ULL;

constexpr auto kWidePow10 = [] {
  std::array<Wide, 22> t{};
  Wide p = 1;
  for (auto& x : t) {
    x = p;
    p *= 10;
  }
  return t;
}();

constexpr std::uint64_t kAsciiZeros = 0x3030303030303030ULL;
static_assert(std::endian::native == std::endian::little, "digit blocks are stored low byte first");

// The eight decimal digits of x < 10^8 as byte values 0..9, the first digit in the lowest
// byte (so that a store gives them in reading order on this little-endian machine). Each
// step splits every lane in two with a multiply-shift that is exact for the lane's range.
inline std::uint64_t EightDigits(std::uint32_t x) {
  const std::uint32_t hi4 = x / 10000;
  std::uint64_t v = hi4 | (static_cast<std::uint64_t>(x - hi4 * 10000) << 32);
  // Lanes of 32 bits below 10^4: quotient and remainder by 100 into lanes of 16 bits.
  std::uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007FULL;
  v = ((v - q * 100) << 16) | q;
  // Lanes of 16 bits below 100: by 10 into bytes.
  q = ((v * 103) >> 10) & 0x000F000F000F000FULL;
  return ((v - q * 10) << 8) | q;
}

// Fifteen digits (n in 10^14..10^15-1) into digits[1..15] of 40, '0' in the others; the
// count of significant digits, trailing zeros dropped.
inline int FifteenDigits(std::uint64_t n, char* digits) {
  const auto hi = static_cast<std::uint32_t>(n / kE8);
  const auto lo = static_cast<std::uint32_t>(n - hi * kE8);
  const std::uint64_t h = EightDigits(hi);
  const std::uint64_t l = EightDigits(lo);
  const std::uint64_t ha = h | kAsciiZeros;
  const std::uint64_t la = l | kAsciiZeros;
  std::memcpy(digits, &ha, 8);
  std::memcpy(digits + 8, &la, 8);
  for (int i = 16; i < 40; i += 8) std::memcpy(digits + i, &kAsciiZeros, 8);  // Place reads blocks
  if (l != 0) return 15 - std::countl_zero(l) / 8;
  return 7 - std::countl_zero(h) / 8;  // hi >= 10^6, never zero
}

// Places the significant digits (digits[0..nd), padded with '0' to 32 readable bytes) with
// decimal exponent e in the plain or the exponent form.
inline char* Place(char* dst, const char* digits, int nd, int e) {
  if (e >= -5 && e < 15) {
    if (e < 0) {
      std::memcpy(dst, "0.00000", 8);
      dst += 1 - e;
      std::memcpy(dst, digits, 16);
      return dst + nd;
    }
    std::memcpy(dst, digits, 16);
    if (nd <= e + 1) return dst + e + 1;  // the digits past nd are zeros already
    dst[e + 1] = '.';
    std::memcpy(dst + e + 2, digits + e + 1, 16);  // a fixed size: no library call
    return dst + nd + 1;
  }
  *dst = digits[0];
  if (nd > 1) {
    dst[1] = '.';
    std::memcpy(dst + 2, digits + 1, 15);
    dst += nd + 1;
  } else {
    ++dst;
  }
  *dst++ = 'E';
  *dst++ = e < 0 ? '-' : '+';
  unsigned a = static_cast<unsigned>(e < 0 ? -e : e);
  if (a >= 100) {
    *dst++ = static_cast<char>('0' + a / 100);
    a %= 100;
  }
  dst[0] = static_cast<char>('0' + a / 10);
  dst[1] = static_cast<char>('0' + a % 10);
  return dst + 2;
}

// Finite v > 0 with biased binary exponent 1..2046: the digits by exact integer arithmetic,
// or nullptr when v lies outside the range this covers.
inline char* WriteNormal(char* dst, std::uint64_t bits) {
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = biased - 1075;  // v = m * 2^q
  // floor(log10(2^(q + 52))): the decimal exponent of v or one less.
  int e = ((q + 52) * 78913) >> 18;
  if (e < -6 || e > 14 || q >= 0) return nullptr;
  // v * 10^(15 - e) lies in 10^15..10^17: 16 or 17 digits and the bits below them.
  const Wide t = m * kWidePow10[15 - e];
  const int s = -q;
  const auto w = static_cast<std::uint64_t>(t >> s);
  const bool sticky = (t & ((Wide{1} << s) - 1)) != 0;
  if (w >= kE17) return nullptr;  // cannot happen; kept for safety over speed
  // Dropping one digit or two, chosen without a branch (which it would be is a coin toss
  // across a curve); constant divisors, so no division instruction.
  const bool two = w >= kE16;
  const std::uint64_t by10 = w / 10;
  const std::uint64_t by100 = w / 100;
  std::uint64_t n = two ? by100 : by10;
  const std::uint64_t div = two ? 100 : 10;
  const std::uint64_t r2 = (w - n * div) * 2;
  e += two;
  n += (r2 > div) | ((r2 == div) & (sticky | (n & 1)));
  if (n == kE15) {  // rounded up to the next power of ten
    n = kE14;
    ++e;
  }
  alignas(8) char digits[40];
  const int nd = FifteenDigits(n, digits);
  return Place(dst, digits + 1, nd, e);
}

// Every other finite v > 0: 15 significant digits from to_chars' correctly rounded
// scientific form.
char* WriteByToChars(char* dst, double v) {
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 14);
  char digits[40];
  std::memset(digits, '0', sizeof digits);
  int nd = 0;
  const char* p = sci;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, e);
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  return Place(dst, digits, nd, e);
}

namespace ref {

// The reference: the plain-decimal range is produced with exact integer arithmetic and
// half-to-even rounding to 15 significant digits; other values go through to_chars.
__extension__ typedef unsigned __int128 u128;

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
bool AppendPlainReference(std::string& out, double v) {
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

}  // namespace ref
}  // namespace

char* WriteGeneral(char* dst, double value) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
  if (magnitude == 0 || magnitude > 0x7ff0000000000000ULL) {  // zero, either sign; NaN
    *dst = '0';
    return dst + 1;
  }
  if (magnitude == 0x7ff0000000000000ULL) {  // infinite: the finite extreme
    bits = (bits & (std::uint64_t{1} << 63)) | 0x7fefffffffffffffULL;
  }
  if (bits >> 63) *dst++ = '-';
  const std::uint64_t abs = bits & ~(std::uint64_t{1} << 63);
  if (abs >= (std::uint64_t{1} << 52)) {
    if (char* end = WriteNormal(dst, abs)) return end;
  }
  return WriteByToChars(dst, std::bit_cast<double>(abs));
}

void AppendGeneral(std::string& out, double value) {
  char text[kGeneralRoom];
  const char* end = WriteGeneral(text, value);
  out.append(text, static_cast<std::size_t>(end - text));
}

std::string FormatGeneral(double value) {
  std::string s;
  AppendGeneral(s, value);
  return s;
}

void AppendGeneralReference(std::string& out, double value) {
  if (value > 0 && ref::AppendPlainReference(out, value)) return;
  if (value < 0 && value > -1e15) {
    const std::size_t mark = out.size();
    out += '-';
    if (ref::AppendPlainReference(out, -value)) return;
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

std::string FormatGeneralReference(double value) {
  std::string s;
  AppendGeneralReference(s, value);
  return s;
}

}  // namespace tolvane
