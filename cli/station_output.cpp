/*
 * Turns the results of a station screen into text. Each station becomes one CSV or JSON line,
 * appended to a buffer the caller owns, with the tier fields added when limits is set. Apart from
 * that, WorstStations is offered the stations one by one and keeps at most k of them in a heap
 * ordered by Worse; Table sorts a copy and lays it out in aligned columns. The CSV header and the
 * CSV row list their fields separately, so a change to one needs the same change in the other.
 */
#include "cli/station_output.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "calc/compliance_text.hpp"
#include "cli/compliance_json.hpp"
#include "common/number_format.hpp"

namespace tolvane {
namespace {

// An absent value appends nothing, which leaves an empty CSV field between its commas.
void AppendOptionalGeneral(std::string& out, const std::optional<double>& v) {
  if (v) AppendGeneral(out, *v);
}

// The indent of -1 keeps the text on one line, as JSON lines need. The replace handler puts U+FFFD
// for bytes that are not UTF-8, where the default handler would throw and end the screen.
void AppendJsonText(std::string& out, const std::string& text) {
  out += nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An absent value becomes null, so the key stays in every row.
void AppendJsonNumber(std::string& out, const std::optional<double>& v) {
  out += v ? JsonNumber(*v) : "null";
}

// Code points, for lining up columns of UTF-8 text.
std::size_t Width(const std::string& s) {
  // Bytes of the form 10xxxxxx continue a code point and are not counted: "µW" is three bytes but
  // has width 2.
  std::size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// At most `most` code points; a longer text ends in "...".
std::string Fit(const std::string& text, std::size_t most) {
  // Measured after Printable, since its result is what the table shows.
  const std::string s = Printable(text);
  if (Width(s) <= most) return s;
  std::size_t points = 0;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    // Stops at the first byte of the code point that no longer fits, so no UTF-8 sequence is
    // split. With most 16 the 14th code point breaks the loop: 13 are kept and "..." makes 16. The
    // subtraction is unsigned, so most must be at least 3.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++points > most - 3) break;
  }
  return s.substr(0, i) + "...";
}

// The comparison comes before the subtraction because width - w would wrap around for a text wider
// than its column; such a text is returned whole.
std::string PadRight(const std::string& s, std::size_t width) {
  const std::size_t w = Width(s);
  return w >= width ? s : s + std::string(width - w, ' ');
}

std::string PadLeft(const std::string& s, std::size_t width) {
  const std::size_t w = Width(s);
  return w >= width ? s : std::string(width - w, ' ') + s;
}

}  // namespace

// The columns stand in the order in which AppendStationCsv writes its fields.
std::string StationCsvHeader(bool limits) {
  std::string h = "line,id,name,distance_m,points,max_uW_per_cm2,max_distance_m,too_coarse";
  if (limits) {
    h += ",general_public_percent,general_public_verdict,occupational_percent,"
         "occupational_verdict,general_public_clear_beyond_m";
  }
  return h + '\n';
}

// A text with a comma, quote or line break is put in quotes with its own quotes doubled: a "b", c
// becomes "a ""b"", c". Other text goes out unchanged.
void AppendCsvText(std::string& out, const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) {
    out += text;
    return;
  }
  out += '"';
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Both percents and the two distances from the result may be absent and then leave empty fields,
// so the number of columns depends on limits alone.
void AppendStationCsv(std::string& out, const Station& station, const StationResult& result,
                      bool limits) {
  out += std::to_string(station.line);
  out += ',';
  AppendCsvText(out, station.id);
  out += ',';
  AppendCsvText(out, station.name);
  out += ',';
  AppendGeneral(out, station.distance);
  out += ',';
  out += std::to_string(station.points);
  out += ',';
  AppendGeneral(out, result.maxPowerDensity);
  out += ',';
  AppendOptionalGeneral(out, result.maxDistance);
  out += result.tooCoarse ? ",true" : ",false";
  if (limits) {
    out += ',';
    AppendOptionalGeneral(out, result.generalPublic.percent);
    out += ',';
    out += VerdictWord(result.generalPublic);
    out += ',';
    AppendOptionalGeneral(out, result.occupational.percent);
    out += ',';
    out += VerdictWord(result.occupational);
    out += ',';
    AppendOptionalGeneral(out, result.clearBeyond);
  }
  out += '\n';
}

// The object is put together by hand, key by key. The verdict words go between quotes without
// escaping, so they must hold no quote, backslash or control character; id and name are escaped.
void AppendStationJson(std::string& out, const Station& station, const StationResult& result,
                       bool limits) {
  out += "{\"line\":";
  out += std::to_string(station.line);
  out += ",\"id\":";
  AppendJsonText(out, station.id);
  out += ",\"name\":";
  AppendJsonText(out, station.name);
  out += ",\"distance_m\":";
  AppendJsonNumber(out, station.distance);
  out += ",\"points\":";
  out += std::to_string(station.points);
  out += ",\"max_uW_per_cm2\":";
  AppendJsonNumber(out, result.maxPowerDensity);
  out += ",\"max_distance_m\":";
  AppendJsonNumber(out, result.maxDistance);
  out += result.tooCoarse ? ",\"too_coarse\":true" : ",\"too_coarse\":false";
  if (limits) {
    out += ",\"general_public_percent\":";
    AppendJsonNumber(out, result.generalPublic.percent);
    out += ",\"general_public_verdict\":\"";
    out += VerdictWord(result.generalPublic);
    out += "\",\"occupational_percent\":";
    AppendJsonNumber(out, result.occupational.percent);
    out += ",\"occupational_verdict\":\"";
    out += VerdictWord(result.occupational);
    out += "\",\"general_public_clear_beyond_m\":";
    AppendJsonNumber(out, result.clearBeyond);
  }
  out += "}\n";
}

bool WorstStations::Worse(const Entry& a, const Entry& b) const {
  if (limits_ && a.generalPercent.has_value() != b.generalPercent.has_value()) {
    return a.generalPercent.has_value();
  }
  if (limits_ && a.generalPercent && *a.generalPercent != *b.generalPercent) {
    return *a.generalPercent > *b.generalPercent;
  }
  if (a.maxPowerDensity != b.maxPowerDensity) return a.maxPowerDensity > b.maxPowerDensity;
  return a.line < b.line;
}

void WorstStations::Offer(const Station& station, const StationResult& result) {
  // With k zero the heap stays empty, and front() below would read an entry that does not exist.
  if (k_ == 0) return;
  // Later tests override earlier ones: one tier over its limit gives "exceeds" whatever the other
  // says, and "not defined" needs both percents absent.
  const char* verdict = "within";
  if (!result.generalPublic.percent && !result.occupational.percent) verdict = "not defined";
  if (result.generalPublic.exceeded || result.occupational.exceeded) verdict = "exceeds";
  Entry e{station.line,
          station.id,
          station.name,
          result.maxPowerDensity,
          result.maxDistance,
          result.generalPublic.percent,
          result.occupational.percent,
          verdict};
  // The heap's top is the entry every other kept one is worse than.
  const auto cmp = [this](const Entry& a, const Entry& b) { return Worse(a, b); };
  if (heap_.size() < k_) {
    heap_.push_back(std::move(e));
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  } else if (Worse(e, heap_.front())) {
    // pop_heap moves the least bad entry to the back, where the new one overwrites it, so the size
    // stays k. With k 2 and 90 % and 70 % kept, 80 % replaces 70 %, while 60 % would be dropped.
    std::pop_heap(heap_.begin(), heap_.end(), cmp);
    heap_.back() = std::move(e);
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  }
}

// Sorts a copy, because sorting heap_ itself worst first would break the heap order that Offer
// relies on.
std::vector<WorstStations::Entry> WorstStations::Sorted() const {
  std::vector<Entry> sorted = heap_;
  std::sort(sorted.begin(), sorted.end(),
            [this](const Entry& a, const Entry& b) { return Worse(a, b); });
  return sorted;
}

std::string WorstStations::Table(std::size_t screened) const {
  const std::vector<Entry> rows = Sorted();
  std::string out = "The " + std::to_string(rows.size()) + " worst of " + std::to_string(screened) +
                    (screened == 1 ? " station" : " stations") +
                    (limits_ ? ", by the percent of the general public limit:\n"
                             : ", by the maximum power density:\n");
  // All cells are made before any line is written, as a column's width depends on every row, the
  // heading included.
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head = {"rank", "line", "id", "name", "max µW/cm²", "at m"};
  if (limits_) {
    head.insert(head.end(), {"general public %", "occupational %", "verdict"});
  }
  cells.push_back(head);
  const auto number = [](const std::optional<double>& v) {
    return v ? FormatSignificant(*v, 4) : std::string("-");
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Entry& e = rows[r];
    std::vector<std::string> row = {
        std::to_string(r + 1), std::to_string(e.line),    Fit(e.id, 16),
        Fit(e.name, 28),       number(e.maxPowerDensity), number(e.maxDistance)};
    if (limits_) {
      row.insert(row.end(), {number(e.generalPercent), number(e.occupationalPercent), e.verdict});
    }
    cells.push_back(std::move(row));
  }
  std::vector<std::size_t> width(head.size(), 0);
  for (const auto& row : cells) {
    for (std::size_t c = 0; c < row.size(); ++c) width[c] = std::max(width[c], Width(row[c]));
  }
  // Texts line up on the left, numbers on the right.
  const auto left = [](std::size_t c) { return c == 2 || c == 3 || c == 8; };
  // Column 8, the verdict, exists with limits alone. Being last and padded on the right, it would
  // leave blanks at the line's end, which are removed before the line is added.
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) line += "  ";
      line += left(c) ? PadRight(row[c], width[c]) : PadLeft(row[c], width[c]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

}  // namespace tolvane
