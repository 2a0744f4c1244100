#include "common/lenient_number.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tolvane {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value, and in `used` the count of characters of the text the number takes (blanks
// inside and before it included).
double ReadLenient(std::string_view text, std::size_t& used) {
  // Gather the number's characters, blanks removed, into a compact buffer.
  std::string buf;
  buf.reserve(32);
  std::size_t pos = 0;
  auto peek = [&]() -> char {
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
    return pos < text.size() ? text[pos] : '\0';
  };

  bool negative = false;
  char c = peek();
  if (c == '+' || c == '-') {
    negative = (c == '-');
    ++pos;
    c = peek();
  }

  std::string mantissa;
  long leadingDigits = 0;  // significant digits before the point, for range decisions
  bool seenNonZero = false;
  long zerosAfterPoint = 0;  // zeros after the point before the first significant digit
  bool anyDigit = false;
  while (IsDigit(c = peek())) {
    mantissa += c;
    anyDigit = true;
    if (c != '0') seenNonZero = true;
    if (seenNonZero) ++leadingDigits;
    ++pos;
  }
  if (c == '.') {
    ++pos;
    mantissa += '.';
    while (IsDigit(c = peek())) {
      mantissa += c;
      anyDigit = true;
      if (c != '0') {
        seenNonZero = true;
      } else if (!seenNonZero) {
        ++zerosAfterPoint;
      }
      ++pos;
    }
  }
  if (!anyDigit) {  // "", ".", "+", letters: 0
    used = 0;
    return 0.0;
  }

  long exponent = 0;
  if (c == 'e' || c == 'E') {
    std::size_t save = pos;
    ++pos;
    char s = peek();
    bool expNegative = false;
    if (s == '+' || s == '-') {
      expNegative = (s == '-');
      ++pos;
    }
    bool expDigit = false;
    while (IsDigit(c = peek())) {
      expDigit = true;
      if (exponent < 100000) exponent = exponent * 10 + (c - '0');
      ++pos;
    }
    if (!expDigit) {
      pos = save;  // "1e" or "1e+" reads as 1
      exponent = 0;
    } else if (expNegative) {
      exponent = -exponent;
    }
  }
  used = pos;
  if (!seenNonZero) return 0.0;  // "0.000", "0e5"

  buf = mantissa;
  if (exponent != 0) buf += 'e' + std::to_string(exponent);
  double value = 0.0;
  auto [ptr, ec] =
      std::from_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range || !std::isfinite(value)) {
    // Decimal magnitude of the number decides between too large and too small.
    long magnitude = (leadingDigits > 0 ? leadingDigits : -zerosAfterPoint) + exponent;
    value = magnitude > 0 ? std::numeric_limits<double>::max() : 0.0;
  } else if (ec != std::errc()) {
    value = 0.0;
  }
  return negative ? -value : value;
}

}  // namespace

double ParseLenientNumber(std::string_view text) {
  std::size_t used = 0;
  return ReadLenient(text, used);
}

LenientReading ReadLenientNumber(std::string_view text) {
  LenientReading r;
  std::size_t used = 0;
  r.value = ReadLenient(text, used);
  r.number = used > 0;
  std::string_view rest = text.substr(used);
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  r.rest = rest;
  return r;
}

std::optional<double> ParseExactNumber(std::string_view text, LeadingPlus plus) {
  if (plus == LeadingPlus::Taken && !text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  double v = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace tolvane
