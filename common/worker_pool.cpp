#include "common/worker_pool.hpp"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace tolvane {

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

WorkerPool::WorkerPool(unsigned threads) : threads_(std::max(1u, threads)) {}

WorkerPool::~WorkerPool() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

void WorkerPool::StartWorkers(unsigned wanted) {
  while (workers_.size() < wanted) {
    const unsigned k = static_cast<unsigned>(workers_.size()) + 1;
    std::uint64_t current;
    {
      const std::lock_guard lock(mutex_);
      current = generation_;
    }
    try {
      // A new worker waits for the next run, not for one that has already been.
      workers_.emplace_back([this, k, current] { Work(k, current); });
    } catch (const std::system_error&) {
      return;  // out of threads: the caller takes the rest
    }
  }
}

void WorkerPool::Run(unsigned count, const std::function<void(unsigned)>& task) {
  count = std::min(count, threads_);
  if (count == 0) return;
  if (count > 1) StartWorkers(count - 1);
  // Tasks 1 .. onWorkers go to the workers; any past them, the caller runs.
  const unsigned onWorkers = std::min(count - 1, static_cast<unsigned>(workers_.size()));
  if (onWorkers > 0) {
    {
      const std::lock_guard lock(mutex_);
      task_ = &task;
      count_ = onWorkers + 1;
      pending_ = onWorkers;
      ++generation_;
    }
    wake_.notify_all();
  }
  task(0);
  for (unsigned k = onWorkers + 1; k < count; ++k) task(k);
  if (onWorkers > 0) {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return pending_ == 0; });
    task_ = nullptr;
  }
}

void WorkerPool::Work(unsigned k, std::uint64_t seen) {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
    if (stop_) return;
    seen = generation_;
    if (k >= count_) continue;
    const std::function<void(unsigned)>* task = task_;
    lock.unlock();
    (*task)(k);
    lock.lock();
    if (--pending_ == 0) done_.notify_one();
  }
}

}  // namespace tolvane
