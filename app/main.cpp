// tolvane: predicts the RF power density two metres above ground near an FM antenna.
#include "platform/termination_signals.hpp"
#include "ui/start_program.hpp"

int main(int argc, char** argv) {
  tolvane::PrepareProcessSignals();
  return tolvane::StartProgram(argc, argv);
}
