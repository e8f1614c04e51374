// Parallel loads that never outlive their caller: every started task is
// joined before Wait returns or throws, and again by the destructor, so a
// task may safely use objects owned by the caller's frame.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace zorv {

class TaskGroup {
 public:
  TaskGroup() = default;
  TaskGroup(const TaskGroup&) = delete;
  TaskGroup& operator=(const TaskGroup&) = delete;
  ~TaskGroup();

  // Starts `work` on its own thread. If the thread cannot be started the
  // work runs inline, so it is never silently dropped.
  void Run(std::function<void()> work);

  // Joins every task, then rethrows the failure of the earliest started
  // task that failed (the order of Run calls, not of completion).
  void Wait();

 private:
  struct Slot {
    std::thread thread;
    std::exception_ptr error;
  };
  void JoinAll() noexcept;
  std::vector<std::unique_ptr<Slot>> slots_;
};

// Calls work(i) for i in [0, count) on at most `limit` threads at once.
// Always returns only after every started call has ended; rethrows the
// failure with the lowest index. Once a call fails, calls not yet started
// are skipped.
void ForEachBounded(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work);

}  // namespace zorv
