/*
 * Provides cooperative cancellation. Each source shares a `State` with its tokens: an atomic flag
 * and a non-blocking pipe whose read end turns readable once `Cancel` writes to it, so `poll` on
 * `WaitFd` wakes at once. `LateCancellation` and `TimeLimit` each run a watch thread that polls
 * the parent's pipe and a private `stop_` pipe, then cancel their own source. Their destructors
 * cancel `stop_` before joining, which ends the watch without touching the handed-out token.
 */
#include "util/cancellation.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zorv {

// Runs when the last source or token sharing this state goes away.
CancellationSource::State::~State() {
  if (read_fd >= 0) close(read_fd);
  if (write_fd >= 0) close(write_fd);
}

CancellationSource::CancellationSource() : state_(std::make_shared<State>()) {
  int fds[2];
  // If `pipe2` fails, both fds stay -1: the flag still works, but `WaitFd` gives -1 and `SleepFor`
  // sleeps without waking early.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    state_->read_fd = fds[0];
    state_->write_fd = fds[1];
  }
}

void CancellationSource::Cancel() const noexcept {
  // Only the first `Cancel` writes a byte; later calls return here.
  if (state_->cancelled.exchange(true, std::memory_order_acq_rel)) return;
  if (state_->write_fd >= 0) {
    // The byte is never read: the pipe stays readable for every waiter.
    [[maybe_unused]] auto n = write(state_->write_fd, "x", 1);
  }
}

bool CancellationSource::IsCancelled() const noexcept { return state_->cancelled.load(std::memory_order_acquire); }

CancellationToken CancellationSource::Token() const { return CancellationToken(state_); }

bool CancellationToken::SleepFor(std::chrono::milliseconds duration) const {
  if (IsCancelled()) return false;
  pollfd p{WaitFd(), POLLIN, 0};
  int timeout = static_cast<int>(duration.count());
  // With no pipe the sleep cannot be cut short, so it reports not cancelled.
  if (p.fd < 0) {
    poll(nullptr, 0, timeout);
    return true;
  }
  // Returns early once the pipe is readable; the flag then decides the result.
  poll(&p, 1, timeout);
  return !IsCancelled();
}

LateCancellation::LateCancellation(const CancellationToken& parent, std::chrono::milliseconds grace) {
  // If `stop_` has no pipe, the destructor could not wake the watch and its join would block.
  if (parent.WaitFd() < 0 || stop_.Token().WaitFd() < 0) return;  // never cancelled, or no pipe to wake the watch
  watcher_ = std::thread([parent, grace, stop = stop_.Token(), late = late_] {
    pollfd either[2] = {{parent.WaitFd(), POLLIN, 0}, {stop.WaitFd(), POLLIN, 0}};
    while (!parent.IsCancelled() && !stop.IsCancelled()) poll(either, 2, -1);
    // The destructor's stop cuts the grace short, and the late token is then left as it is.
    if (stop.SleepFor(grace)) late.Cancel();
  });
}

LateCancellation::~LateCancellation() {
  stop_.Cancel();
  if (watcher_.joinable()) watcher_.join();
}

TimeLimit::TimeLimit(const CancellationToken& parent, std::chrono::milliseconds limit, std::function<void()> expired) {
  // A parent fd of -1 (a token that can never be cancelled) is ignored by `poll`, so only the
  // limit or `stop_` ends the wait.
  watcher_ = std::thread([parent, limit, expired = std::move(expired), stop = stop_.Token(), token = token_] {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    pollfd either[2] = {{parent.WaitFd(), POLLIN, 0}, {stop.WaitFd(), POLLIN, 0}};
    for (;;) {
      // Checked first, so a destroyed limit never cancels its token or runs `expired`.
      if (stop.IsCancelled()) return;
      if (parent.IsCancelled()) {
        token.Cancel();
        return;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      // Rounded up, so the limit never ends early.
      poll(either, 2, static_cast<int>(left.count()) + 1);
    }
    token.Cancel();
    if (expired) expired();
  });
}

TimeLimit::~TimeLimit() {
  stop_.Cancel();
  if (watcher_.joinable()) watcher_.join();
}

// Built on first use and kept for the whole process.
CancellationSource& ProcessCancellation() {
  static CancellationSource source;
  return source;
}

}  // namespace zorv
