#include <malloc.h>

#include "cli/shell.hpp"
#include "cli/sweep_tool.hpp"

int main(int argc, char** argv) {
  // The tool's threads allocate nothing of their own, but each that starts another thread
  // would set up a heap arena for it (a 64 MB mapping, taken under the process's memory lock
  // while the others fault in their pages): one heap serves them all.
  mallopt(M_ARENA_MAX, 1);
  return tolvane::FinishStandardOutput("tolvane-sweep", tolvane::SweepToolMain(argc, argv));
}
