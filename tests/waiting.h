// Waiting for what another thread or process does: tests wait for an event,
// never for a fixed time; the time limit only bounds the wait.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace waiting {

inline constexpr std::chrono::milliseconds kBound{30000};

// Checks `done` until it holds or the bound passes; true when it holds.
inline bool Until(const std::function<bool()>& done, std::chrono::milliseconds bound = kBound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// How many open file descriptors, in all processes, refer to `path`: shows that
// another process (or thread) has opened a file and is, for example, waiting for its lock.
inline size_t OpenDescriptors(const std::string& path) {
  namespace fs = std::filesystem;
  // Processes come and go while this looks: every error only skips what vanished.
  size_t count = 0;
  std::error_code ec;
  for (fs::directory_iterator process("/proc", ec), end; !ec && process != end; process.increment(ec)) {
    const std::string name = process->path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;  // "self" and others
    std::error_code fd_ec;
    for (fs::directory_iterator fd(process->path() / "fd", fd_ec); !fd_ec && fd != end; fd.increment(fd_ec)) {
      std::error_code link_ec;
      if (fs::read_symlink(fd->path(), link_ec) == path) ++count;
    }
  }
  return count;
}

// A count that some threads raise and others wait for.
class Counter {
 public:
  void Add() {
    {
      std::lock_guard lock(mutex_);
      ++value_;
    }
    changed_.notify_all();
  }
  // True when the count has reached `n` within the bound.
  bool WaitFor(int n, std::chrono::milliseconds bound = kBound) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return value_ >= n; });
  }
  int Value() {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int value_ = 0;
};

}  // namespace waiting
