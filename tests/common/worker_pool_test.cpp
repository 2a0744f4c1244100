#include "common/worker_pool.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The threads started and not joined yet, and the joins of a thread that was not among them
// (joined already, or never started): the process's thread calls pass through here.
struct ThreadLedger {
  std::mutex mutex;
  std::set<pthread_t> running;
  int strayJoins = 0;
};
ThreadLedger& Ledger() {
  static ThreadLedger ledger;
  return ledger;
}

template <typename F>
F Next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
  static const auto next =
      Next<int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*)>("pthread_create");
  const int rc = next(thread, attr, start, arg);
  if (rc == 0) {
    const std::lock_guard lock(Ledger().mutex);
    Ledger().running.insert(*thread);
  }
  return rc;
}

extern "C" int pthread_join(pthread_t thread, void** result) {
  static const auto next = Next<int (*)(pthread_t, void**)>("pthread_join");
  {
    const std::lock_guard lock(Ledger().mutex);
    if (Ledger().running.erase(thread) == 0) {
      ++Ledger().strayJoins;
      return ESRCH;  // a handle that names no thread of ours any more
    }
  }
  return next(thread, result);
}

namespace tolvane {
namespace {

// Runs of changing sizes on one pool, the pool growing as they need more threads, some of
// them prepared first: every task of a run runs once, task 0 on the caller, and the run
// returns only when all are done.
TEST(WorkerPool, EachTaskOfEachRunOnce) {
  WorkerPool pool(8);
  EXPECT_EQ(pool.threads(), 8u);
  const unsigned counts[] = {1, 2, 2, 8, 3, 8, 1, 5, 0, 8};
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 200; ++round) {
    const unsigned count = counts[round % std::size(counts)];
    SCOPED_TRACE("round " + std::to_string(round) + ", count " + std::to_string(count));
    if (round % 3 == 0) pool.Prepare(count);
    std::vector<std::atomic<int>> runs(8);
    std::thread::id first;
    pool.Run(count, [&](unsigned k) {
      if (k == 0) first = std::this_thread::get_id();
      runs[k].fetch_add(1);
    });
    for (unsigned k = 0; k < 8; ++k) ASSERT_EQ(runs[k].load(), k < count ? 1 : 0) << k;
    if (count > 0) {
      EXPECT_EQ(first, caller);
    }
  }
}

// The workers take tasks while the caller is busy with its own: task 0 returns only once
// another thread has run task 1 (a pool that left everything to the caller would never get
// there; the bound only keeps such a fault from hanging the test).
TEST(WorkerPool, WorkersTakeTasksBesideTheCaller) {
  for (const bool prepared : {false, true}) {
    WorkerPool pool(4);
    for (int round = 0; round < 20; ++round) {
      if (prepared) pool.Prepare(4);
      std::atomic<bool> oneRan{false};
      std::atomic<bool> sawIt{false};
      const std::thread::id caller = std::this_thread::get_id();
      pool.Run(4, [&](unsigned k) {
        if (k == 1 && std::this_thread::get_id() != caller) oneRan = true;
        if (k != 0) return;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!oneRan && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        sawIt = oneRan.load();
      });
      ASSERT_TRUE(sawIt) << "prepared " << prepared << ", round " << round;
    }
  }
}

// Runs after the workers were let go get workers of their own again, beside the caller, also
// when a run needs fewer of them than the one before; each worker is joined once.
TEST(WorkerPool, ReleasedWorkersAreReplacedByTheNextRun) {
  std::size_t runningBefore;
  {
    const std::lock_guard lock(Ledger().mutex);
    runningBefore = Ledger().running.size();
  }
  auto pool = std::make_unique<WorkerPool>(4);
  pool->Release();  // nothing started yet
  const std::thread::id caller = std::this_thread::get_id();
  // The last run's worker is ended by the pool's end.
  const unsigned counts[] = {4, 2, 3, 4, 2, 3, 2, 4, 4, 2};
  for (std::size_t round = 0; round < std::size(counts); ++round) {
    const unsigned count = counts[round];
    std::atomic<bool> oneRan{false};
    std::atomic<unsigned> ran{0};
    bool sawIt = false;
    pool->Run(count, [&](unsigned k) {
      ran.fetch_add(1);
      if (k == 1 && std::this_thread::get_id() != caller) oneRan = true;
      if (k != 0) return;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!oneRan && std::chrono::steady_clock::now() < until) std::this_thread::yield();
      sawIt = oneRan.load();
    });
    ASSERT_EQ(ran.load(), count) << round;
    ASSERT_TRUE(sawIt) << round;
    if (round + 1 < std::size(counts)) pool->Release();
  }
  pool.reset();
  const std::lock_guard lock(Ledger().mutex);
  EXPECT_EQ(Ledger().strayJoins, 0);
  EXPECT_EQ(Ledger().running.size(), runningBefore);  // none left unjoined
}

// The threads of this process, as the system counts them.
int ThreadCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    ++n;
  }
  return n;
}

// A release lets the workers end at once, not at the pool's end: the process's threads come
// back to what they were while the pool lives on. The bound only keeps a fault from hanging
// the test.
TEST(WorkerPool, ReleasedWorkersEndWhileThePoolLives) {
  const int before = ThreadCount();
  WorkerPool pool(4);
  std::atomic<int> ran{0};
  pool.Run(4, [&](unsigned) { ran.fetch_add(1); });
  ASSERT_EQ(ran.load(), 4);
  ASSERT_GT(ThreadCount(), before);
  pool.Release();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ThreadCount() != before && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(ThreadCount(), before);
}

// A pool ended while its workers are still being started, or are waiting for a prepared
// run that never comes.
TEST(WorkerPool, EndsWhileStartingOrPrepared) {
  for (int round = 0; round < 50; ++round) {
    WorkerPool pool(8);
    pool.Prepare(8);
    if (round % 2 == 0) {
      std::atomic<int> ran{0};
      pool.Run(8, [&](unsigned) { ran.fetch_add(1); });
      ASSERT_EQ(ran.load(), 8);
      pool.Prepare(8);
    }
  }
}

TEST(WorkerPool, MoreTasksThanThreadsAreCutAndOneThreadIsTheCaller) {
  WorkerPool one(1);
  const std::thread::id caller = std::this_thread::get_id();
  int ran = 0;
  one.Prepare(4);
  one.Run(4, [&](unsigned k) {
    EXPECT_EQ(k, 0u);
    EXPECT_EQ(std::this_thread::get_id(), caller);
    ++ran;
  });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(WorkerPool(0).threads(), 1u);
  EXPECT_GE(AvailableCores(), 1u);
}

// Every index once, in blocks of the size asked for (the last one shorter), on any pool; the
// blocks of one part all on one thread, one at a time. Each pool runs the range twice: a pool
// made for one run does the second on the caller.
TEST(WorkerPool, ParallelForCoversTheRangeInBlocks) {
  const struct {
    unsigned threads;
    std::size_t n;
    std::size_t block;
  } cases[] = {{1, 10, 3},  {8, 10, 3},  {8, 3, 1}, {4, 1000, 7},
               {4, 64, 64}, {4, 5, 100}, {2, 9, 0}, {8, 0, 4}};
  for (const auto& c : cases) {
    for (const bool oneRun : {false, true}) {
      WorkerPool pool(c.threads, oneRun);
      for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(std::to_string(c.threads) + " threads, n " + std::to_string(c.n) + ", block " +
                     std::to_string(c.block) + (oneRun ? ", one run" : "") + ", run " +
                     std::to_string(run));
        std::vector<std::atomic<int>> seen(c.n);
        std::atomic<int> badBlocks{0};
        std::atomic<int> badParts{0};
        std::vector<std::atomic<bool>> busy(c.threads);
        std::vector<std::thread::id> owner(c.threads);
        std::mutex ownerMutex;
        const std::size_t block = c.block == 0 ? 1 : c.block;  // a block of 0 is one index
        pool.ParallelFor(c.n, c.block, [&](std::size_t begin, std::size_t end, unsigned part) {
          if (begin % block != 0 || end != std::min(c.n, begin + block)) ++badBlocks;
          if (part >= c.threads || busy[part].exchange(true)) {
            ++badParts;
            return;
          }
          {
            const std::lock_guard lock(ownerMutex);
            if (owner[part] == std::thread::id()) owner[part] = std::this_thread::get_id();
            if (owner[part] != std::this_thread::get_id()) ++badParts;
          }
          for (std::size_t i = begin; i < end; ++i) seen[i].fetch_add(1);
          busy[part] = false;
        });
        EXPECT_EQ(badBlocks.load(), 0);
        EXPECT_EQ(badParts.load(), 0);
        for (std::size_t i = 0; i < c.n; ++i) ASSERT_EQ(seen[i].load(), 1) << i;
      }
    }
  }
}

// The blocks share the caller and the workers: the first block to start waits for another
// thread to start a second one (the bound only keeps a pool that runs everything on the
// caller from hanging the test).
TEST(WorkerPool, ParallelForRunsOnTheWorkersToo) {
  WorkerPool pool(2);
  std::atomic<int> started{0};
  std::mutex mutex;
  std::set<std::thread::id> threads;
  pool.ParallelFor(2, 1, [&](std::size_t, std::size_t, unsigned) {
    {
      const std::lock_guard lock(mutex);
      threads.insert(std::this_thread::get_id());
    }
    ++started;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (started < 2 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  });
  EXPECT_EQ(threads.size(), 2u);
}

// Of several failing blocks the lowest one's exception comes out, on any number of threads,
// after every block before it has run; the pool then runs the next range whole.
TEST(WorkerPool, ParallelForPassesOnTheLowestFailure) {
  for (const unsigned threads : {1u, 2u, 8u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    WorkerPool pool(threads);
    for (int round = 0; round < 20; ++round) {
      std::vector<std::atomic<int>> ran(100);
      try {
        pool.ParallelFor(100, 3, [&](std::size_t begin, std::size_t end, unsigned) {
          for (std::size_t i = begin; i < end; ++i) {
            if (i == 80 || i == 41) throw std::runtime_error("index " + std::to_string(i));
            ran[i] = 1;
          }
        });
        ADD_FAILURE() << "nothing thrown";
      } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "index 41");
      }
      for (std::size_t i = 0; i < 41; ++i) ASSERT_EQ(ran[i].load(), 1) << i;
      std::atomic<std::size_t> after{0};
      pool.ParallelFor(50, 4,
                       [&](std::size_t begin, std::size_t end, unsigned) { after += end - begin; });
      ASSERT_EQ(after.load(), 50u);
    }
  }
}

}  // namespace
}  // namespace tolvane
