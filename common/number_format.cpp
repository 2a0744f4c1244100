#include "common/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace tolvane {

void AppendGeneral(std::string& out, double value) {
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
