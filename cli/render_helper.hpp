#pragma once
// tolvane-sweep's pictures come from a small Qt program of their own, tolvane-render, so that
// a plain sweep never loads Qt. It lives beside tolvane-sweep in the build tree and in
// ../lib/tolvane/ of tolvane-sweep's folder once installed; it is started from there only,
// never through PATH or a shell.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

inline constexpr const char* kRenderHelperName = "tolvane-render";

// The places looked at, in order, for the running tool.
std::vector<std::string> RenderHelperPlaces();

// The helper's path; nothing when none of the places holds an executable one. Then, when a
// place holds something that cannot be run, `unusable` says which and why.
std::optional<std::string> FindRenderHelper(std::string* unusable = nullptr);

// What a helper may take before it is taken to have gone wrong and is ended.
struct HelperLimits {
  std::size_t mostOutput = 0;         // bytes on its standard output
  std::chrono::milliseconds silence;  // without a byte either way
  std::chrono::milliseconds total;    // its whole run
};

// Looks at the standard output so far after each piece of it: a reason to end the helper at
// once, or nothing to let it go on.
using HelperWatch = std::function<std::string(std::string_view out)>;

struct HelperRun {
  bool started = false;
  std::string failure;  // why it could not be started or talked to, or was ended
  int exitStatus = -1;  // its exit status; -1 when a signal ended it
  int signal = 0;
  std::string out;  // standard output: the picture
  std::string err;  // standard error: its messages
};

// Starts the helper with `request` on its standard input and collects both of its outputs.
// Without QT_QPA_PLATFORM set (or set empty) the helper gets the offscreen platform, so that
// no display is needed. The helper leads a process group of its own; when it has ended, or
// is ended for passing a limit or for what `watch` saw, the whole group is killed and
// reaped, so that nothing it started stays behind.
HelperRun RunRenderHelper(const std::string& helper, std::string_view request,
                          const HelperLimits& limits, const HelperWatch& watch = {});

// The environment a helper gets: this one, with the offscreen platform unless one is chosen.
std::vector<std::string> HelperEnvironment(char** environment);

}  // namespace tolvane
