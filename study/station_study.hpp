#pragma once
// A station screen: a list of stations read a batch of bounded size at a time, each station swept
// alone on the pool's threads and judged at its own frequency, the rows written in the order of
// the list. A list of any length is never held whole.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "calc/exposure_limits.hpp"
#include "common/failure.hpp"
#include "common/unique_fd.hpp"
#include "study/feedback.hpp"
#include "study/station_rows.hpp"

namespace tolvane {

// The list to screen, open for reading.
struct StationList {
  std::string name;  // as messages name it: the file, or "standard input"
  UniqueFd owned;    // the named file's; standard input is not closed
  int fd = -1;
  std::uint64_t bytes = 0;  // its size; 0 when it is not a regular file
};

// Opens the list, "-" for standard input: a named list must be a regular file; standard input
// may also be a pipe or a terminal. Throws Failure whose detail is the whole message.
StationList OpenStationList(const std::string& path);

// The list could not be read once the screen had begun (its detail is the whole message), as
// against a failure to write the rows.
class StationListFailure : public Failure {
 public:
  using Failure::Failure;
};

struct StationScreenOptions {
  LimitStandard standard = LimitStandard::None;
  LimitPair custom;                  // the values of LimitStandard::Custom
  bool json = false;                 // JSON lines instead of CSV
  bool strict = false;               // a type's pattern line cut short refuses its rows
  std::size_t top = 0;               // the K worst stations to keep; 0 none
  unsigned threads = 0;              // 0: every core the process may run on
  std::size_t batchPerThread = 256;  // stations computed between two writes, a thread
};

// What a whole screen came to.
struct StationScreenTotals {
  std::size_t screened = 0;
  std::size_t skipped = 0;
  std::size_t exceeding = 0;
  LineList coarse;      // samples too far apart to be sure of the maximum
  LineList aboveAtEnd;  // still above the general public limit at the last sample
  WorstStations worst{0, false};

  // The notes on the lines above, then the count of stations screened, skipped and exceeding.
  std::vector<std::string> ClosingLines(bool limits) const;
};

class StationScreenRun {
 public:
  // Reads the list's header. The types are the pattern file's (its bytes, named patternPath in
  // the messages). Throws Failure whose detail is the whole message when the list has no
  // header or cannot be read.
  StationScreenRun(StationList list, std::string patternBytes, std::vector<std::string> types,
                   std::string patternPath, const StationScreenOptions& options,
                   Feedback& feedback);
  ~StationScreenRun();
  StationScreenRun(const StationScreenRun&) = delete;
  StationScreenRun& operator=(const StationScreenRun&) = delete;

  // Screens every row: a row that cannot be screened is a warning with its line and is skipped;
  // the rows' text (CSV after its header, or JSON lines) goes to write a batch at a time.
  // Progress counts the rows done of those the list holds, estimated from the bytes read until
  // it is whole (0: not known, a pipe). Throws StationListFailure when the list cannot be read,
  // and what write throws.
  StationScreenTotals Run(const std::function<void(std::string_view)>& write);

  const StationList& list() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace tolvane
