#include "util/task_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

namespace zorv {
namespace {

// Every task is running at once before any may finish: proves they overlap.
TEST(TaskGroup, RunsTasksTogetherAndWaitsForAllEvenAfterAFailure) {
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  std::atomic<int> finished{0};
  TaskGroup group;
  for (int i = 0; i < 3; ++i) {
    group.Run([&, i] {
      std::unique_lock lock(mutex);
      ++waiting;
      arrived.notify_all();
      ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return waiting == 3; }));
      lock.unlock();
      finished.fetch_add(1);
      if (i == 1) throw std::runtime_error("second");
      if (i == 2) throw std::logic_error("third");
    });
  }
  try {
    group.Wait();
    FAIL() << "expected the failure of the second task";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "second");
  }
  EXPECT_EQ(finished.load(), 3);
}

TEST(TaskGroup, ForEachBoundedKeepsTheLimitAndReportsTheLowestFailure) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> calls{0};
  ForEachBounded(50, 4, [&](std::size_t) {
    int now = running.fetch_add(1) + 1;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    calls.fetch_add(1);
    running.fetch_sub(1);
  });
  EXPECT_EQ(calls.load(), 50);
  EXPECT_LE(most.load(), 4);

  EXPECT_THROW(ForEachBounded(1, 1, [](std::size_t) { throw std::out_of_range("x"); }), std::out_of_range);
  ForEachBounded(0, 4, [](std::size_t) { FAIL(); });
}

}  // namespace
}  // namespace zorv
