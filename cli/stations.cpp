#include "cli/stations.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/shell.hpp"
#include "cli/sweep_output.hpp"
#include "common/failure.hpp"
#include "files/pattern_file.hpp"
#include "files/safe_write.hpp"

namespace tolvane {

int RunStations(const StationsOptions& options) {
  TerminalFeedback terminal("tolvane-sweep", "stations");
  std::string patternBytes;
  std::vector<std::string> types;
  try {
    if (options.patterns == "-") {
      types = ReadPatternInput(patternBytes);
    } else {
      patternBytes = ReadPatternFile(options.patterns);
      types = ParseAntennaTypes(patternBytes);
    }
  } catch (const Failure& failure) {
    ReportPatternFileFailure(options.patterns, failure);
    return 1;
  }

  StationScreenTotals totals;
  try {
    StationScreenRun run(OpenStationList(options.list), std::move(patternBytes), std::move(types),
                         options.patterns, options, terminal);
    if (!options.out) {
      totals = run.Run([](std::string_view bytes) {
        if (!WriteAll(STDOUT_FILENO, bytes)) {
          const int error = errno;
          throw Failure(FailureFromErrno(error), WriteErrorText(error), error);
        }
      });
    } else {
      // The screen never replaces a file it reads. A device or a fifo the user names
      // (/dev/null, a pipe to a reader) is written in place.
      ReplaceOptions inputs;
      if (auto id = IdentityOf(run.list().fd, run.list().name)) inputs.inputs.push_back(*id);
      if (options.patterns != "-") {
        if (auto id = IdentityOf(options.patterns)) inputs.inputs.push_back(*id);
      }
      inputs.specialFilesInPlace = true;
      try {
        // Streamed into the new file, which takes the old one's place only once it is whole.
        // The list is read once: when another program takes the new file's name meanwhile,
        // the file cannot be written again, and a second pass would write the header alone.
        bool written = false;
        ReplaceFile(
            *options.out,
            [&](ContentSink& sink) {
              if (std::exchange(written, true)) throw Failure(FailureKind::FileInUse, *options.out);
              totals = run.Run([&](std::string_view bytes) { sink.Append(bytes); });
            },
            inputs);
      } catch (const StationListFailure& failure) {
        terminal.Say(failure.detail() + "; " + *options.out + " is left as it was");
        return 1;
      } catch (const Failure& failure) {
        terminal.Clear();
        ReportDiskFailure("--out", *options.out, failure);
        return 1;
      }
    }
  } catch (const Failure& failure) {
    return terminal.Fail(failure);
  }
  terminal.Clear();

  const bool limits = options.standard != LimitStandard::None;
  for (const std::string& line : totals.ClosingLines(limits)) terminal.Say(line);
  if (options.top) std::fputs(totals.worst.Table(totals.screened).c_str(), stderr);
  if (totals.skipped) return 1;
  if (options.check && totals.exceeding) return 3;
  return 0;
}

}  // namespace tolvane
