/*
 * Formats screened stations in two ways: as CSV rows, and as a ranked table of the worst ones.
 * ForEachValue holds the column list that the CSV header and rows share, so the two cannot drift
 * apart. WorstStations is fed one station at a time through Offer and keeps at most k of them in a
 * heap, so memory does not grow with the list; Table sorts a copy and lines it up for a terminal.
 * LineList likewise stores a few line numbers while counting all of them.
 */
#include "study/station_rows.hpp"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "calc/compliance_text.hpp"
#include "common/control_chars.hpp"
#include "common/number_format.hpp"
#include "files/csv_writer.hpp"

namespace tolvane {
namespace {

void AppendOptionalGeneral(std::string& out, const std::optional<double>& v) {
  // A missing value leaves the field empty; its comma is written by the caller, so later columns
  // keep their place.
  if (v) AppendGeneral(out, *v);
}

// A fixed word (a verdict): never quoted in CSV, a plain string in JSON.
struct Word {
  const char* text;
};
using RowValue = std::variant<long long, const std::string*, std::optional<double>, bool, Word>;

// Joins several lambdas into one visitor for std::visit. An exact type match wins the overload, so
// a bool reaches the bool lambda and is written as a word, not as a number through long long.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// The one list of a station row's columns, in order: f(key, value) for each. The keys are the
// CSV header's names.
template <class F>
void ForEachValue(const Station& station, const StationResult& result, bool limits, F&& f) {
  f("line", static_cast<long long>(station.line));
  // Texts are passed as pointers to avoid a copy for every row, so a callback must not keep the
  // value beyond the station's life.
  f("id", &station.id);
  f("name", &station.name);
  f("distance_m", std::optional<double>(station.distance));
  f("points", static_cast<long long>(station.points));
  f("max_uW_per_cm2", std::optional<double>(result.maxPowerDensity));
  f("max_distance_m", result.maxDistance);
  f("too_coarse", result.tooCoarse);
  // Rows have 8 columns without limits and 13 with them. The header and all its rows must
  // therefore be made with the same flag.
  if (!limits) return;
  f("general_public_percent", result.generalPublic.percent);
  f("general_public_verdict", Word{VerdictWord(result.generalPublic)});
  f("occupational_percent", result.occupational.percent);
  f("occupational_verdict", Word{VerdictWord(result.occupational)});
  f("general_public_clear_beyond_m", result.clearBeyond);
}

// Code points, for lining up columns of UTF-8 text.
std::size_t Width(const std::string& s) {
  std::size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted: "µW/cm²" is 8 bytes but 6
  // code points. A wide or combining character still counts as one, so such names may not line up
  // exactly.
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}

// At most `most` code points; a longer text ends in "...".
std::string Fit(const std::string& text, std::size_t most) {
  // Escaping comes before measuring, because an escape can be longer than the character it
  // replaces and the limit must hold for what is printed.
  std::string s = EscapeControls(text);
  if (Width(s) <= most) return s;
  std::size_t points = 0;
  std::size_t i = 0;
  for (; i < s.size(); ++i) {
    // Stops at the first byte of the code point that no longer fits, so no character is cut in
    // half. With most = 16 the 14th code point breaks the loop, leaving 13 and the three dots.
    // most must be at least 3, or the unsigned subtraction wraps.
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 && ++points > most - 3) break;
  }
  return s.substr(0, i) + "...";
}

std::string PadRight(const std::string& s, std::size_t width) {
  const std::size_t w = Width(s);
  return w >= width ? s : s + std::string(width - w, ' ');
}

std::string PadLeft(const std::string& s, std::size_t width) {
  const std::size_t w = Width(s);
  return w >= width ? s : std::string(width - w, ' ') + s;
}

}  // namespace

std::string StationCsvHeader(bool limits) {
  // Any row's keys, in their order, are the header.
  std::vector<std::string_view> keys;
  // Default objects are enough, since only the keys are used. The views in keys outlive these
  // temporaries because the keys are string literals.
  ForEachValue(Station(), StationResult(), limits,
               [&keys](const char* key, const RowValue&) { keys.emplace_back(key); });
  return CsvHeader(keys);
}

void AppendStationCsv(std::string& out, const Station& station, const StationResult& result,
                      bool limits) {
  bool first = true;
  ForEachValue(station, result, limits, [&](const char*, const RowValue& value) {
    if (!first) out += ',';
    first = false;
    std::visit(Overloaded{[&](long long n) { out += std::to_string(n); },
                          [&](const std::string* text) { AppendCsvText(out, *text); },
                          [&](const std::optional<double>& v) { AppendOptionalGeneral(out, v); },
                          [&](bool flag) { out += flag ? "true" : "false"; },
                          [&](Word word) { out += word.text; }},
               value);
  });
  out += '\n';
}

bool WorstStations::Worse(const Entry& a, const Entry& b) const {
  // A station with a percent ranks before one without, whatever their densities. Past this test
  // both have a percent or neither does, which is why the next one checks only a before reading
  // both.
  if (limits_ && a.generalPercent.has_value() != b.generalPercent.has_value()) {
    return a.generalPercent.has_value();
  }
  if (limits_ && a.generalPercent && *a.generalPercent != *b.generalPercent) {
    return *a.generalPercent > *b.generalPercent;
  }
  if (a.maxPowerDensity != b.maxPowerDensity) return a.maxPowerDensity > b.maxPowerDensity;
  // The line number settles full ties, so the order does not depend on how the heap happens to
  // arrange equal entries.
  return a.line < b.line;
}

void WorstStations::Offer(const Station& station, const StationResult& result) {
  // With k of 0 the heap stays empty, and the code below would read the front of an empty vector.
  if (k_ == 0) return;
  const char* verdict = "within";
  if (!result.generalPublic.percent && !result.occupational.percent) verdict = "not defined";
  // Tested last so that exceeding either tier overrides the other words. "within" remains when at
  // least one tier has a percent and neither is exceeded.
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
  // Worse serves as the heap's "less than", which puts the mildest kept entry at the front. With k
  // = 2 and percents 50 and 80 kept, a new 60 beats the front's 50 and replaces it, while a 20
  // would be dropped after one comparison.
  if (heap_.size() < k_) {
    heap_.push_back(std::move(e));
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  } else if (Worse(e, heap_.front())) {
    // pop_heap only moves the front entry to the back and restores the heap before it; the new
    // entry overwrites that slot and push_heap takes it in.
    std::pop_heap(heap_.begin(), heap_.end(), cmp);
    heap_.back() = std::move(e);
    std::push_heap(heap_.begin(), heap_.end(), cmp);
  }
}

std::vector<WorstStations::Entry> WorstStations::Sorted() const {
  // Sorting a copy leaves the heap order intact, so more stations can be offered afterwards.
  std::vector<Entry> sorted = heap_;
  std::sort(sorted.begin(), sorted.end(),
            [this](const Entry& a, const Entry& b) { return Worse(a, b); });
  return sorted;
}

std::string WorstStations::Table(std::size_t screened) const {
  const std::vector<Entry> rows = Sorted();
  // The first number is the rows really kept, which is below k when fewer stations were offered.
  // screened is used for this heading only.
  std::string out = "The " + std::to_string(rows.size()) + " worst of " + std::to_string(screened) +
                    (screened == 1 ? " station" : " stations") +
                    (limits_ ? ", by the percent of the general public limit:\n"
                             : ", by the maximum power density:\n");
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> head = {"rank", "line", "id", "name", "max µW/cm²", "at m"};
  if (limits_) {
    head.insert(head.end(), {"general public %", "occupational %", "verdict"});
  }
  // The headings go in as the first row so that they count towards the column widths too.
  cells.push_back(head);
  const auto number = [](const std::optional<double>& v) {
    return v ? FormatSignificant(*v, 4) : std::string("-");
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const Entry& e = rows[r];
    // The cells must follow the order of head: widths and alignment are found by column position
    // alone.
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
  for (const auto& row : cells) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (c) line += "  ";
      // Padding counts code points, as the widths do. A padded verdict in the last column leaves
      // spaces at the line's end, which the loop below takes off.
      line += left(c) ? PadRight(row[c], width[c]) : PadLeft(row[c], width[c]);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + '\n';
  }
  return out;
}

void LineList::Add(std::size_t line) {
  // count_ rises on every call, but only the first kShown numbers are stored, so a note can give
  // the full count beside a short list.
  if (count_++ < kShown) lines_.push_back(line);
}

std::string LineList::Text() const {
  std::string t;
  for (std::size_t l : lines_) t += (t.empty() ? "" : ", ") + std::to_string(l);
  // Exactly ten lines are listed without the dots; the eleventh adds them.
  if (count_ > kShown) t += ", ...";
  return t;
}

}  // namespace tolvane
