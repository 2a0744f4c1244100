#pragma once
// tolvane's command line, read before Qt starts, so that --help, --version and a mistyped
// option never open a window or touch a file. Qt's own options are let through for Qt.

#include <string>

namespace tolvane {

struct CommandLine {
  enum class Action {
    kRun,      // start the program (with model, when one was given)
    kHelp,     // print HelpText() and end
    kVersion,  // print VersionText() and end
    kError,    // print error and the hint, end with status 2
  };
  Action action = Action::kRun;
  std::string model;  // FILE.TOL as given, empty for none
  std::string error;  // one line naming the bad argument, without the program's name
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

std::string HelpText();
std::string VersionText();
// The line after an error.
inline constexpr const char* kHelpHint = "Try 'tolvane --help' for more information.\n";

}  // namespace tolvane
