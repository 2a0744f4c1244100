/*
 * Turns a measured antenna pattern, an MSI file or a table of depression angles, into the
 * horizontal and vertical values of a pattern type. The readers check each line strictly and
 * collect points of angle, relative field and line number, sorted by angle. SamplePattern then
 * interpolates at the table's steps, and ConvertPatterns scales the result and refuses a table
 * that would be written as all zeros. Losses in dB become fields while they are read, so sampling
 * and scaling work on fields alone; the line numbers let a later refusal still point into the
 * file.
 */
#include "files/pattern_import.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"
#include "files/safe_write.hpp"

namespace tolvane {
namespace {

// Pattern files are a few kilobytes; anything this large is not one.
constexpr std::size_t kMaxInputBytes = 16u << 20;
// An MSI block of more lines than this is a damaged count, not a finer pattern.
constexpr long kMaxBlockLines = 1000000;

std::string Show(double value) { return FormatGeneral(value); }

// Six digits are enough to find the value in the file.
std::string Short(double value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", value);
  return buf;
}

std::string Quoted(std::string_view text) {
  // The cut comes before the conversion, while a character is one byte, so it cannot fall inside a
  // UTF-8 sequence.
  return "\"" + Cp1252ToUtf8(text.substr(0, 60)) + (text.size() > 60 ? "...\"" : "\"");
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return u;
}

std::optional<double> StrictNumber(std::string_view token) {
  return ParseExactNumber(token, LeadingPlus::Taken);
}

// A line of blanks alone gives an empty list, so a caller has to rule that out before it looks at
// the first token.
std::vector<std::string_view> SplitBlanks(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

// Comma- or semicolon-separated when the line has either, otherwise blank-separated. An empty
// value between separators stays an empty token, so it is reported rather than skipped.
std::vector<std::string_view> SplitTableLine(std::string_view s) {
  if (s.find_first_of(",;") == std::string_view::npos) return SplitBlanks(s);
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (true) {
    std::size_t sep = s.find_first_of(",;", start);
    // "5,,1" gives "5", "" and "1", and "5,1," ends with an empty token; ReadTable counts three
    // values in both and refuses the line.
    out.push_back(Trim(s.substr(start, sep == std::string_view::npos ? sep : sep - start)));
    if (sep == std::string_view::npos) break;
    start = sep + 1;
  }
  return out;
}

// The divisor is 20 because the result is a field, not a power: 0 dB gives 1, 20 dB gives 0.1, and
// a negative loss gives a field above 1.
double FieldFromLoss(double lossDb) { return std::pow(10.0, -lossDb / 20.0); }

std::string_view WithoutBom(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  return bytes;
}

// Starts from 0, so a pattern of zeros gives 0, which ConvertPatterns refuses to normalise by.
double LargestField(const MeasuredPattern& p) {
  double m = 0;
  for (const auto& point : p.points) m = std::max(m, point.field);
  return m;
}

// Sorts by angle and refuses an angle given twice.
void SortPoints(MeasuredPattern& p) {
  std::stable_sort(
      p.points.begin(), p.points.end(),
      [](const MeasuredPoint& a, const MeasuredPoint& b) { return a.angle < b.angle; });
  for (std::size_t i = 1; i < p.points.size(); ++i) {
    // After sorting, equal angles are neighbours. Refusing them also keeps the divisor in
    // SamplePattern, the distance between two neighbouring points, from being 0.
    if (p.points[i].angle == p.points[i - 1].angle) {
      // The error is placed on the later line of the file and names the earlier one. Both names
      // are references into the points, which stay unchanged until the throw.
      const auto& [first, second] = std::minmax(p.points[i - 1].line, p.points[i].line);
      throw ImportError(p.file, second,
                        "angle " + Show(p.points[i].angle) + " is given twice (also on line " +
                            std::to_string(first) + ")");
    }
  }
}

// A single line whose first word is one of these, in upper or lower case, makes the whole file
// MSI. Callers remove a byte order mark first, since it would stick to the first word and hide a
// NAME line.
bool IsMsi(std::string_view bytes) {
  LineCursor cursor(bytes);
  std::string_view line;
  while (cursor.Next(line)) {
    const auto tokens = SplitBlanks(line);
    if (tokens.empty()) continue;
    const std::string word = Upper(tokens[0]);
    if (word == "NAME" || word == "HORIZONTAL" || word == "VERTICAL") return true;
  }
  return false;
}

// The VERTICAL block's points, or with `horizontal` the HORIZONTAL block's.
MeasuredPattern ReadMsi(std::string_view bytes, const std::string& file, bool horizontal = false) {
  MeasuredPattern p;
  p.file = file;
  p.format = MeasuredPattern::Format::Msi;
  p.lossInDb = true;

  enum class Block { None, Horizontal, Vertical };
  Block block = Block::None;
  // Data lines the current block still owes. While it is above 0, each line that is not blank must
  // be data; at 0, only keywords are accepted. The lines read so far are therefore declared -
  // remaining.
  long remaining = 0;
  long declared = 0;
  std::size_t blockLine = 0;
  bool haveHorizontal = false;
  bool haveVertical = false;
  // Both blocks are read and checked whichever one is asked for, so a damaged HORIZONTAL block
  // refuses the file even when only the vertical points are wanted.
  std::vector<MeasuredPoint> horizontalPoints;
  std::size_t horizontalLine = 0;

  auto blockName = [&] { return block == Block::Vertical ? "VERTICAL" : "HORIZONTAL"; };
  auto shortBlock = [&](std::size_t line) {
    throw ImportError(file, line,
                      std::string("the ") + blockName() + " block (line " +
                          std::to_string(blockLine) + ") ends after " +
                          std::to_string(declared - remaining) + " of its " +
                          std::to_string(declared) + " lines");
  };

  LineCursor cursor(WithoutBom(bytes));
  std::string_view raw;
  std::size_t lineNo = 0;
  while (cursor.Next(raw)) {
    ++lineNo;
    const std::string_view line = Trim(raw);
    if (line.empty()) continue;
    const auto tokens = SplitBlanks(line);
    const bool numeric = StrictNumber(tokens[0]).has_value();

    if (remaining > 0) {
      // A word where data is due means that the block is shorter than its count. This test also
      // guarantees that the angle below has a value to dereference.
      if (!numeric) shortBlock(lineNo);
      if (tokens.size() != 2) {
        throw ImportError(file, lineNo,
                          "expected an angle and a loss in dB, found " +
                              std::to_string(tokens.size()) + " values");
      }
      const double angle = *StrictNumber(tokens[0]);
      const auto loss = StrictNumber(tokens[1]);
      if (!loss) throw ImportError(file, lineNo, "loss " + Quoted(tokens[1]) + " is not a number");
      // 360 is refused because it is the same direction as 0, and SamplePattern closes the circle
      // itself. The negated form would refuse a NaN as well.
      if (!(angle >= 0 && angle < 360)) {
        throw ImportError(file, lineNo,
                          "angle " + Show(angle) + " is outside its range (0 to below 360)");
      }
      MeasuredPoint point{angle, FieldFromLoss(*loss), lineNo};
      (block == Block::Vertical ? p.points : horizontalPoints).push_back(point);
      --remaining;
      continue;
    }

    // A block longer than its count ends here too: after "VERTICAL 360", the 361st data line is
    // refused.
    if (numeric) {
      throw ImportError(file, lineNo, "a data line outside a HORIZONTAL or VERTICAL block");
    }
    const std::string word = Upper(tokens[0]);
    const std::string_view rest = Trim(line.substr(tokens[0].size()));
    if (word == "HORIZONTAL" || word == "VERTICAL") {
      block = word == "VERTICAL" ? Block::Vertical : Block::Horizontal;
      bool& seen = block == Block::Vertical ? haveVertical : haveHorizontal;
      if (seen) throw ImportError(file, lineNo, "a second " + word + " block");
      seen = true;
      const auto count = tokens.size() == 2 ? StrictNumber(tokens[1]) : std::nullopt;
      // The count is checked while it is still a double, so the cast below is exact and cannot
      // overflow. "360.5", 0 and a header with extra words are all refused.
      if (!count || *count < 1 || *count > kMaxBlockLines || *count != std::floor(*count)) {
        throw ImportError(file, lineNo,
                          word + " must be followed by its number of lines, found " + Quoted(rest));
      }
      declared = remaining = static_cast<long>(*count);
      blockLine = lineNo;
      if (block == Block::Horizontal) horizontalLine = lineNo;
    } else if (word == "NAME") {
      p.name = std::string(rest);
    } else if (word == "FREQUENCY") {
      p.frequency = std::string(rest);
    } else if (word == "GAIN") {
      p.gain = std::string(rest);
    }
    // Every other keyword (TILT, POLARIZATION, COMMENT, ...) says nothing the table needs.
  }
  // The file ended inside a block, which the loop can't notice because no further line came.
  if (remaining > 0) shortBlock(lineNo);
  if (horizontal) {
    if (!haveHorizontal) {
      throw ImportError(file, 0, "no HORIZONTAL block (the azimuth pattern) in the file");
    }
    if (horizontalPoints.size() < 2) {
      throw ImportError(file, horizontalLine, "the HORIZONTAL block has fewer than two points");
    }
    // The vertical points collected in p are dropped here; from now on p describes the azimuth
    // pattern only.
    p.points = std::move(horizontalPoints);
    SortPoints(p);
    return p;
  }
  if (!haveVertical) {
    throw ImportError(file, 0, "no VERTICAL block (the elevation pattern) in the file");
  }
  if (p.points.size() < 2) {
    throw ImportError(file, blockLine, "the VERTICAL block has fewer than two points");
  }
  SortPoints(p);
  p.horizontalBlockPoints = horizontalPoints.size();
  return p;
}

MeasuredPattern ReadTable(std::string_view bytes, const std::string& file, TableUnit unit) {
  MeasuredPattern p;
  p.file = file;
  p.format = MeasuredPattern::Format::Table;
  p.lossInDb = unit == TableUnit::LossDb;
  bool everyLossAtMostZero = true;
  const char* second = unit == TableUnit::LossDb ? "loss in dB" : "relative field";

  LineCursor cursor(WithoutBom(bytes));
  std::string_view raw;
  std::size_t lineNo = 0;
  bool headerSeen = false;
  while (cursor.Next(raw)) {
    ++lineNo;
    const std::string_view line = Trim(raw);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    const auto tokens = SplitTableLine(line);
    const auto angle = StrictNumber(tokens[0]);
    // Just one line without a leading number is taken as column names, and only before the first
    // point. It may have a different number of columns, so this comes before the count of values.
    if (!angle && !headerSeen && p.points.empty()) {
      headerSeen = true;  // column names
      continue;
    }
    if (tokens.size() != 2) {
      throw ImportError(file, lineNo,
                        std::string("expected two values (depression angle and ") + second +
                            "), found " + std::to_string(tokens.size()));
    }
    if (!angle) {
      throw ImportError(file, lineNo, "angle " + Quoted(tokens[0]) + " is not a number");
    }
    const auto value = StrictNumber(tokens[1]);
    if (!value) {
      throw ImportError(file, lineNo,
                        std::string(second) + " " + Quoted(tokens[1]) + " is not a number");
    }
    // Angles above the horizon are accepted although the table starts at 0: they serve as
    // neighbours for interpolation and count towards the largest field.
    if (!(*angle >= -90 && *angle <= 90)) {
      throw ImportError(
          file, lineNo,
          "angle " + Show(*angle) + " is outside its range (-90 to 90 degrees below the horizon)");
    }
    double field = *value;
    if (unit == TableUnit::LossDb) {
      field = FieldFromLoss(*value);
      everyLossAtMostZero = everyLossAtMostZero && *value <= 0;
    } else if (field < 0) {
      // A field above 1 is let through here, because normalising may still bring it down; without
      // normalising, CheckAtMostOne refuses it.
      throw ImportError(file, lineNo, "relative field " + Show(field) + " is below 0");
    }
    p.points.push_back({*angle, field, lineNo});
  }
  if (p.points.size() < 2) {
    throw ImportError(file, 0,
                      "fewer than two points (" + std::to_string(p.points.size()) + " found)");
  }
  // Levels written as negative dB below the maximum would come out as a pattern turned
  // upside down once normalised.
  if (p.lossInDb && everyLossAtMostZero && LargestField(p) > 1) {
    // Levels of 0, -3 and -10 would give fields of about 1, 1.41 and 3.16, the weakest direction
    // coming out strongest. A table of 0 dB throughout has a largest field of 1 and is accepted.
    throw ImportError(file, 0,
                      "every loss is 0 dB or below: these look like levels in dB, but the "
                      "column is read as losses, which are positive below the maximum");
  }
  SortPoints(p);
  const double low = p.points.front().angle;
  const double high = p.points.back().angle;
  // SamplePattern relies on this: with points at or beyond both ends, each table angle has a
  // measured point or a neighbour on either side.
  if (low > 0 || high < 90) {
    throw ImportError(file, 0,
                      "the angles reach from " + Show(low) + " to " + Show(high) +
                          " degrees; the table needs 0 to 90");
  }
  return p;
}

void CheckAtMostOne(const MeasuredPattern& p) {
  for (const auto& point : p.points) {
    if (point.field > 1) {
      std::string value = "relative field " + Short(point.field);
      // Turns the field back into the loss the user wrote: a field of 1.4125 is shown as a loss of
      // about -3 dB.
      if (p.lossInDb) value += " (a loss of " + Short(-20 * std::log10(point.field)) + " dB)";
      throw ImportError(p.file, point.line,
                        value + " at " + Show(point.angle) +
                            " degrees is above 1 (normalising scales the pattern so that its "
                            "largest field is 1)");
    }
  }
}

PatternValues Scaled(PatternValues v, double scale) {
  for (double& x : v) x *= scale;
  return v;
}

// Whether every value of a table is 0 as the pattern file holds it (4 decimals): an antenna
// of that type radiates nothing, and every curve of it would be 0 with no maximum to place.
bool WrittenAsZero(const PatternValues& values) {
  for (double x : values) {
    char text[32];
    // Formatting the value, rather than comparing it with a limit, follows the rounding of the
    // file itself: 0.00004 counts as zero, 0.00006 does not.
    std::snprintf(text, sizeof text, "%.4f", x);
    if (std::string_view(text) != "0.0000") return false;
  }
  return true;
}

void RefuseZeroTable(const PatternValues& values, const MeasuredPattern& from, const char* table) {
  // A pattern with nonzero points can still be refused here, for instance a narrow lobe at 2
  // degrees with 0 at each 5 degree step.
  if (!WrittenAsZero(values)) return;
  std::string reason = std::string("every field of ") + table +
                       " is 0 at 0, 5, ... 90 degrees (to the 4 decimals a pattern file "
                       "holds): an antenna of this type would radiate nothing";
  if (from.lossInDb) reason += "; check that the losses are in dB and positive below the maximum";
  throw ImportError(from.file, 0, reason);
}

}  // namespace

ImportError::ImportError(std::string file, std::size_t line, std::string reason, FailureKind kind,
                         int systemError)
    : Failure(kind, file, systemError),
      file_(std::move(file)),
      line_(line),
      reason_(std::move(reason)),
      message_(file_ + ": " + (line_ ? "line " + std::to_string(line_) + ": " : "") + reason_) {}

// Keeps the kind and system error of the cause, so a caller can still tell failures apart by kind.
ImportError::ImportError(std::string file, std::string reason, const Failure& cause)
    : ImportError(std::move(file), 0, std::move(reason), cause.kind(), cause.systemError()) {}

MeasuredPattern ReadMeasuredPattern(std::string_view bytes, const std::string& file,
                                    TableUnit unit) {
  bytes = WithoutBom(bytes);
  // The content decides the format, not the file name. The unit matters for tables only, as MSI
  // values are read as losses in dB.
  return IsMsi(bytes) ? ReadMsi(bytes, file) : ReadTable(bytes, file, unit);
}

bool IsMsiPattern(std::string_view bytes) { return IsMsi(WithoutBom(bytes)); }

MeasuredPattern ReadMsiHorizontal(std::string_view bytes, const std::string& file) {
  return ReadMsi(WithoutBom(bytes), file, true);
}

MeasuredPattern LoadMeasuredPattern(const std::string& path, TableUnit unit) {
  std::string bytes;
  try {
    // Reading stops one byte past the limit, which is enough for the size test below without
    // holding a huge file.
    bytes = ReadFileHead(path, kNoLimit, kMaxInputBytes + 1);
  } catch (const Failure& failure) {
    throw ImportError(path, FailureReason(failure), failure);
  }
  if (bytes.size() > kMaxInputBytes) {
    throw ImportError(path, 0, "larger than 16 MB: not a pattern file");
  }
  return ReadMeasuredPattern(bytes, path, unit);
}

// Needs points sorted by angle with none repeated, as the readers leave them. A table must also
// reach from 0 to 90, while an MSI pattern is treated as a closed circle.
PatternValues SamplePattern(const MeasuredPattern& pattern) {
  const auto& pts = pattern.points;
  const bool circular = pattern.format == MeasuredPattern::Format::Msi;
  PatternValues out{};
  for (int k = 0; k < kPatternPoints; ++k) {
    const double angle = kPatternStepDegrees * k;
    auto next = std::lower_bound(pts.begin(), pts.end(), angle,
                                 [](const MeasuredPoint& p, double a) { return p.angle < a; });
    // A measured point on the step is taken as it is. This also covers a table that starts exactly
    // at 0 or ends exactly at 90, where one neighbour is missing.
    if (next != pts.end() && next->angle == angle) {
      out[k] = next->field;
      continue;
    }
    // The neighbours on either side; on a full circle they may lie across 0/360.
    double a0, f0, a1, f1;
    if (next == pts.begin()) {
      if (!circular) throw std::logic_error("table does not start at 0");
      // With points at 359 and 1 degrees, step 0 lies between -1 and 1, so the distances below
      // come out right across the wrap.
      a0 = pts.back().angle - 360;
      f0 = pts.back().field;
    } else {
      a0 = std::prev(next)->angle;
      f0 = std::prev(next)->field;
    }
    if (next == pts.end()) {
      if (!circular) throw std::logic_error("table does not reach 90");
      a1 = pts.front().angle + 360;
      f1 = pts.front().field;
    } else {
      a1 = next->angle;
      f1 = next->field;
    }
    // A straight line in field, not in dB: between 1.0 at 4 degrees and 0.8 at 6 degrees, step 5
    // gets 1.0 - 0.2 * 1 / 2 = 0.9.
    out[k] = f0 + (f1 - f0) * (angle - a0) / (a1 - a0);
  }
  return out;
}

PatternTable ConvertPatterns(const MeasuredPattern& horizontal, const MeasuredPattern& vertical,
                             bool normalise, double* scale) {
  double factor = 1;
  if (normalise) {
    // One factor for both patterns keeps their levels relative to each other. All measured points
    // count, also those between the steps, so the largest value in the tables may end up below 1.
    const double largest = std::max(LargestField(horizontal), LargestField(vertical));
    if (!(largest > 0)) {
      throw ImportError(&horizontal == &vertical ? horizontal.file : vertical.file, 0,
                        "every measured field is 0: there is nothing to normalise to");
    }
    factor = 1 / largest;
  } else {
    // The measured points are checked rather than the sampled values, so a peak between two steps
    // is refused too.
    CheckAtMostOne(horizontal);
    CheckAtMostOne(vertical);
  }
  if (scale) *scale = factor;
  PatternTable table;
  table.Horizontal = Scaled(SamplePattern(horizontal), factor);
  // The same object passed twice means one pattern for both tables, so it is sampled once.
  table.Vertical =
      &vertical == &horizontal ? table.Horizontal : Scaled(SamplePattern(vertical), factor);
  // The largest, scaled by its own reciprocal, may come out a hair above 1.
  for (auto* field : {&table.Horizontal, &table.Vertical}) {
    for (double& x : *field) x = std::min(x, 1.0);
  }
  if (&vertical == &horizontal) {
    RefuseZeroTable(table.Horizontal, horizontal, "both tables");
  } else {
    RefuseZeroTable(table.Horizontal, horizontal, "the horizontal table");
    RefuseZeroTable(table.Vertical, vertical, "the vertical table");
  }
  return table;
}

// The horizontal pattern's name wins over the vertical one's. Either pointer may be null, and a
// blank name is passed over.
std::string DefaultTypeName(const MeasuredPattern* horizontal, const MeasuredPattern* vertical,
                            const std::string& path) {
  for (const MeasuredPattern* p : {horizontal, vertical}) {
    if (p && !Trim(p->name).empty()) return Cp1252ToUtf8(Trim(p->name));
  }
  // No pattern names itself, so the file name without its last extension is used: "mast.v2.msi"
  // gives "mast.v2".
  return std::filesystem::path(path).stem().string();
}

}  // namespace tolvane
