#include "calc/row_workers.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "common/worker_pool.hpp"

namespace tolvane {
namespace {

// The number of workers to use for `rows` rows when the caller asks for `threads` (0: one per
// core), never more than the rows.
unsigned WorkerCount(unsigned threads, int rows) {
  if (threads == 0) threads = AvailableCores();
  return static_cast<unsigned>(std::clamp<long>(rows, 1, threads));
}

}  // namespace

void ForEachRow(int rows, unsigned threads, const std::function<void(int row)>& work) {
  if (rows <= 0) return;
  std::atomic<int> next{0};
  std::atomic<int> firstFailed{rows};
  std::mutex failureMutex;
  std::exception_ptr failure;

  auto worker = [&] {
    for (;;) {
      const int row = next.fetch_add(1);
      // Rows are handed out in order, so every row below a failed one has been started.
      if (row >= rows || row > firstFailed.load()) return;
      try {
        work(row);
      } catch (...) {
        std::lock_guard lock(failureMutex);
        if (row < firstFailed.load()) {
          firstFailed.store(row);
          failure = std::current_exception();
        }
      }
    }
  };

  const unsigned n = WorkerCount(threads, rows);
  if (n == 1) {
    worker();
  } else {
    std::vector<std::jthread> pool;
    pool.reserve(n - 1);
    for (unsigned t = 1; t < n; ++t) pool.emplace_back(worker);
    worker();
  }  // the jthreads join here
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tolvane
