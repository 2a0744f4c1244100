#pragma once
// A kept set of worker threads for work split into a few tasks. The threads are started when
// a run first needs them (or when one is prepared) and then wait for the next run, so that a
// run costs a wake-up rather than a thread start. The tasks of a run are taken by whichever
// thread comes first, the caller included: a worker the system wakes late finds them taken,
// and the run never waits for it.

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace tolvane {

// The cores this process may run on (at least 1).
unsigned AvailableCores();

class WorkerPool {
 public:
  // threads counts the calling thread too: a pool of 1 runs everything on the caller. At
  // most 65535 are kept. oneRun: a pool for a single run, whose workers end as soon as they
  // find no task left in it rather than wait for the next run, so that the pool's end waits
  // for no sleeping worker to wake; a later run is done by the caller alone.
  explicit WorkerPool(unsigned threads, bool oneRun = false);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned threads() const { return threads_; }

  // Gets the workers of a coming run of `count` tasks going while the caller does other
  // work first: missing ones are started (the caller starts one, each new one starts more),
  // sleeping ones are woken, and they wait for the run a short while before sleeping again.
  // Only a matter of speed: Run does the same work without it.
  void Prepare(unsigned count);

  // Lets the workers end now, while the caller goes on without them; a later run starts new
  // ones. For a caller with no more runs to come soon, so that the end costs no wait.
  void Release();

  // Runs task(k) for k = 0 .. count - 1, each once, and returns when all have finished. The
  // caller runs task 0 and then takes any task no worker has taken yet, so a run never fails
  // or waits for want of threads. count is at most threads(). The tasks must not throw and
  // must not wait for one another; one run at a time.
  void Run(unsigned count, const std::function<void(unsigned)>& task);

  // Runs body(begin, end, part) over the indices [0, n) in blocks of `block` (the last one
  // may be shorter), on the workers and the caller, and returns when all blocks are done.
  // part, below threads(), is the share of the work a block belongs to: all blocks of one
  // part run on one thread, one after another, so that part can index scratch space.
  // Blocks are handed out in order, so when bodies throw, the exception of the lowest failing
  // block is passed on after every block before it has run (later ones may be skipped): the
  // failure does not depend on the threads. The caller starts any missing worker itself
  // before its first block. A body must not start a run of the same pool.
  void ParallelFor(
      std::size_t n, std::size_t block,
      const std::function<void(std::size_t begin, std::size_t end, unsigned part)>& body);

 private:
  struct Slot {
    WorkerPool* pool = nullptr;
    pthread_t thread{};
    bool started = false;
  };

  static void* ThreadMain(void* slot);
  // Reserves the next slot to start, under the lock; -1 when none is wanted or possible.
  int ReserveStart();
  void Start(int slot);
  // allByCaller: the caller starts every missing worker itself, without the workers' help.
  void WantWorkers(unsigned workers, bool allByCaller);
  void RunTasks(unsigned count, const std::function<void(unsigned)>& task, bool allByCaller);
  // Joins the workers a Release let go, so that new ones can take their places.
  void JoinReleased();
  void Work();
  // The next task of run `number`; -1 when it has none left to take.
  int TakeTask(std::uint32_t number);
  void FinishTask(unsigned count);
  void SpinWhileIdle(std::uint64_t run, std::chrono::steady_clock::time_point until) const;

  const unsigned threads_;
  const bool oneRun_;
  bool startsByCaller_ = false;    // under the lock: the workers start no others
  std::unique_ptr<Slot[]> slots_;  // threads_ - 1 workers

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::condition_variable startsDone_;
  // Threads: wanted, started or being started, being started now; none after a failed start.
  unsigned wanted_ = 0;
  unsigned reserved_ = 0;
  unsigned starting_ = 0;
  bool startFailed_ = false;
  std::atomic<bool> stop_{false};  // the workers end: at the pool's end or after a Release
  unsigned sleeping_ = 0;
  // Prepare's wake-ups, and until when the woken workers wait for the run.
  std::uint64_t prepares_ = 0;
  std::chrono::steady_clock::time_point spinUntil_{};

  // The run in one word: its number (the upper 32 bits), its count of tasks and how many are
  // taken (16 bits each). A thread takes a task by raising the count taken of the run it saw,
  // so a late one never takes a task of the next run, and none waits for a lock to take one.
  std::atomic<std::uint64_t> run_{0};
  std::atomic<unsigned> finished_{0};
  const std::function<void(unsigned)>* task_ = nullptr;  // set before the run is published
};

}  // namespace tolvane
