#pragma once
// tolvane-sweep --stations: screens a list of stations, one row each, on every core, and writes
// the rows to standard output or replaces --out with them once the screen is whole.

#include <optional>
#include <string>

#include "study/station_study.hpp"

namespace tolvane {

// The screen's own options, and where its list, its patterns and its rows are.
struct StationsOptions : StationScreenOptions {
  std::string list;  // the station list, "-" for standard input
  std::string patterns = "tolvane.ANT";
  std::optional<std::string> out;  // replaced once the screen is whole; else standard output
  bool check = false;              // exit status 3 when a station exceeds a limit
};

// Exit status: 0 done; 1 a failure, or rows skipped (each named on standard error);
// 3 with check, when every row was screened and a station exceeds a limit.
int RunStations(const StationsOptions& options);

}  // namespace tolvane
