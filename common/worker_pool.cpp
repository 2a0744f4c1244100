#include "common/worker_pool.hpp"

#include <sched.h>

#include <algorithm>
#include <exception>
#include <thread>

namespace tolvane {
namespace {

// How long workers woken ahead of a run wait for it before sleeping again: well past the
// setup a sweep does first, short enough to cost little when the run does not come.
constexpr auto kPreparedWait = std::chrono::milliseconds(2);

// Each new worker starts up to this many more, so that many threads start in a few rounds
// rather than one after another on the caller.
constexpr int kStartsPerWorker = 2;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

unsigned AvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return static_cast<unsigned>(n);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

// A run's word counts its tasks in 16 bits.
WorkerPool::WorkerPool(unsigned threads, bool oneRun)
    : threads_(std::clamp(threads, 1u, 0xffffu)), oneRun_(oneRun), slots_(new Slot[threads_ - 1]) {}

WorkerPool::~WorkerPool() {
  std::unique_lock lock(mutex_);
  stop_ = true;
  // A worker may be starting another one: wait until every start has an outcome.
  startsDone_.wait(lock, [this] { return starting_ == 0; });
  lock.unlock();
  wake_.notify_all();
  for (unsigned s = 0; s + 1 < threads_; ++s) {
    if (slots_[s].started) ::pthread_join(slots_[s].thread, nullptr);
  }
}

int WorkerPool::ReserveStart() {
  if (stop_ || startFailed_ || reserved_ >= wanted_) return -1;
  ++starting_;
  return static_cast<int>(reserved_++);
}

void WorkerPool::Start(int slot) {
  Slot& s = slots_[slot];
  s.pool = this;
  // The thread is made here rather than as a std::thread: that one frees its start record on
  // the new thread, whose first free sets up a heap arena of its own (and a 64 MB mapping)
  // that the pool's threads never need.
  const int rc = ::pthread_create(&s.thread, nullptr, &WorkerPool::ThreadMain, &s);
  const std::lock_guard lock(mutex_);
  if (rc == 0) {
    s.started = true;
  } else {
    startFailed_ = true;  // out of threads: the callers take the tasks
  }
  if (--starting_ == 0) startsDone_.notify_all();
}

void* WorkerPool::ThreadMain(void* slot) {
  WorkerPool& pool = *static_cast<Slot*>(slot)->pool;
  for (int i = 0; i < kStartsPerWorker; ++i) {
    int next;
    {
      const std::lock_guard lock(pool.mutex_);
      next = pool.startsByCaller_ ? -1 : pool.ReserveStart();
    }
    if (next < 0) break;
    pool.Start(next);
  }
  pool.Work();
  return nullptr;
}

void WorkerPool::WantWorkers(unsigned workers, bool allByCaller) {
  {
    const std::lock_guard lock(mutex_);
    wanted_ = std::max(wanted_, std::min(workers, threads_ - 1));
    startsByCaller_ = allByCaller;
  }
  // The caller starts one worker, and that one starts more, so that the caller soon gets on
  // with its own work. For a long run the caller starts them all, at once: workers that
  // start others get to their tasks late on a busy machine, and contend with one another
  // for the memory map.
  do {
    int slot;
    {
      const std::lock_guard lock(mutex_);
      slot = ReserveStart();
    }
    if (slot < 0) break;
    Start(slot);
  } while (allByCaller);
}

void WorkerPool::Release() {
  {
    const std::lock_guard lock(mutex_);
    if (reserved_ == 0) return;
    stop_ = true;
  }
  wake_.notify_all();
}

void WorkerPool::JoinReleased() {
  {
    std::unique_lock lock(mutex_);
    if (!stop_) return;
    startsDone_.wait(lock, [this] { return starting_ == 0; });
  }
  for (unsigned s = 0; s + 1 < threads_; ++s) {
    if (slots_[s].started) ::pthread_join(slots_[s].thread, nullptr);
    slots_[s].started = false;
  }
  const std::lock_guard lock(mutex_);
  stop_ = false;
  wanted_ = reserved_ = 0;
}

void WorkerPool::Prepare(unsigned count) {
  count = std::min(count, threads_);
  if (count <= 1) return;
  JoinReleased();
  unsigned toWake;
  {
    const std::lock_guard lock(mutex_);
    ++prepares_;
    spinUntil_ = std::chrono::steady_clock::now() + kPreparedWait;
    toWake = std::min(sleeping_, count - 1);
  }
  for (unsigned i = 0; i < toWake; ++i) wake_.notify_one();
  WantWorkers(count - 1, false);
}

namespace {

constexpr std::uint64_t RunWord(std::uint32_t number, unsigned count, unsigned taken) {
  return (std::uint64_t{number} << 32) | (std::uint64_t{count} << 16) | taken;
}
constexpr std::uint32_t RunNumber(std::uint64_t word) {
  return static_cast<std::uint32_t>(word >> 32);
}
constexpr unsigned RunCount(std::uint64_t word) { return (word >> 16) & 0xffff; }
constexpr unsigned RunTaken(std::uint64_t word) { return word & 0xffff; }

// How long the caller waits awake for the last tasks of a run before it sleeps: about as
// long as one of them takes, so that the end of a run costs no wake-up of the caller.
constexpr auto kFinishWait = std::chrono::milliseconds(1);

}  // namespace

int WorkerPool::TakeTask(std::uint32_t number) {
  std::uint64_t word = run_.load(std::memory_order_acquire);
  for (;;) {
    if (RunNumber(word) != number || RunTaken(word) >= RunCount(word)) return -1;
    if (run_.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                   std::memory_order_acquire)) {
      return static_cast<int>(RunTaken(word));
    }
  }
}

void WorkerPool::FinishTask(unsigned count) {
  if (finished_.fetch_add(1, std::memory_order_acq_rel) + 1 != count) return;
  // The last task of the run: the caller may be asleep by now.
  { const std::lock_guard lock(mutex_); }
  done_.notify_one();
}

void WorkerPool::Run(unsigned count, const std::function<void(unsigned)>& task) {
  RunTasks(count, task, oneRun_);
}

void WorkerPool::RunTasks(unsigned count, const std::function<void(unsigned)>& task,
                          bool allByCaller) {
  count = std::min(count, threads_);
  if (count == 0) return;
  if (count == 1) {
    task(0);
    return;
  }
  JoinReleased();
  task_ = &task;
  finished_.store(0, std::memory_order_relaxed);
  const std::uint32_t number = RunNumber(run_.load(std::memory_order_relaxed)) + 1;
  run_.store(RunWord(number, count, 1), std::memory_order_release);  // task 0 is the caller's
  unsigned toWake;
  {
    const std::lock_guard lock(mutex_);
    toWake = std::min(sleeping_, count - 1);
  }
  for (unsigned i = 0; i < toWake; ++i) wake_.notify_one();
  WantWorkers(count - 1, allByCaller);
  task(0);
  finished_.fetch_add(1, std::memory_order_acq_rel);
  // What no worker has taken yet, the caller runs.
  for (int k; (k = TakeTask(number)) >= 0;) {
    task(static_cast<unsigned>(k));
    finished_.fetch_add(1, std::memory_order_acq_rel);
  }
  const auto until = std::chrono::steady_clock::now() + kFinishWait;
  for (unsigned i = 1; finished_.load(std::memory_order_acquire) != count; ++i) {
    if (i % 64 == 0 && std::chrono::steady_clock::now() >= until) {
      std::unique_lock lock(mutex_);
      done_.wait(lock, [&] { return finished_.load(std::memory_order_acquire) == count; });
      break;
    }
    CpuRelax();
  }
}

void WorkerPool::ParallelFor(std::size_t n, std::size_t block,
                             const std::function<void(std::size_t, std::size_t, unsigned)>& body) {
  if (n == 0) return;
  block = std::max<std::size_t>(block, 1);
  const std::size_t blocks = (n - 1) / block + 1;  // n + block - 1 could overflow
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> firstFailed{blocks};
  std::mutex failureMutex;
  std::exception_ptr failure;
  const std::function<void(unsigned)> task = [&](unsigned part) {
    for (;;) {
      const std::size_t b = next.fetch_add(1, std::memory_order_relaxed);
      // Every block below a failed one has been taken, and runs to its end.
      if (b >= blocks || b > firstFailed.load(std::memory_order_acquire)) return;
      const std::size_t begin = b * block;
      try {
        body(begin, begin + std::min(block, n - begin), part);
      } catch (...) {
        const std::lock_guard lock(failureMutex);
        if (b < firstFailed.load(std::memory_order_relaxed)) {
          firstFailed.store(b, std::memory_order_release);
          failure = std::current_exception();
        }
      }
    }
  };
  RunTasks(static_cast<unsigned>(std::min<std::size_t>(blocks, threads_)), task, true);
  if (failure) std::rethrow_exception(failure);
}

void WorkerPool::SpinWhileIdle(std::uint64_t run,
                               std::chrono::steady_clock::time_point until) const {
  for (unsigned i = 1;; ++i) {
    if (run_.load(std::memory_order_acquire) != run || stop_.load(std::memory_order_acquire)) {
      return;
    }
    if (i % 64 == 0) {
      if (std::chrono::steady_clock::now() >= until) return;
      // On a busy machine the core may be wanted by the thread preparing the run.
      std::this_thread::yield();
    }
    CpuRelax();
  }
}

void WorkerPool::Work() {
  std::uint32_t seen = 0;      // the last run looked at; runs are numbered from 1
  std::uint64_t answered = 0;  // a worker started by Prepare waits for the run awake too
  bool afterRun = false;
  for (;;) {
    if (stop_.load(std::memory_order_acquire)) return;
    const std::uint64_t word = run_.load(std::memory_order_acquire);
    if (RunNumber(word) != seen) {
      seen = RunNumber(word);
      for (int k; (k = TakeTask(seen)) >= 0;) {
        const std::function<void(unsigned)>* task = task_;
        (*task)(static_cast<unsigned>(k));
        FinishTask(RunCount(word));
      }
      if (oneRun_) return;
      afterRun = true;
      continue;
    }
    std::unique_lock lock(mutex_);
    // A run answers the wake-ups before it: once it is over, the worker sleeps rather than
    // spin beside the caller's next steps.
    if (afterRun) answered = prepares_;
    afterRun = false;
    if (prepares_ != answered) {
      // Woken ahead of a run: waits for it awake, without the lock, until it starts.
      answered = prepares_;
      const auto until = spinUntil_;
      lock.unlock();
      SpinWhileIdle(word, until);
      continue;
    }
    ++sleeping_;
    wake_.wait(lock, [&] {
      return stop_.load(std::memory_order_acquire) ||
             RunNumber(run_.load(std::memory_order_acquire)) != seen || prepares_ != answered;
    });
    --sleeping_;
  }
}

}  // namespace tolvane
