#pragma once
// tolvane-sweep's pictures come from a small Qt program of their own, tolvane-render, so that
// a plain sweep never loads Qt. It lives beside tolvane-sweep in the build tree and in
// ../lib/tolvane/ of tolvane-sweep's folder once installed; it is started from there only,
// never through PATH or a shell.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/unique_fd.hpp"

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

// A helper started ahead of its request, so that it loads Qt and its fonts while the tool
// computes what it is to draw. Without QT_QPA_PLATFORM set (or set empty) the helper gets
// the offscreen platform, so that no display is needed. The helper leads a process group of
// its own; when it has ended, or is ended for passing a limit or for what `watch` saw, or
// is not needed after all, the whole group is killed and reaped, so that nothing it started
// stays behind.
class StartedHelper {
 public:
  // Nothing, with the reason in `failure`, when it cannot be started.
  static std::unique_ptr<StartedHelper> Start(const std::string& helper, std::string& failure);
  ~StartedHelper();
  StartedHelper(const StartedHelper&) = delete;
  StartedHelper& operator=(const StartedHelper&) = delete;

  const std::string& path() const { return path_; }
  // Hands over `request` on its standard input and collects both of its outputs until it
  // ends. Once: the helper is gone afterwards. The limits count from here.
  HelperRun Run(std::string_view request, const HelperLimits& limits, const HelperWatch& watch);

 private:
  StartedHelper() = default;
  void End();

  std::string path_;
  pid_t pid_ = -1;
  UniqueFd inWrite_, outRead_, errRead_;
  bool subreaper_ = false;  // holds the subreaper while it runs, for what it starts and leaves
};

// The environment a helper gets: this one, with the offscreen platform unless one is chosen.
std::vector<std::string> HelperEnvironment(char** environment);

}  // namespace tolvane
