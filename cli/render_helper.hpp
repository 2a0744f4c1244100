#pragma once
// tolvane-sweep's pictures come from a small Qt program of their own, tolvane-render, so that
// a plain sweep never loads Qt. It lives beside tolvane-sweep in the build tree and in
// ../lib/tolvane/ of tolvane-sweep's folder once installed; it is started from there only,
// never through PATH or a shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr const char* kRenderHelperName = "tolvane-render";

// The places looked at, in order, for the running tool.
std::vector<std::string> RenderHelperPlaces();

// The helper's path; nothing when none of the places holds an executable one.
std::optional<std::string> FindRenderHelper();

struct HelperRun {
  bool started = false;
  std::string failure;  // why it could not be started or talked to
  int exitStatus = -1;  // its exit status; -1 when a signal ended it
  int signal = 0;
  std::string out;  // standard output: the picture
  std::string err;  // standard error: its messages
};

// Starts the helper with `request` on its standard input and collects both of its outputs.
// Without QT_QPA_PLATFORM set (or set empty) the helper gets the offscreen platform, so that
// no display is needed.
HelperRun RunRenderHelper(const std::string& helper, std::string_view request);

// The environment a helper gets: this one, with the offscreen platform unless one is chosen.
std::vector<std::string> HelperEnvironment(char** environment);

}  // namespace tolvane
