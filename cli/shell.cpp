#include "cli/shell.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/control_chars.hpp"

namespace tolvane {
namespace {

// The reason of the first write to standard output that failed.
int gOutputError = 0;

const char* NameOf(const option* options, int code) {
  for (const option* o = options; o->name; ++o) {
    if (o->val == code && !o->flag) return o->name;
  }
  return nullptr;
}

}  // namespace

int UsageError(const char* program, const std::string& reason) {
  // The reason may quote an argument: its control characters are shown, not sent.
  const std::string text = std::string(program) + ": " + EscapeControls(reason) + "\nTry '" +
                           program + " --help' for more information.\n";
  std::fwrite(text.data(), 1, text.size(), stderr);
  return 2;
}

std::string OptionRefusal(const option* options, int code, char** argv, int index) {
  const std::string_view arg = index > 0 ? std::string_view(argv[index - 1]) : "";
  if (code == ':') {
    if (const char* name = NameOf(options, optopt)) {
      return std::string("option --") + name + " needs a value";
    }
    return std::string("option -") + static_cast<char>(optopt) + " needs a value";
  }
  if (optopt > 0 && optopt < 256 && !arg.starts_with("--")) {
    return std::string("unknown option -") + static_cast<char>(optopt);
  }
  if (arg.starts_with("--")) {
    const std::string name(arg.substr(2, arg.find('=') - 2));
    std::string matches;
    int count = 0;
    for (const option* o = options; o->name; ++o) {
      if (name == o->name && o->has_arg == no_argument) {
        return "option --" + name + " takes no value";
      }
      if (std::string_view(o->name).starts_with(name)) {
        matches += (count++ ? ", --" : "--") + std::string(o->name);
      }
    }
    if (count > 1) return "option --" + name + " is ambiguous: " + matches;
    return "unknown option --" + name;
  }
  return "unknown option " + std::string(arg);
}

int ReadStandardInput(std::string& bytes, std::size_t most) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
    if (n == 0) return 0;
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    const std::size_t room = most - std::min(most, bytes.size());
    bytes.append(buf, std::min(room, static_cast<std::size_t>(n)));
  }
}

bool WriteStandardOutput(std::string_view text) {
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  if (gOutputError == 0) gOutputError = errno;
  return false;
}

int FinishStandardOutput(const char* program, int status) {
  // A write that failed through the buffer left its reason in errno: nothing ran since.
  if (std::ferror(stdout) && gOutputError == 0) gOutputError = errno;
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0 && !std::ferror(stdout);
  int error = gOutputError ? gOutputError : errno;
  // A descriptor already closed by the caller's shell (>&-) is no failure when nothing was
  // written to it.
  const bool closed = std::fclose(stdout) == 0 || (errno == EBADF && flushed);
  if (flushed && !closed) error = errno;
  if (flushed && closed) return status;
  std::fprintf(stderr, "%s: write error%s%s\n", program, error ? ": " : "",
               error ? std::strerror(error) : "");
  return 1;
}

}  // namespace tolvane
