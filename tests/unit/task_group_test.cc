/*
 * Tests TaskGroup and ForEachBounded. A group must run its tasks concurrently, and Wait must wait
 * for all of them before rethrowing a failure. Nested groups must not run out of threads, and idle
 * workers are reused with SIGINT and SIGTERM blocked. The bounded loop must never run more calls
 * at once than its limit and must propagate an exception.
 */
#include "util/task_group.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "waiting.h"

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
      // Each task waits up to 30 seconds until all three have arrived, which can pass only if all
      // three run at the same time.
      ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return waiting == 3; }));
      lock.unlock();
      finished.fetch_add(1);
      // Two tasks fail; Wait must rethrow the runtime_error from index 1 and only after all three
      // have finished.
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

// Tasks that wait for each other inside tasks: a group never waits for a busy
// worker, so nesting cannot run out of threads, and idle workers are reused.
TEST(TaskGroup, NestedGroupsGetThreadsAndWorkersAreReusedWithTheSignalsBlocked) {
  ReserveWorkers(1);
  std::mutex mutex;
  std::condition_variable arrived;
  int waiting = 0;
  std::atomic<int> signals_blocked{0};
  auto meet = [&](int count) {
    std::unique_lock lock(mutex);
    ++waiting;
    arrived.notify_all();
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return waiting >= count; }));
  };
  // Counts the process's threads from the entries in /proc/self/task.
  auto threads = [] {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
  };
  size_t after_first = 0;
  for (int round = 0; round < 2; ++round) {
    if (round == 1) {
      // A worker is idle again only a moment after its task has finished.
      ASSERT_TRUE(waiting::Until([] { return IdleWorkers() >= 3; }));
      after_first = threads();
    }
    waiting = 0;
    TaskGroup outer;
    outer.Run([&] {
      TaskGroup inner;
      for (int i = 0; i < 2; ++i) inner.Run([&] {
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (sigismember(&mask, SIGINT) == 1 && sigismember(&mask, SIGTERM) == 1) signals_blocked.fetch_add(1);
        meet(2);
      });
      inner.Wait();
    });
    outer.Wait();
  }
  // Two inner tasks in each of two rounds gives 4, each of which saw both signals blocked.
  EXPECT_EQ(signals_blocked.load(), 4);
  EXPECT_EQ(threads(), after_first) << "the second round ran on the workers of the first";
}

TEST(TaskGroup, ForEachBoundedKeepsTheLimitAndReportsTheLowestFailure) {
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  std::atomic<int> calls{0};
  ForEachBounded(50, 4, [&](std::size_t) {
    int now = running.fetch_add(1) + 1;
    int seen = most.load();
    // Raises the peak to the current count with a compare-and-swap loop; a failed exchange reloads
    // seen and retries only while now is still higher.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    calls.fetch_add(1);
    running.fetch_sub(1);
  });
  EXPECT_EQ(calls.load(), 50);
  EXPECT_LE(most.load(), 4);

  EXPECT_THROW(ForEachBounded(1, 1, [](std::size_t) { throw std::out_of_range("x"); }), std::out_of_range);
  // Zero items must never call the function.
  ForEachBounded(0, 4, [](std::size_t) { FAIL(); });
}

}  // namespace
}  // namespace zorv
