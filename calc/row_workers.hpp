#pragma once
// Independent rows of work spread over worker threads. Each row writes only its own output,
// so the result is the same whatever the number of threads.

#include <functional>

namespace tolvane {

// Runs work(row) for rows 0..rows-1 on `threads` workers (0: one per core). When rows throw,
// the exception of the lowest failing row is rethrown after every worker has stopped; rows
// after a failed one may be skipped, rows before it always run, so the failure reported does
// not depend on the threads either.
void ForEachRow(int rows, unsigned threads, const std::function<void(int row)>& work);

}  // namespace tolvane
