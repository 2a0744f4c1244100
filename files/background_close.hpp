#pragma once
// Closing a descriptor off the caller's thread. Closing the last descriptor of a file that was
// replaced frees all its pages, which takes about a millisecond for a large curve: a kept
// thread does it instead of the click that drew the graph.

#include "common/unique_fd.hpp"

namespace tolvane {

// Hands fd to the closing thread (started on first use); closes it at once when that thread
// cannot be started.
void CloseInBackground(UniqueFd fd);

// Returns once every descriptor handed over so far is closed.
void WaitForBackgroundCloses();

}  // namespace tolvane
