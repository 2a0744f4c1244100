#pragma once
// tolvane-sweep: reads a model, runs the sweep and writes the curve, without any window.

namespace tolvane {

// Exit status: 0 done, 1 a failure (its message on standard error), 2 bad arguments.
int SweepToolMain(int argc, char** argv);

}  // namespace tolvane
