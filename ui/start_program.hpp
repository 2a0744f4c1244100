#pragma once
// The program's entry: one copy per user, the directories the data files and the
// required-files message use, then the main window until it is closed.

#include <string>

#include "ui/main_window.hpp"

namespace tolvane {

class Prompts;
class SingleInstance;

// The working directory, the base name of the program file at programFilePath, and the
// system files directory chosen from the Windows and system directory stand-ins.
ProgramPaths RecordProgramPaths(const std::string& programFilePath);

// Loads the main window, shows it maximised and runs the event loop until it is closed.
// Returns 1 when the load failed: the "Fatal Error" message has been shown, the window was
// never shown and nothing was written; and 1 when, after a termination signal, the settings
// file could not be written (its message then goes to standard error, as every message after
// the signal does). channel (may be null) brings the window back on a second start.
int RunMainWindow(const ProgramPaths& paths, Prompts& prompts, SingleInstance* channel);

// The whole program. Command-line arguments other than Qt's own are ignored.
int StartProgram(int argc, char** argv);

}  // namespace tolvane
