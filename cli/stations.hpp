#pragma once
// tolvane-sweep --stations: screens a list of stations, one row each, on every core, and writes
// the rows to standard output or replaces --out with them once the screen is whole.

#include <cstddef>
#include <optional>
#include <string>

#include "calc/exposure_limits.hpp"

namespace tolvane {

struct StationsOptions {
  std::string list;  // the station list, "-" for standard input
  std::string patterns = "tolvane.ANT";
  std::optional<std::string> out;  // replaced once the screen is whole; else standard output
  bool json = false;               // JSON lines instead of CSV
  bool check = false;              // exit status 3 when a station exceeds a limit
  bool strict = false;             // a type's pattern line cut short refuses its rows
  LimitStandard standard = LimitStandard::None;
  LimitPair custom;      // the values of LimitStandard::Custom
  std::size_t top = 0;   // the K worst on standard error; 0 none
  unsigned threads = 0;  // 0: every core the process may run on
};

// Exit status: 0 done; 1 a failure, or rows skipped (each named on standard error);
// 3 with check, when every row was screened and a station exceeds a limit.
int RunStations(const StationsOptions& options);

}  // namespace tolvane
