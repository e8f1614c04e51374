// Cooperative cancellation: a flag plus a file descriptor that becomes
// readable once cancelled, so blocking waits (poll, curl) wake up at once.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

namespace zorv {

class OperationCancelled : public std::runtime_error {
 public:
  OperationCancelled() : std::runtime_error("The operation was cancelled.") {}
};

class CancellationToken;

class CancellationSource {
 public:
  CancellationSource();
  // Async-signal-safe: only sets the flag and writes one byte to a pipe.
  void Cancel() const noexcept;
  bool IsCancelled() const noexcept;
  CancellationToken Token() const;

  struct State {
    std::atomic<bool> cancelled{false};
    int read_fd = -1;
    int write_fd = -1;
    ~State();
  };

 private:
  std::shared_ptr<State> state_;
};

class CancellationToken {
 public:
  CancellationToken() = default;  // never cancelled
  explicit CancellationToken(std::shared_ptr<CancellationSource::State> state) : state_(std::move(state)) {}

  bool IsCancelled() const noexcept { return state_ && state_->cancelled.load(std::memory_order_acquire); }
  void ThrowIfCancelled() const {
    if (IsCancelled()) throw OperationCancelled();
  }
  // Readable once cancelled; -1 for a token that can never be cancelled.
  int WaitFd() const noexcept { return state_ ? state_->read_fd : -1; }
  // Sleeps up to `duration`; returns false when cancelled meanwhile.
  bool SleepFor(std::chrono::milliseconds duration) const;

 private:
  std::shared_ptr<CancellationSource::State> state_;
};

// A token cancelled `grace` after `parent` is: work that must not be cut off
// at once (an answer the other side has already acted on) gets a short while.
class LateCancellation {
 public:
  LateCancellation(const CancellationToken& parent, std::chrono::milliseconds grace);
  ~LateCancellation();  // stops the watch; the token stays as it is
  LateCancellation(const LateCancellation&) = delete;
  LateCancellation& operator=(const LateCancellation&) = delete;

  CancellationToken Token() const { return late_.Token(); }

 private:
  CancellationSource late_;
  CancellationSource stop_;
  std::thread watcher_;
};

// A token cancelled when `parent` is, or once `limit` has passed: a wait that must end
// in time whatever the other side does, and still ends at once on Ctrl+C.
class TimeLimit {
 public:
  // `expired` (optional) runs on the watch's thread right after the limit cancelled the token.
  TimeLimit(const CancellationToken& parent, std::chrono::milliseconds limit, std::function<void()> expired = {});
  ~TimeLimit();  // stops the watch; the token stays as it is
  TimeLimit(const TimeLimit&) = delete;
  TimeLimit& operator=(const TimeLimit&) = delete;

  CancellationToken Token() const { return token_.Token(); }

 private:
  CancellationSource token_;
  CancellationSource stop_;
  std::thread watcher_;
};

// The source cancelled by Ctrl+C and SIGTERM (see cli/signals).
CancellationSource& ProcessCancellation();

}  // namespace zorv
