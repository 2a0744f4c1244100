#include "cli/sweep_tool.hpp"

int main(int argc, char** argv) { return tolvane::SweepToolMain(argc, argv); }
