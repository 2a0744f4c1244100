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

// The fast writer. For v from about 3.6e-12 up to below 10^15 the decimal exponent comes
// exact from a table kept per binary exponent, and one 64x64-bit product gives the 15 digits
// in its upper half and, in its lower half, the rest of the exact value scaled so that one
// half is 2^63: rounding half to even is a compare. The digits are turned into text three at
// a time from a table, gathered in two 64-bit registers and stored in blocks. The far ends,
// subnormals included, and the few values from 10^15 up to 2^53 take to_chars, which is
// correctly rounded too.
__extension__ typedef unsigned __int128 Wide;

constexpr std::uint64_t kE14 = 100000000000000ULL;
constexpr std::uint64_t kE15 = 1000000000000000ULL;
constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;

// The binary exponents p (v in 2^p..2^(p+1)) the table covers. Below the first one the
// scaled power of five no longer fits in 64 bits; above the last one v is 10^15 or more.
constexpr int kFirstP = -38;
constexpr int kLastP = 49;

// For the doubles m * 2^(p - 52) with p fixed, m in 2^52..2^53-1.
struct Decade {
  // The decimal exponent of v is e0, or e0 + 1 from this mantissa up (2^53: never).
  std::uint64_t threshold;
  // For e = e0 and e0 + 1: 5^(14 - e) << (12 + p + 14 - e), so that m times it is
  // v * 10^(14 - e) * 2^64, exactly. 0 where that does not fit (decimal exponent 15).
  std::uint64_t scale[2];
  int e0;
};

constexpr Wide Pow(Wide base, int k) {
  Wide r = 1;
  for (int i = 0; i < k; ++i) r *= base;
  return r;
}

// 10^e <= 2^p, computed in integers for both signs.
constexpr bool PowerOfTenAtMost(int e, int p) {
  if (e >= 0 && p >= 0) return Pow(10, e) <= Pow(2, p);
  if (e >= 0) return Pow(10, e) * Pow(2, -p) <= 1;
  if (p >= 0) return true;
  return Pow(2, -p) <= Pow(10, -e);
}

constexpr Decade MakeDecade(int p) {
  Decade d{};
  int e0 = (p * 78913) >> 18;
  while (!PowerOfTenAtMost(e0, p)) --e0;
  while (PowerOfTenAtMost(e0 + 1, p)) ++e0;
  d.e0 = e0;
  // The least m with m * 2^(p - 52) >= 10^(e0 + 1).
  const int q = p - 52;  // never positive here
  const int j = e0 + 1;
  const Wide t = j >= 0 ? Pow(10, j) * Pow(2, -q) : (Pow(2, -q) + Pow(10, -j) - 1) / Pow(10, -j);
  d.threshold = t < Pow(2, 53) ? static_cast<std::uint64_t>(t) : std::uint64_t{1} << 53;
  for (int i = 0; i < 2; ++i) {
    const int k = 14 - (e0 + i);
    const int b = 12 + p + k;
    if (k < 0 || b < 0) continue;
    const Wide s = Pow(5, k) << b;
    if (s >> 64 == 0) d.scale[i] = static_cast<std::uint64_t>(s);
  }
  return d;
}

constexpr auto kDecades = [] {
  std::array<Decade, kLastP - kFirstP + 1> t{};
  for (int p = kFirstP; p <= kLastP; ++p) t[p - kFirstP] = MakeDecade(p);
  return t;
}();

// Every entry covers its lower decimal exponent, and the upper one wherever it is reached,
// but for 10^15.
constexpr bool DecadesComplete() {
  for (const Decade& d : kDecades) {
    if (d.scale[0] == 0) return false;
    if (d.scale[1] == 0 && d.threshold != std::uint64_t{1} << 53 && d.e0 + 1 != 15) return false;
  }
  return true;
}
static_assert(DecadesComplete());
static_assert(kDecades.front().e0 == -12 && kDecades.back().e0 == 14);

static_assert(std::endian::native == std::endian::little, "digit blocks are stored low byte first");

// floor(n / d) for every n below 2^50 (the 15-digit values) by one multiply and a shift:
// with m = ceil(2^(64 + s) / d), n * m / 2^(64 + s) exceeds n / d by less than 1 / d for
// such n (the assertion), too little to reach the next integer.
template <std::uint64_t d>
struct Divisor {
  static constexpr int s = [] {
    int s = 0;
    while ((std::uint64_t{1} << (14 + s)) < d) ++s;
    return s;
  }();
  static constexpr std::uint64_t m =
      static_cast<std::uint64_t>(((Wide{1} << (64 + s)) + d - 1) / d);
  static_assert(((Wide{m} * d - (Wide{1} << (64 + s))) << 50) <= (Wide{1} << (64 + s)));
  static std::uint64_t Of(std::uint64_t n) {
    return static_cast<std::uint64_t>((Wide{n} * m) >> (64 + s));
  }
};

// Every number below 1000 as three digits, the first in the lowest byte.
constexpr auto kTriples = [] {
  std::array<std::uint32_t, 1000> t{};
  for (int i = 0; i < 1000; ++i) {
    t[i] = static_cast<std::uint32_t>(('0' + i / 100) | ('0' + i / 10 % 10) << 8 |
                                      ('0' + i % 10) << 16);
  }
  return t;
}();

// How many digits of a group of three count when it is the last that is not zero.
constexpr auto kSignificant = [] {
  std::array<std::uint8_t, 1000> t{};
  for (int i = 1; i < 1000; ++i) t[i] = i % 100 == 0 ? 1 : i % 10 == 0 ? 2 : 3;
  return t;
}();

// Up to 16 significant digits as text, the first in the lowest byte of lo, and how many
// of them count (trailing zeros dropped; at least one).
struct Digits {
  std::uint64_t lo;
  std::uint64_t hi;
  int count;
};

// The 15 digits of a number in 10^14..10^15-1 and a 16th '0'. n is the number or, when
// rounding added one to its last three digits without a carry, the number before that; q3
// is n / 1000 and last the number's last three digits. The five groups of three do not wait
// on one another: a multiply and a table each, side by side.
inline Digits FifteenDigits(std::uint64_t n, std::uint64_t q3, std::uint64_t last) {
  const std::uint64_t q6 = Divisor<1000000>::Of(n);
  const std::uint64_t q9 = Divisor<1000000000>::Of(n);
  const std::uint64_t q12 = Divisor<1000000000000>::Of(n);
  const std::uint64_t g1 = q9 - q12 * 1000;
  const std::uint64_t g2 = q6 - q9 * 1000;
  const std::uint64_t g3 = q3 - q6 * 1000;
  const std::uint64_t middle = kTriples[g2];
  const std::uint64_t lo = kTriples[q12] | std::uint64_t{kTriples[g1]} << 24 | middle << 48;
  const std::uint64_t hi = middle >> 16 | std::uint64_t{kTriples[g3]} << 8 |
                           std::uint64_t{kTriples[last]} << 32 | std::uint64_t{'0'} << 56;
  // The count from the last group that is not zero (the first never is), found from the
  // groups beside the text, so the end of the text does not wait on the text.
  int count = kSignificant[q12];
  count = g1 != 0 ? 3 + kSignificant[g1] : count;
  count = g2 != 0 ? 6 + kSignificant[g2] : count;
  count = g3 != 0 ? 9 + kSignificant[g3] : count;
  count = last != 0 ? 12 + kSignificant[last] : count;
  return {lo, hi, count};
}

inline void Store(char* dst, std::uint64_t lo, std::uint64_t hi) {
  std::memcpy(dst, &lo, 8);
  std::memcpy(dst + 8, &hi, 8);
}

// All the digits at dst with a point after the first `whole` of them (1..15), the point
// and the digits after it written even where no fraction follows: the caller ends the text.
inline void StoreWithPoint(char* dst, const Digits& d, int whole) {
  Store(dst, d.lo, d.hi);
  dst[whole] = '.';
  const Wide all = (Wide{d.hi} << 64) | d.lo;
  const Wide rest = all >> (8 * whole);
  Store(dst + whole + 1, static_cast<std::uint64_t>(rest), static_cast<std::uint64_t>(rest >> 64));
}

// Places the digits with decimal exponent e in the plain or the exponent form.
inline char* Place(char* dst, const Digits& d, int e) {
  if (e >= 0 && e < 15) {
    StoreWithPoint(dst, d, e + 1);
    return dst + (d.count <= e + 1 ? e + 1 : d.count + 1);  // integers end before the point
  }
  if (e < 0 && e >= -5) {
    std::memcpy(dst, "0.00000", 8);
    dst += 1 - e;
    Store(dst, d.lo, d.hi);
    return dst + d.count;
  }
  StoreWithPoint(dst, d, 1);
  dst += d.count > 1 ? d.count + 1 : 1;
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

// Finite v > 0 by its bits: the text by exact integer arithmetic, or nullptr when v lies
// outside the range the table covers.
inline char* WriteNormal(char* dst, std::uint64_t bits) {
  const int p = static_cast<int>(bits >> 52) - 1075 + 52;
  const auto index = static_cast<unsigned>(p - kFirstP);
  if (index >= kDecades.size()) return nullptr;
  const Decade& decade = kDecades[index];
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const bool up = m >= decade.threshold;
  int e = decade.e0 + up;
  // Both loaded and one picked: no load waits on the compare.
  const std::uint64_t scale0 = decade.scale[0];
  const std::uint64_t scale1 = decade.scale[1];
  const Wide t = Wide{m} * (up ? scale1 : scale0);
  const auto floor = static_cast<std::uint64_t>(t >> 64);
  const auto rest = static_cast<std::uint64_t>(t);
  // Up past one half, or at one half onto an even last digit. The step goes into the last
  // three digits only, so the rest of the digits need not wait for it.
  const bool roundUp = (rest | (floor & 1)) > kHalf;
  std::uint64_t q3 = Divisor<1000>::Of(floor);
  std::uint64_t last = floor - q3 * 1000 + roundUp;
  if (floor == 0 || last == 1000) [[unlikely]] {
    if (floor == 0) return nullptr;  // decimal exponent 15: no entry
    std::uint64_t n = floor + roundUp;
    if (n == kE15) {  // rounded up to the next power of ten
      n = kE14;
      ++e;
    }
    q3 = Divisor<1000>::Of(n);
    last = n - q3 * 1000;
    return Place(dst, FifteenDigits(n, q3, last), e);
  }
  return Place(dst, FifteenDigits(floor, q3, last), e);
}

// Every other finite v > 0: 15 significant digits from to_chars' correctly rounded
// scientific form. Kept out of line, so the common path needs no stack frame.
[[gnu::noinline]] char* WriteByToChars(char* dst, double v) {
  char sci[40];
  const auto r = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific, 14);
  char digits[16];
  std::memset(digits, '0', sizeof digits);
  int nd = 0;
  const char* p = sci;
  for (; p < r.ptr && *p != 'e'; ++p) {
    if (*p != '.') digits[nd++] = *p;
  }
  int e = 0;
  std::from_chars(p + 1 + (p[1] == '+'), r.ptr, e);
  while (nd > 1 && digits[nd - 1] == '0') --nd;
  Digits d{0, 0, nd};
  std::memcpy(&d.lo, digits, 8);
  std::memcpy(&d.hi, digits + 8, 8);
  return Place(dst, d, e);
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
  if (char* end = WriteNormal(dst, abs)) [[likely]] {
    return end;
  }
  return WriteByToChars(dst, std::bit_cast<double>(abs));
}

void AppendGeneral(std::string& out, double value) {
  // Written in place: copying from a buffer just stored in blocks would wait on the stores.
  const std::size_t at = out.size();
  out.resize(at + kGeneralRoom);
  const char* end = WriteGeneral(out.data() + at, value);
  out.resize(static_cast<std::size_t>(end - out.data()));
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
  int exponent = std::atoi(p + 1);  // NOLINT(cert-err34-c): p points at to_chars' 'e'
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
