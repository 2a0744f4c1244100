#include "files/site_file_writer.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "common/text_lines.hpp"

namespace tolvane {
namespace {

// Characters a literal string cannot hold: a quote, control characters other than the tab,
// and the line separators beyond ASCII.
bool NeedsEscapes(std::uint32_t cp) {
  return cp == '\'' || (cp < 0x20 && cp != '\t') || cp == 0x7F || cp == 0x85 || cp == 0x2028 ||
         cp == 0x2029;
}

void AppendEscape(std::string& out, std::uint32_t cp) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
  out += buf;
}

// A text in single quotes as it is when nothing in it needs escaping, else in double quotes
// with escapes, on one line whatever it holds: a multi-line string would lose a leading line
// feed and could not hold three quotes in a row of its own kind.
std::string Quoted(std::string_view s) {
  bool literal = true;
  for (std::size_t i = 0; literal && i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = Utf8SequenceLength(s, i, cp);
    literal = n > 0 && !NeedsEscapes(cp);
    i += n;
  }
  if (literal) return "'" + std::string(s) + "'";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size();) {
    std::uint32_t cp = 0;
    const std::size_t n = Utf8SequenceLength(s, i, cp);
    if (n == 0) {
      // Bytes that are not UTF-8 cannot stand in the file: each becomes the character of its
      // value, so the file stays readable.
      AppendEscape(out, static_cast<unsigned char>(s[i]));
      ++i;
      continue;
    }
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if ((cp < 0x20 && cp != '\t') || cp == 0x7F || cp == 0x85 || cp == 0x2028 || cp == 0x2029) {
          AppendEscape(out, cp);
        } else {
          out.append(s.substr(i, n));
        }
    }
    i += n;
  }
  return out + "\"";
}

std::string Integer(long long v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Whole numbers stay whole in the file, so a type or a count reads back as one; any other
// number is the shortest text that reads back as the same double, marked as a float.
std::string Number(double v) {
  // The range first: converting a double beyond long long's range is undefined.
  if (std::isfinite(v) && std::abs(v) < 1e15 && v == std::trunc(v)) {
    return Integer(static_cast<long long>(v));
  }
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string text(buf, r.ptr);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

void Put(std::string& out, std::string_view key, const std::string& value) {
  out.append(key).append(" = ").append(value) += '\n';
}

}  // namespace

std::string SiteFileText(const SiteDescription& site) {
  // The keys of each table in alphabetical order, as the site files written so far have them.
  std::string out = "# Tolvane site\n";
  if (site.antennas.empty()) Put(out, "antenna", "[]");
  if (site.background) Put(out, "background", Quoted(*site.background));
  Put(out, "distance", Number(site.distance));
  Put(out, "points", Integer(site.points));
  for (const SiteEntry& e : site.antennas) {
    out += "\n[[antenna]]\n";
    // The keys of the plan only where they say more than their defaults, so a site without
    // a plan is written as before.
    if (e.azimuthPattern) Put(out, "azimuth_pattern", Quoted(*e.azimuthPattern));
    if (e.modelPath) {
      Put(out, "frequency", Number(e.frequencyMHz));
      Put(out, "model", Quoted(*e.modelPath));
      Put(out, "name", Quoted(e.name));
      if (e.orientation != 0) Put(out, "orientation", Number(e.orientation));
    } else {
      Put(out, "elements", Number(e.elements));
      Put(out, "frequency", Number(e.frequencyMHz));
      Put(out, "height", Number(e.antennaHeight));
      Put(out, "horizontal_erp", Number(e.horizontalErp));
      Put(out, "name", Quoted(e.name));
      if (e.orientation != 0) Put(out, "orientation", Number(e.orientation));
      Put(out, "spacing", Number(e.spacing));
      Put(out, "type", Integer(e.antennaType));
      Put(out, "vertical_erp", Number(e.verticalErp));
    }
    if (e.x != 0) Put(out, "x", Number(e.x));
    if (e.y != 0) Put(out, "y", Number(e.y));
  }
  if (site.origin) {
    out += "\n[origin]\n";
    Put(out, "latitude", Number(site.origin->latitude));
    Put(out, "longitude", Number(site.origin->longitude));
  }
  for (const SiteReceptor& r : site.receptors) {
    out += "\n[[receptor]]\n";
    if (r.height) Put(out, "height", Number(*r.height));
    Put(out, "name", Quoted(r.name));
    Put(out, "x", Number(r.x));
    Put(out, "y", Number(r.y));
  }
  return out;
}

}  // namespace tolvane
