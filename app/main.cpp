// tolvane: predicts the RF power density two metres above ground near an FM antenna.
#include "ui/start_program.hpp"

int main(int argc, char** argv) { return tolvane::StartProgram(argc, argv); }
