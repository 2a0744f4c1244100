/*
 * Carries a command-line tool's text to standard output and standard error and turns failures into
 * exit statuses. WriteStandardOutput pushes text through the stdio buffer and keeps the errno of
 * the first failure in gOutputError; FinishStandardOutput reads that at the end, closes the stream
 * and decides the status, so nothing may be printed to stdout after it and it runs once. Messages
 * quoting arguments or files pass through EscapeControls on their way to stderr. TerminalFeedback
 * shares stderr between a progress line and full lines: a mutex orders the threads, and Say wipes
 * the progress line before it prints.
 */
#include "cli/shell.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/control_chars.hpp"

namespace tolvane {
namespace {

// The reason of the first write to standard output that failed.
int gOutputError = 0;

// Looks the code up among the long options; null when it has no long name, and the caller then
// shows the letter. Entries with a flag are passed over because getopt_long stores their val
// through the flag instead of returning it.
const char* NameOf(const option* options, int code) {
  for (const option* o = options; o->name; ++o) {
    if (o->val == code && !o->flag) return o->name;
  }
  return nullptr;
}

}  // namespace

bool InformationAsked::Take(int code) {
  if (code == 'h') help = true;
  if (code == 'V') version = true;
  return code == 'h' || code == 'V';
}

int ShowInformation(const InformationAsked& asked, std::string_view help,
                    std::string_view version) {
  // A failed write does not change the 0 returned here: its reason waits in gOutputError until
  // FinishStandardOutput turns it into status 1.
  WriteStandardOutput(asked.help ? help : version);
  return 0;
}

void SayLine(const char* program, const std::string& text) {
  const std::string line = std::string(program) + ": " + EscapeControls(text) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int UsageError(const char* program, const std::string& reason) {
  // The reason may quote an argument: its control characters are shown, not sent.
  const std::string text = std::string(program) + ": " + EscapeControls(reason) + "\nTry '" +
                           program + " --help' for more information.\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

std::string OptionRefusal(const option* options, int code, char** argv, int index) {
  const std::string_view arg = index > 0 ? std::string_view(argv[index - 1]) : "";
  // getopt_long leaves the option's val in optopt, so a value missing after a short option is
  // reported under the long name too, when there is one.
  if (code == ':') {
    if (const char* name = NameOf(options, optopt)) {
      return std::string("option --") + name + " needs a value";
    }
    return std::string("option -") + static_cast<char>(optopt) + " needs a value";
  }
  // For "--help=x" getopt_long sets optopt to 'h', which is in this range; the test for "--" keeps
  // that case for the branch below.
  if (optopt > 0 && optopt < 256 && !arg.starts_with("--")) {
    return std::string("unknown option -") + static_cast<char>(optopt);
  }
  if (arg.starts_with("--")) {
    // For "--out=x" the '=' is at 5, so 3 characters are taken: "out". Without '=' the count is
    // still huge after subtracting 2, and substr stops at the end of the argument.
    const std::string name(arg.substr(2, arg.find('=') - 2));
    std::string matches;
    int count = 0;
    for (const option* o = options; o->name; ++o) {
      if (name == o->name && o->has_arg == no_argument) {
        return "option --" + name + " takes no value";
      }
      // getopt_long accepts a shortened name while it fits one option. With height and heights in
      // the table, "--hei" collects "--height, --heights" and is reported as ambiguous.
      if (std::string_view(o->name).starts_with(name)) {
        matches += (count++ ? ", --" : "--") + std::string(o->name);
      }
    }
    if (count > 1) return "option --" + name + " is ambiguous: " + matches;
    return "unknown option --" + name;
  }
  return "unknown option " + std::string(arg);
}

// Reading goes on after the limit is reached and drops the surplus, so the program feeding the
// pipe can finish writing. The limit counts what the string already held as well.
int ReadStandardInput(std::string& bytes, std::size_t most) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // The min keeps the unsigned subtraction from wrapping. With most 10 and 8 bytes held, room is
    // 2, and 0 from then on.
    const std::size_t room = most - std::min(most, bytes.size());
    bytes.append(buf, std::min(room, static_cast<std::size_t>(n)));
  }
}

bool WriteStandardOutput(std::string_view text) {
  // Cleared first, so that an errno left by some earlier call is not taken for the reason of this
  // failure.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  // Only the first reason is kept: later failures are often just its consequences.
  if (gOutputError == 0) gOutputError = errno;
  return false;
}

std::string WriteErrorText(int error) {
  return std::string("write error") + (error ? std::string(": ") + std::strerror(error) : "");
}

int FinishStandardOutput(const char* program, int status) {
  // A write that failed through the buffer left its reason in errno: nothing ran since.
  if (std::ferror(stdout) && gOutputError == 0) gOutputError = errno;
  errno = 0;
  // The stream's error flag stays set after a failed write, so an earlier loss still counts here
  // even when this flush has nothing left to do and succeeds.
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int error = gOutputError ? gOutputError : errno;
  // A descriptor already closed by the caller's shell (>&-) is no failure when nothing was
  // written to it.
  const bool closed = std::fclose(stdout) == 0 || (errno == EBADF && flushed);
  // The text was flushed and only the close failed, so its errno is the reason to show.
  if (flushed && !closed) error = errno;
  if (flushed && closed) return status;
  const std::string line = std::string(program) + ": " + WriteErrorText(error) + '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  return 1;
}

// Both pointers are kept as they are, so the strings must outlive the object. last_ starts at
// start_, which is declared before it and so is already set; an unfinished job therefore draws
// nothing in its first 100 ms.
TerminalFeedback::TerminalFeedback(const char* program, const char* items)
    : program_(program),
      items_(items),
      shown_(::isatty(STDERR_FILENO) == 1),
      start_(Clock::now()),
      last_(start_) {}

void TerminalFeedback::Progress(std::size_t done, std::size_t total) {
  // Read without the lock, because shown_ is set in the constructor and not changed afterwards.
  if (!shown_) return;
  const std::lock_guard lock(mutex_);
  const Clock::time_point now = Clock::now();
  const bool whole = total > 0 && done == total;
  // The final call passes the time limit, so the line does not stop short of 100%.
  if (!whole && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0.0;
  char text[160];
  if (total > 0) {
    // Capped at 1, so a done above total cannot make the loop below write past the bar's 24
    // characters.
    const double part = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
    constexpr int kBar = 24;
    std::string bar(kBar, '-');
    for (int i = 0; i < static_cast<int>(part * kBar); ++i) bar[i] = '#';
    // Assumes the pace so far holds: 30 s for a quarter of the work gives 30 * 0.75 / 0.25 = 90 s,
    // shown as 1:30. A part of 0 would divide by zero.
    const long left = std::lround(part > 0 ? seconds * (1 - part) / part : 0.0);
    std::snprintf(text, sizeof text, "\r[%s] %3d%%  %zu %s  %.0f/s  %ld:%02ld left ", bar.c_str(),
                  static_cast<int>(part * 100), done, items_, rate, left / 60, left % 60);
  } else {
    std::snprintf(text, sizeof text, "\r%zu %s  %.0f/s ", done, items_, rate);
  }
  std::fputs(text, stderr);
  // The widest line so far is remembered, since a shorter one may have been drawn over it by the
  // time ClearLocked wipes.
  width_ = std::max(width_, std::strlen(text));
  drawn_ = true;
}

void TerminalFeedback::Warning(const std::string& file, int line, const std::string& text) {
  std::string where = file;
  if (!file.empty()) where += line > 0 ? ": line " + std::to_string(line) + ": " : ": ";
  Say(where + text);
}

void TerminalFeedback::Say(const std::string& text) {
  // One lock covers both the wipe and the line, so no Progress from another thread can draw in
  // between. The mutex is not recursive, hence ClearLocked and not Clear.
  const std::lock_guard lock(mutex_);
  ClearLocked();
  SayLine(program_, text);
}

int TerminalFeedback::Fail(const Failure& failure) {
  const int error = failure.systemError();
  Say(!failure.detail().empty() ? failure.detail()
      : error                   ? std::string(std::strerror(error))
                                : failure.description());
  return 1;
}

void TerminalFeedback::Clear() {
  const std::lock_guard lock(mutex_);
  ClearLocked();
}

// The caller holds mutex_. Blanks cover the line and the second carriage return puts the cursor
// back at its start.
void TerminalFeedback::ClearLocked() {
  if (!drawn_) return;
  std::fputs(("\r" + std::string(width_, ' ') + "\r").c_str(), stderr);
  drawn_ = false;
}

}  // namespace tolvane
