// tolvane: predicts the RF power density two metres above ground near an FM antenna.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/command_line.hpp"
#include "platform/single_instance.hpp"
#include "platform/termination_signals.hpp"
#include "ui/start_program.hpp"

namespace {

// A full disk or a closed output shows only once the text goes out: said, and status 1.
int Print(const std::string& text) {
  errno = 0;
  if (std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0) return 0;
  std::fprintf(stderr, "tolvane: write error%s%s\n", errno ? ": " : "",
               errno ? std::strerror(errno) : "");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  tolvane::PrepareProcessSignals();
  const tolvane::CommandLine line = tolvane::ParseCommandLine(argc, argv);
  switch (line.action) {
    case tolvane::CommandLine::Action::kHelp:
      return Print(tolvane::HelpText());
    case tolvane::CommandLine::Action::kVersion:
      return Print(tolvane::VersionText());
    case tolvane::CommandLine::Action::kError:
      std::fprintf(stderr, "tolvane: %s\n%s", line.error.c_str(), tolvane::kHelpHint);
      return 2;
    case tolvane::CommandLine::Action::kRun:
      break;
  }
  // Taken before Qt starts: on X11 it removes the startup id from the environment.
  const std::string token = tolvane::SingleInstance::ActivationTokenFromEnvironment();
  return tolvane::StartProgram(argc, argv, line.model, token);
}
