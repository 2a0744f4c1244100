/*
 * Rewrites control characters as visible ASCII in one pass, which the three public functions
 * share, differing in where the result goes and whether line feeds survive.
 */
#include "common/control_chars.hpp"

namespace tolvane {
namespace {

constexpr char kHex[] = "0123456789abcdef";

// The length of the C1 control that starts at i (its two UTF-8 bytes), else 0.
std::size_t C1At(std::string_view text, std::size_t i) {
  // A 0xC2 that is the last byte has no second byte to test, so it counts as plain text and is
  // copied unchanged.
  if (i + 1 >= text.size() || static_cast<unsigned char>(text[i]) != 0xC2) return 0;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return next >= 0x80 && next <= 0x9F ? 2 : 0;
}

void Append(std::string& out, std::string_view text, bool keepLineFeeds) {
  std::size_t plain = 0;  // start of the run not yet copied
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t c1 = C1At(text, i);
    if ((!IsControlByte(c) || (keepLineFeeds && c == '\n')) && !c1) {
      ++i;
      continue;
    }
    out.append(text.substr(plain, i - plain));
    if (c1) {
      const auto code = static_cast<unsigned char>(text[i + 1]);
      out += "\\u00";
      out += kHex[code >> 4];
      out += kHex[code & 0xF];
      i += c1;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      ++i;
    }
    plain = i;
  }
  // Copies what follows the last control; when the text ends in one, plain equals the size and
  // this appends nothing.
  out.append(text.substr(plain));
}

}  // namespace

void AppendEscapedControls(std::string& out, std::string_view text) { Append(out, text, false); }

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Append(out, text, false);
  return out;
}

std::string EscapeControlsKeepingLines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  Append(out, text, true);
  return out;
}

}  // namespace tolvane
