// tolvane: predicts the RF power density two metres above ground near an FM antenna.
#include <cstdio>
#include <string>

#include "app/command_line.hpp"
#include "platform/single_instance.hpp"
#include "platform/termination_signals.hpp"
#include "ui/start_program.hpp"

int main(int argc, char** argv) {
  tolvane::PrepareProcessSignals();
  const tolvane::CommandLine line = tolvane::ParseCommandLine(argc, argv);
  switch (line.action) {
    case tolvane::CommandLine::Action::kHelp:
      std::fputs(tolvane::HelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case tolvane::CommandLine::Action::kVersion:
      std::fputs(tolvane::VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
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
