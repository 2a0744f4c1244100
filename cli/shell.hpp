#pragma once
// What every shell tool of the program does alike: -h and -V, the one-line form of a usage
// error and of a failure, the reason getopt_long refused an argument, the terminal's side of a
// long job, and the check that standard output was written.

#include <getopt.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "common/failure.hpp"
#include "study/feedback.hpp"

namespace tolvane {

// -h/--help and -V/--version, taken wherever they stand among the options: the tool then
// prints the help (before the version, when both are asked) and ends with status 0, without
// reading or writing any file. A bad argument anywhere still ends it with status 2.
struct InformationAsked {
  bool help = false;
  bool version = false;
  // Takes the option code 'h' or 'V'; false for any other.
  bool Take(int code);
  bool Any() const { return help || version; }
};

// Writes the help or the version text that was asked for; returns 0.
int ShowInformation(const InformationAsked& asked, std::string_view help, std::string_view version);

// "PROGRAM: text" as one line on standard error: the text may quote a file, so its control
// characters are shown, never sent to the terminal.
void SayLine(const char* program, const std::string& text);

// "PROGRAM: reason" and the hint to --help on standard error; returns 2, the status of bad
// arguments.
int UsageError(const char* program, const std::string& reason);

// Why getopt_long (called with ":" first in its short options) refused the argument it has
// just looked at: "unknown option --x", "option --out needs a value", ... `options` ends with
// the all-null entry.
std::string OptionRefusal(const option* options, int code, char** argv, int index);

// Reads standard input to its end, keeping its first `most` bytes. 0 done, else the errno of
// the read that failed.
int ReadStandardInput(std::string& bytes, std::size_t most);

// Writes text to standard output through its buffer, flushed at once: a failure keeps the
// system's reason for FinishStandardOutput. False when it failed.
bool WriteStandardOutput(std::string_view text);

// "write error", and ": " with the system's reason when there is one.
std::string WriteErrorText(int error);

// Flushes and closes standard output: a full disk (/dev/full) or a closed descriptor shows only
// there. A failure is "PROGRAM: write error: REASON" and status 1; otherwise status is
// returned as it is.
int FinishStandardOutput(const char* program, int status);

// The terminal's side of a long job: warnings and failures as lines "PROGRAM: ..." on standard
// error, their control characters shown, never sent; and, when standard error is a terminal,
// a progress line redrawn in place, wiped before any other line.
class TerminalFeedback final : public Feedback {
 public:
  // `items` names what the progress counts ("stations").
  TerminalFeedback(const char* program, const char* items);
  // At most ten times a second, and once the job is whole (done == total).
  void Progress(std::size_t done, std::size_t total) override;
  // "FILE: line N: text"; without a line "FILE: text", without a file the text alone.
  void Warning(const std::string& file, int line, const std::string& text) override;
  // One line: "PROGRAM: text".
  void Say(const std::string& text);
  // A failure's message, its detail or else the system's words or the catalogue's; returns 1,
  // the status of a failure.
  int Fail(const Failure& failure);
  // Wipes the progress line before other text goes to standard error.
  void Clear();

 private:
  void ClearLocked();
  using Clock = std::chrono::steady_clock;
  const char* program_;
  const char* items_;
  bool shown_;
  Clock::time_point start_;
  Clock::time_point last_;
  std::size_t width_ = 0;
  bool drawn_ = false;
  std::mutex mutex_;
};

}  // namespace tolvane
