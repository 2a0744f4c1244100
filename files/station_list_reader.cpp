/*
 * Reads a station list line by line into Station values, refusing a bad line with a reason instead
 * of guessing a value. ReadHeader must succeed first: it records which field holds each column and
 * how many fields a row must have, and ReadRow depends on both. The two share SplitCsvFields and
 * the buffer fields_, which each call overwrites. ReadRow bounds the field lengths, then checks
 * the values one at a time and stops at the first fault, with TakeType resolving the antenna type.
 * Text is brought to UTF-8 by AsUtf8 before it is stored, compared or shown.
 */
#include "files/station_list_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "calc/exposure_limits.hpp"
#include "calc/model_rules.hpp"
#include "common/control_chars.hpp"
#include "common/failure.hpp"
#include "common/lenient_number.hpp"
#include "common/number_format.hpp"
#include "common/text_lines.hpp"

namespace tolvane {

std::size_t StationFieldMostBytes(StationColumn column) {
  return column == StationColumn::Name || column == StationColumn::Type ? kMostStationNameBytes
                                                                        : kMostStationFieldBytes;
}

std::string StationListHeader() {
  std::string header;
  for (std::string_view key : kStationColumnKeys) {
    if (!header.empty()) header += ',';
    header += key;
  }
  return header;
}

// The frequency is not among the sweep's numbers, so a caller that needs it takes it from the
// station itself.
SweepInputs Station::Inputs() const {
  SweepInputs in;
  in.H = height;
  in.Eh = SourceStrength(horizontalErp);
  in.Ev = SourceStrength(verticalErp);
  in.D = distance;
  in.S = spacing;
  in.M = elements;
  in.N = points;
  return in;
}

// Each round reads one field and then its comma. An empty line gives one empty field, and "a,"
// gives two, the second empty. After a refusal, fields still holds the fields before the fault.
bool SplitCsvFields(std::string_view line, std::vector<std::string>& fields, std::string& error) {
  fields.clear();
  std::size_t i = 0;
  // False past the end of the line, which is what stops the loops that skip blanks.
  const auto blank = [&](std::size_t at) {
    return at < line.size() && (line[at] == ' ' || line[at] == '\t');
  };
  while (true) {
    while (blank(i)) ++i;
    std::string field;
    // Only a quote that is the field's first character after blanks opens quoting; in a"b it is an
    // ordinary character.
    if (i < line.size() && line[i] == '"') {
      const std::size_t opened = i++;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '"') {
          // The doubled quote is tested before the closing one: "a""b" in the line becomes a"b,
          // where otherwise the field would end after the a.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field += '"';
            i += 2;
            continue;
          }
          ++i;
          closed = true;
          break;
        }
        field += line[i++];
      }
      if (!closed) {
        // Columns are counted in bytes from 1.
        error = "the quote at column " + std::to_string(opened + 1) + " is not closed";
        return false;
      }
      while (blank(i)) ++i;
      if (i < line.size() && line[i] != ',') {
        error = "text after the closing quote at column " + std::to_string(i + 1);
        return false;
      }
    } else {
      const std::size_t start = i;
      while (i < line.size() && line[i] != ',') ++i;
      field = std::string(TrimRight(line.substr(start, i - start)));
    }
    fields.push_back(std::move(field));
    // Tested before the comma is passed, so a comma at the very end still leads to one more round
    // and its empty field.
    if (i >= line.size()) return true;
    ++i;  // the comma
  }
}

// ReadHeader and ReadRow do not call this, so the caller has to sort such lines out. An empty line
// given to ReadRow has one field and is refused for its count.
bool IsStationListComment(std::string_view line) {
  const std::string_view t = Trim(line);
  return t.empty() || t[0] == '#';
}

namespace {

// The lead byte tells how many bytes follow, and each of those adds six bits. C3 A9 starts with 3
// and gives (3 << 6) | 0x29 = 0xE9, which is at least 0x80 and so passes.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // The last byte of the sequence must lie inside the text; a lone C3 at the end is refused
    // before anything is read past it.
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    // The least value for each length catches overlong forms: C0 AF decodes to 0x2F, below the
    // 0x80 that two bytes must reach.
    if (cp < kLeast[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
    i += extra + 1;
  }
  return true;
}

// Changes ASCII letters only, whatever the locale; the bytes of other characters stay as they are.
std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// A value as it goes into a message: quoted, cut short when it is long (at a character's
// start), its control characters escaped.
std::string Shown(std::string_view value) {
  constexpr std::size_t kMost = 40;
  const std::string utf8 = AsUtf8(value);
  // Counted in bytes of the UTF-8 text before escaping. If a two-byte character spans bytes 39 and
  // 40, counted from 0, the cut moves from 40 back to 39 and drops it whole.
  std::size_t cut = std::min(utf8.size(), kMost);
  while (cut > 0 && cut < utf8.size() && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  const std::string_view kept = std::string_view(utf8).substr(0, cut);
  return "\"" + EscapeControls(kept) + (cut < utf8.size() ? "...\"" : "\"");
}

}  // namespace

// The choice is made for the whole text: a single invalid byte has all of it read as Windows-1252.
// Callers here pass one field at a time, so fields of one row may differ in encoding.
std::string AsUtf8(std::string_view text) {
  return ValidUtf8(text) ? std::string(text) : Cp1252ToUtf8(text);
}

StationListReader::StationListReader(std::vector<std::string> antennaTypesUtf8)
    : types_(std::move(antennaTypesUtf8)) {}

bool StationListReader::ReadHeader(std::string_view line, std::string& error) {
  // A spreadsheet's UTF-8 export starts with a byte order mark.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (!SplitCsvFields(line, fields_, error)) return false;
  // Forgets any earlier header. A refused header leaves this partly filled and fieldCount_
  // unchanged, so rows must not be read after one.
  index_ = {};
  for (std::size_t f = 0; f < fields_.size(); ++f) {
    // Column names match in any mix of upper and lower case.
    const std::string key = Lower(fields_[f]);
    std::size_t c = 0;
    while (c < kStationColumns && kStationColumnKeys[c] != key) ++c;
    if (c == kStationColumns) {
      error = "the header has no column " + Shown(fields_[f]) + "; the columns are " +
              StationListHeader();
      return false;
    }
    if (index_[c]) {
      error = "the header names " + Shown(fields_[f]) + " twice";
      return false;
    }
    index_[c] = f;
  }
  for (std::size_t c = 0; c < kStationColumns; ++c) {
    const auto column = static_cast<StationColumn>(c);
    // Only these two may be left out, so an accepted header has 9 to 11 fields.
    if (!index_[c] && column != StationColumn::Distance && column != StationColumn::Points) {
      error = "the header has no column " + std::string(kStationColumnKeys[c]) +
              "; the columns are " + StationListHeader();
      return false;
    }
  }
  fieldCount_ = fields_.size();
  return true;
}

// Names are tried before positions, so a type whose name is "3" is found by that name even if it
// stands elsewhere. The match is exact, and the first of two equal names wins. A position counts
// from 1 in the list and from 0 in the result: "2" gives 1.
bool StationListReader::TakeType(std::string_view text, int& position, std::string& error) const {
  const std::string name = AsUtf8(text);
  for (std::size_t t = 0; t < types_.size(); ++t) {
    if (types_[t] == name) {
      position = static_cast<int>(t);
      return true;
    }
  }
  if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos) {
    // Nine digits fit in a 32-bit long, so std::stol cannot overflow; a longer number gets the
    // same refusal as one out of range.
    if (text.size() <= 9) {
      const long p = std::stol(std::string(text));
      if (p >= 1 && static_cast<std::size_t>(p) <= types_.size()) {
        position = static_cast<int>(p - 1);
        return true;
      }
    }
    error = "antenna_type " + Shown(text) + " is not a position in the pattern file, which has " +
            std::to_string(types_.size()) + (types_.size() == 1 ? " type" : " types");
    return false;
  }
  error = "antenna_type " + Shown(text) + " is not a type of the pattern file";
  return false;
}

// The caller's station is written only when the whole row has been accepted, so a refusal leaves
// it unchanged.
bool StationListReader::ReadRow(std::string_view line, std::size_t lineNumber, Station& station,
                                std::string& error) {
  if (!SplitCsvFields(line, fields_, error)) return false;
  if (fields_.size() != fieldCount_) {
    error = "the row has " + std::to_string(fields_.size()) + " fields where the header has " +
            std::to_string(fieldCount_);
    return false;
  }
  // A column left out of the header reads as empty, just like an empty field, so one test covers
  // both. The view points into fields_ and lasts until the next split.
  const auto text = [&](StationColumn c) -> std::string_view {
    const auto& at = index_[static_cast<std::size_t>(c)];
    return at ? std::string_view(fields_[*at]) : std::string_view();
  };
  const auto key = [](StationColumn c) {
    return std::string(kStationColumnKeys[static_cast<std::size_t>(c)]);
  };
  // A number of the column, or the reason it is refused.
  const auto number = [&](StationColumn c, double& out) {
    const std::string_view t = text(c);
    if (t.empty()) {
      error = key(c) + " is empty";
      return false;
    }
    const std::optional<double> v = ParseExactNumber(t, LeadingPlus::Taken);
    if (!v) {
      error = key(c) + " " + Shown(t) + " is not a number";
      return false;
    }
    out = *v;
    return true;
  };
  // Returns false so that a check can set the error and leave ReadRow in one statement.
  const auto refuse = [&](StationColumn c, const std::string& why) {
    error = key(c) + " " + Shown(text(c)) + " " + why;
    return false;
  };

  // Every field is bounded before anything is made of it, so a row of long texts holds no
  // more memory than a row of short ones.
  for (std::size_t c = 0; c < kStationColumns; ++c) {
    const auto column = static_cast<StationColumn>(c);
    const std::size_t most = StationFieldMostBytes(column);
    if (text(column).size() > most) {
      return refuse(column, "is longer than " + std::to_string(most) + " bytes");
    }
  }

  Station s;
  s.line = lineNumber;
  s.id = AsUtf8(text(StationColumn::Id));
  if (s.id.empty()) {
    error = "id is empty";
    return false;
  }
  s.name = AsUtf8(text(StationColumn::Name));

  if (!number(StationColumn::Frequency, s.frequencyMHz)) return false;
  if (!FrequencyAcceptable(s.frequencyMHz)) {
    return refuse(StationColumn::Frequency, "is outside 0.3 to 300000 MHz");
  }
  if (!number(StationColumn::HorizontalErp, s.horizontalErp)) return false;
  if (s.horizontalErp < 0) return refuse(StationColumn::HorizontalErp, "is below 0 W");
  if (!number(StationColumn::VerticalErp, s.verticalErp)) return false;
  if (s.verticalErp < 0) return refuse(StationColumn::VerticalErp, "is below 0 W");
  if (!number(StationColumn::Height, s.height)) return false;
  if (!HeightAcceptable(s.height)) {
    return refuse(StationColumn::Height, "is not above 2 m, the height of the field point");
  }
  if (text(StationColumn::Type).empty()) {
    error = "antenna_type is empty";
    return false;
  }
  if (!TakeType(text(StationColumn::Type), s.antennaType, error)) return false;
  if (!number(StationColumn::Elements, s.elements)) return false;
  // Comparing with the truncated value finds fractions: 2.5 truncates to 2 and is refused.
  if (s.elements < 1 || s.elements != std::trunc(s.elements)) {
    return refuse(StationColumn::Elements, "is not a whole number of 1 or more");
  }
  if (s.elements == 1) {
    // A single element has no spacing; the window sets it to 1 the same way.
    if (!text(StationColumn::Spacing).empty() &&
        !ParseExactNumber(text(StationColumn::Spacing), LeadingPlus::Taken)) {
      return refuse(StationColumn::Spacing, "is not a number");
    }
    // The given spacing is checked for being a number and then ignored: one element with 0.7 still
    // gets 1. With two or more elements an empty spacing is refused.
    s.spacing = 1;
  } else {
    if (!number(StationColumn::Spacing, s.spacing)) return false;
    if (!(s.spacing > 0)) {
      return refuse(StationColumn::Spacing, "is not above 0 wavelengths");
    }
  }
  if (text(StationColumn::Distance).empty()) {
    // Needs the height, which has been read and checked above: 30 m gives 300 m.
    s.distance = kDefaultDistanceHeights * s.height;
  } else {
    if (!number(StationColumn::Distance, s.distance)) return false;
    if (s.distance < 0) return refuse(StationColumn::Distance, "is below 0 m");
  }
  // Left empty, the points keep the default set in Station.
  if (!text(StationColumn::Points).empty()) {
    double p = 0;
    if (!number(StationColumn::Points, p)) return false;
    // The upper bound is the largest std::int16_t, so the cast below keeps the value exactly.
    if (p < 1 || p > 32767 || p != std::trunc(p)) {
      return refuse(StationColumn::Points, "is not a whole number from 1 to 32767");
    }
    s.points = static_cast<std::int16_t>(p);
  }
  station = std::move(s);
  return true;
}

}  // namespace tolvane
