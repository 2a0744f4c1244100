/*
 * Turns the bytes of a horizontal pattern, CSV or MSI/Planet, into an AzimuthPattern with its
 * points sorted by bearing. Both readers reduce their format to the same rows, so the checks that
 * need the whole table are written once, after them, and can still name a source line. Checks on a
 * single value stay in the readers, before the row is added. Loading from a path adds only the
 * reading and the size limit, then hands the bytes on.
 */
#include "files/site_file_azimuth.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"

namespace tolvane {
namespace {

constexpr std::string_view kHeader = "bearing_deg,field";

// Left in place, the mark's three bytes would stand ahead of the header or keyword on the first
// line.
std::string_view WithoutBom(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

// A value as the message shows it: printable ASCII, cut at 40 characters.
std::string Shown(std::string_view token) {
  std::string out = "\"";
  // Works on bytes, so a two-byte UTF-8 character shows as two question marks.
  for (char c : token.substr(0, 40)) {
    out += (c >= ' ' && c < 0x7F) ? c : '?';
  }
  return out + (token.size() > 40 ? "...\"" : "\"");
}

struct Row {
  double bearing;
  double field;
  // Kept because sorting loses the file's order, and a repeated bearing is reported by line.
  std::size_t line;
};

// The header without blanks, in lower case.
bool IsHeader(std::string_view line) {
  std::string squeezed;
  for (char c : line) {
    if (c == ' ' || c == '\t') continue;
    squeezed += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return squeezed == kHeader;
}

std::vector<Row> ReadCsv(std::string_view bytes, const std::string& file) {
  std::vector<Row> rows;
  LineCursor cursor(bytes);
  std::string_view raw;
  std::size_t lineNo = 0;
  bool headerSeen = false;
  while (cursor.Next(raw)) {
    ++lineNo;
    const std::string_view line = Trim(raw);
    // Skipped lines have already been counted, so messages match the file's own numbering;
    // comments may also precede the header.
    if (line.empty() || line.front() == '#') continue;
    if (!headerSeen) {
      if (!IsHeader(line)) {
        throw ImportError(file, lineNo,
                          "the first line is neither the header bearing_deg,field nor an "
                          "MSI/Planet pattern's keyword");
      }
      headerSeen = true;
      continue;
    }
    std::vector<std::string_view> values;
    // Empty pieces are kept: "10,0.5," splits into three values and is refused.
    for (std::size_t start = 0;;) {
      const std::size_t comma = line.find(',', start);
      values.push_back(
          Trim(line.substr(start, comma == std::string_view::npos ? comma : comma - start)));
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (values.size() != 2) {
      throw ImportError(
          file, lineNo,
          "expected two values (bearing_deg and field), found " + std::to_string(values.size()));
    }
    const std::optional<double> bearing = ParseExactNumber(values[0]);
    if (!bearing)
      throw ImportError(file, lineNo, "bearing " + Shown(values[0]) + " is not a number");
    const std::optional<double> field = ParseExactNumber(values[1]);
    if (!field) throw ImportError(file, lineNo, "field " + Shown(values[1]) + " is not a number");
    // Written as a negated range so that a NaN, which fails every comparison, is refused too. Both
    // 0 and 360 pass, and count as different bearings later.
    if (!(*bearing >= 0 && *bearing <= 360)) {
      throw ImportError(file, lineNo, "bearing " + FormatGeneral(*bearing) + " is outside 0..360");
    }
    if (!(*field >= 0 && *field <= 1)) {
      throw ImportError(file, lineNo,
                        "field " + FormatGeneral(*field) + " is outside 0..1 (a relative field)");
    }
    rows.push_back({*bearing, *field, lineNo});
  }
  // Reached for an empty file or one of only blanks and comments; a header without rows passes
  // here and fails the caller's two-row check.
  if (!headerSeen) throw ImportError(file, 0, "no header bearing_deg,field and no rows");
  return rows;
}

std::vector<Row> ReadMsi(std::string_view bytes, const std::string& file) {
  const MeasuredPattern msi = ReadMsiHorizontal(bytes, file);
  std::vector<Row> rows;
  for (const MeasuredPoint& p : msi.points) {
    // A negative loss means a field above the maximum: -6 dB is a ratio of about 2.
    if (p.field > 1) {
      throw ImportError(file, p.line,
                        "a loss below 0 dB at " + FormatGeneral(p.angle) +
                            " degrees: the HORIZONTAL block gives dB below the maximum");
    }
    rows.push_back({p.angle, p.field, p.line});
  }
  return rows;
}

}  // namespace

AzimuthPattern ReadAzimuthPattern(std::string_view bytes, const std::string& file) {
  bytes = WithoutBom(bytes);
  std::vector<Row> rows = IsMsiPattern(bytes) ? ReadMsi(bytes, file) : ReadCsv(bytes, file);
  if (rows.size() < 2) {
    throw ImportError(file, 0, "fewer than two rows (" + std::to_string(rows.size()) + " found)");
  }
  // Sorting makes equal bearings neighbours, so one pass over adjacent rows finds them: 0, 90, 0
  // becomes 0, 0, 90.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return a.bearing < b.bearing; });
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].bearing == rows[i - 1].bearing) {
      const auto [first, second] = std::minmax(rows[i - 1].line, rows[i].line);
      throw ImportError(file, second,
                        "bearing " + FormatGeneral(rows[i].bearing) +
                            " is given twice (also on line " + std::to_string(first) + ")");
    }
  }
  if (std::all_of(rows.begin(), rows.end(), [](const Row& r) { return r.field == 0; })) {
    throw ImportError(file, 0, "every field is 0: the antenna would radiate nothing");
  }
  std::vector<AzimuthPoint> points;
  points.reserve(rows.size());
  for (const Row& r : rows) points.push_back({r.bearing, r.field});
  return AzimuthPattern(std::move(points));
}

AzimuthPattern LoadAzimuthPattern(const std::string& path) {
  std::string bytes;
  try {
    // One byte beyond the limit is requested so that a file of exactly 16777216 bytes is accepted
    // and a longer one is noticed.
    bytes = ReadFileHead(path, kNoLimit, kLargestAzimuthPattern + 1);
  } catch (const Failure& failure) {
    throw ImportError(path, std::string("cannot be read: ") + failure.description(), failure);
  }
  if (bytes.size() > kLargestAzimuthPattern) {
    throw ImportError(path, 0, "larger than 16 MB: not an azimuth pattern");
  }
  return ReadAzimuthPattern(bytes, path);
}

}  // namespace tolvane
