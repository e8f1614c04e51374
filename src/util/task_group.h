// Parallel loads that never outlive their caller: every started task is
// finished before Wait returns or throws, and again before the destructor
// returns, so a task may safely use objects owned by the caller's frame.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zorv {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup();

  // Starts `work` on a thread of its own (an idle worker, else a new one). If
  // no thread can be started the work runs inline, so it is never dropped.
  void Run(std::function<void()> work);

  // Waits for every task, then rethrows the failure of the earliest started
  // task that failed (the order of Run calls, not of completion).
  void Wait();

 private:
  struct Slot {
    bool done = false;
    std::exception_ptr error;
  };
  void WaitAll() noexcept;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::mutex mutex_;
  std::condition_variable finished_;
};

// Starts a thread with SIGINT, SIGTERM and SIGALRM blocked, so that those reach
// the main thread (a blocking read there must see Ctrl+C). Throws
// std::system_error when the thread cannot be started.
std::thread StartBackgroundThread(std::function<void()> body);

// Starts worker threads in advance until `count` wait idle, so that a later
// burst of tasks wakes threads instead of creating them (creating one costs far
// more). Workers are started with StartBackgroundThread.
void ReserveWorkers(std::size_t count);

// How many workers wait for a task now.
std::size_t IdleWorkers();

// Calls work(i) for i in [0, count) on at most `limit` threads at once.
// Always returns only after every started call has ended; rethrows the
// failure with the lowest index. Once a call fails, calls not yet started
// are skipped.
void ForEachBounded(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work);

}  // namespace zorv
