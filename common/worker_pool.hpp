#pragma once
// A kept set of worker threads for work split into a few equal tasks. The threads are
// started when a run first needs them and then wait for the next run, so that a run costs a
// wake-up rather than a thread start.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvane {

// The cores this process may run on (at least 1).
unsigned AvailableCores();

class WorkerPool {
 public:
  // threads counts the calling thread too: a pool of 1 runs everything on the caller.
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return threads_; }

  // Runs task(k) for k = 0 .. count - 1 and returns when all have finished: task 0 on the
  // calling thread, the others on workers. count is at most threads(). Where a thread cannot
  // be started, its tasks run on the caller, so a run never fails for want of threads. The
  // tasks must not throw; one run at a time.
  void Run(unsigned count, const std::function<void(unsigned)>& task);

 private:
  void StartWorkers(unsigned wanted);
  void Work(unsigned k, std::uint64_t seen);

  const unsigned threads_;
  std::vector<std::thread> workers_;  // worker j runs task j + 1

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::uint64_t generation_ = 0;  // counts the runs, so a worker sees each one once
  unsigned count_ = 0;
  unsigned pending_ = 0;
  bool stop_ = false;
  const std::function<void(unsigned)>* task_ = nullptr;
};

}  // namespace tolvane
