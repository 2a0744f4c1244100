#pragma once
// The rows of a station screen, as CSV or JSON lines, and the table of the worst stations.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "calc/station_screen.hpp"
#include "files/csv_writer.hpp"
#include "files/station_list_reader.hpp"

namespace tolvane {

// The CSV header line, ended by a line feed; with limits the tier columns follow.
std::string StationCsvHeader(bool limits);

// One station's row, ended by a line feed, appended to out.
void AppendStationCsv(std::string& out, const Station& station, const StationResult& result,
                      bool limits);
void AppendStationJson(std::string& out, const Station& station, const StationResult& result,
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

}  // namespace tolvane
