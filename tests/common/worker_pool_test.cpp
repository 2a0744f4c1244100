#include "common/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tolvane {
namespace {

// Runs of changing sizes on one pool, the pool growing as they need more threads: every task
// of a run runs once, on a thread of its own, task 0 on the caller, and the run returns only
// when all are done.
TEST(WorkerPool, EachTaskOfEachRunOnceOnItsOwnThread) {
  WorkerPool pool(8);
  EXPECT_EQ(pool.threads(), 8u);
  const unsigned counts[] = {1, 2, 2, 8, 3, 8, 1, 5, 0, 8};
  const std::thread::id caller = std::this_thread::get_id();
  for (int round = 0; round < 200; ++round) {
    const unsigned count = counts[round % std::size(counts)];
    SCOPED_TRACE("round " + std::to_string(round) + ", count " + std::to_string(count));
    std::vector<std::atomic<int>> runs(8);
    std::vector<std::thread::id> ids(8);
    pool.Run(count, [&](unsigned k) {
      ids[k] = std::this_thread::get_id();
      runs[k].fetch_add(1);
    });
    for (unsigned k = 0; k < 8; ++k) ASSERT_EQ(runs[k].load(), k < count ? 1 : 0) << k;
    if (count > 0) {
      EXPECT_EQ(ids[0], caller);
    }
    for (unsigned k = 1; k < count; ++k) {
      EXPECT_NE(ids[k], caller) << k;
      for (unsigned j = 0; j < k; ++j) EXPECT_NE(ids[k], ids[j]) << k << " " << j;
    }
  }
}

TEST(WorkerPool, MoreTasksThanThreadsAreCutAndOneThreadIsTheCaller) {
  WorkerPool one(1);
  const std::thread::id caller = std::this_thread::get_id();
  int ran = 0;
  one.Run(4, [&](unsigned k) {
    EXPECT_EQ(k, 0u);
    EXPECT_EQ(std::this_thread::get_id(), caller);
    ++ran;
  });
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(WorkerPool(0).threads(), 1u);
  EXPECT_GE(AvailableCores(), 1u);
}

}  // namespace
}  // namespace tolvane
