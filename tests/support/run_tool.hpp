#pragma once
// Runs one of the command-line tools to its end in a folder and keeps its exit status, its
// output and its errors. Output and errors go through files, as a shell redirect would send
// them, so the tool sees a regular file and not a pipe.

#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_files.hpp"

namespace tolvane::test_support {

struct ToolResult {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;     // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

// Every member has an initialiser, so that a designated initialiser may leave any out.
struct ToolRun {
  std::optional<fs::path> input{};  // standard input; the test's own when not given
  std::function<void()> inChild{};  // runs in the child just before the tool starts
  bool errOnTerminal = false;       // standard error on a terminal of its own
  // Where output and errors are caught; .stdout and .stderr in the folder when not given.
  fs::path outFile{};
  fs::path errFile{};
};

inline ToolResult RunTool(const char* program, std::vector<std::string> args, const fs::path& dir,
                          const ToolRun& run = {}) {
  const fs::path outPath = run.outFile.empty() ? dir / ".stdout" : run.outFile;
  const fs::path errPath = run.errFile.empty() ? dir / ".stderr" : run.errFile;
  int master = -1;
  int slave = -1;
  if (run.errOnTerminal && ::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    if (run.input) ::dup2(::open(run.input->c_str(), O_RDONLY), 0);
    ::dup2(::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    if (run.errOnTerminal) {
      ::dup2(slave, 2);
    } else {
      ::dup2(::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    }
    if (run.inChild) run.inChild();
    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    ::_exit(127);
  }
  ToolResult r;
  if (run.errOnTerminal) {
    ::close(slave);
    char buf[4096];
    ssize_t n;
    // The terminal reports EIO once the child has closed its side.
    while ((n = ::read(master, buf, sizeof buf)) > 0) r.err.append(buf, n);
    ::close(master);
  }
  const int status = WaitFor(pid);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  r.out = Slurp(outPath);
  if (!run.errOnTerminal) r.err = Slurp(errPath);
  fs::remove(outPath);
  fs::remove(errPath);
  return r;
}

}  // namespace tolvane::test_support
