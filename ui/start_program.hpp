#pragma once
// The program's entry: one copy per user, the directories the data files and the
// required-files message use, then the main window until it is closed.

#include <optional>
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
// the signal does). channel (may be null) brings the window back on a second start. A model
// file given (not empty) is opened once the settings file has been read, as File > Open
// opens one; the first graph then shows that model.
int RunMainWindow(const ProgramPaths& paths, Prompts& prompts, SingleInstance* channel,
                  const std::string& model = {});

// Settles whether this start runs. A copy already running for this user (channel.Start()),
// or in folder, the working directory, is brought back instead, and this start ends without
// reading or writing a file (asking it to open model, if given): the exit status is returned.
// Nothing when this start runs; channel then holds the folder until it goes. Problems are told on
// standard error; runtimeProblem is why no private runtime directory could be had, if so.
// activationToken, the desktop's for this start, goes with the message.
std::optional<int> SettleSingleInstance(SingleInstance& channel, const std::string& runtimeProblem,
                                        const std::string& folder, const std::string& model = {},
                                        const std::string& activationToken = {});

// The whole program; argv holds only Qt's own options and, in model, the file to open. When
// another copy runs, that copy is asked to open the model instead, and raises its window with
// activationToken (read from the environment before Qt starts).
int StartProgram(int argc, char** argv, const std::string& model = {},
                 const std::string& activationToken = {});

}  // namespace tolvane
