#pragma once
// What every shell tool of the program does alike: the one-line form of a usage error, the
// reason getopt_long refused an argument, and the check that standard output was written.

#include <getopt.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tolvane {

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

// Flushes and closes standard output: a full disk (/dev/full) or a closed descriptor shows only
// there. A failure is "PROGRAM: write error: REASON" and status 1; otherwise status is
// returned as it is.
int FinishStandardOutput(const char* program, int status);

}  // namespace tolvane
