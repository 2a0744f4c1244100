#pragma once
// What a station screen keeps of its rows: each row as CSV, the worst stations and the lines of
// those its notes name. (A row as a JSON line is in study/study_json.hpp.)

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/station_screen.hpp"
#include "files/station_list_reader.hpp"

namespace tolvane {

// The CSV header line, ended by a line feed; with limits the tier columns follow.
std::string StationCsvHeader(bool limits);

// One station's row, ended by a line feed, appended to out.
void AppendStationCsv(std::string& out, const Station& station, const StationResult& result,
                      bool limits);

// Keeps the K worst stations seen: by the percent of the general-public limit when there are
// limits (stations where it is not defined come last), else by the maximum; of equal ones the
// earlier row.
class WorstStations {
 public:
  WorstStations(std::size_t k, bool limits) : k_(k), limits_(limits) {}
  void Offer(const Station& station, const StationResult& result);
  // The table, worst first, for a terminal (UTF-8, lines ended by a line feed).
  std::string Table(std::size_t screened) const;

  struct Entry {
    std::size_t line;
    std::string id;
    std::string name;
    double maxPowerDensity;
    std::optional<double> maxDistance;
    std::optional<double> generalPercent;
    std::optional<double> occupationalPercent;
    std::string verdict;
  };
  // Worst first.
  std::vector<Entry> Sorted() const;

 private:
  bool Worse(const Entry& a, const Entry& b) const;

  std::size_t k_;
  bool limits_;
  std::vector<Entry> heap_;  // a heap whose top is the least bad entry kept
};

// The first few line numbers of a list, for a note that would otherwise be one per station.
class LineList {
 public:
  void Add(std::size_t line);
  std::size_t count() const { return count_; }
  // "3, 7, 12", and ", ..." after the tenth.
  std::string Text() const;

 private:
  static constexpr std::size_t kShown = 10;
  std::size_t count_ = 0;
  std::vector<std::size_t> lines_;
};

}  // namespace tolvane
