/*
 * Serialises access-token renewals. Refresh takes the in-process gate, then the cross-process lock
 * when one is given, reloads the store, and sends one refresh request only if no other renewal
 * changed the expiry meanwhile. Before-request renewals are throttled by the last success and
 * failure times, which are kept under times_mutex_. TryRefreshAsync skips the NeedsRefresh check
 * and records no failures.
 */
#include "core/auth/token_refresh_coordinator.h"

#include <stdexcept>

#include "core/auth/zorv_auth_api.h"

namespace zorv {

void TokenRefreshCoordinator::Gate::Acquire(const CancellationToken& cancel) {
  std::unique_lock lock(mutex_);
  bool announced = false;
  while (busy_) {
    // The queued hook runs once per wait and outside the mutex, so a hook that blocks or touches
    // the gate cannot deadlock; the loop then checks busy_ again.
    if (!announced && hooks.queued) {
      announced = true;
      lock.unlock();
      hooks.queued();
      lock.lock();
      continue;
    }
    cancel.ThrowIfCancelled();
    // Waiting in poll-interval slices lets a cancellation be noticed even when no Release ever
    // notifies.
    free_.wait_for(lock, FileSessionLock::kPollInterval);
  }
  // Checked again once the gate is free, so a caller cancelled while waiting never takes it.
  cancel.ThrowIfCancelled();
  busy_ = true;
}

void TokenRefreshCoordinator::Gate::Release() {
  {
    std::lock_guard lock(mutex_);
    busy_ = false;
  }
  // Notifying after unlocking lets the woken waiter take the mutex at once; the released hook runs
  // when the gate is already free.
  free_.notify_one();
  if (hooks.released) hooks.released();
}

TokenRefreshCoordinator::TokenRefreshCoordinator(std::shared_ptr<ISessionStore> store,
                                                 std::shared_ptr<IZorvAuthApi> api, Clock clock,
                                                 std::shared_ptr<ISessionLock> lock,
                                                 std::chrono::milliseconds renewal_grace)
    : store_(std::move(store)),
      api_(std::move(api)),
      clock_(clock ? std::move(clock) : Clock(&DateTimeOffset::UtcNow)),
      lock_(std::move(lock)),
      renewal_grace_(renewal_grace) {
  if (!store_) throw std::invalid_argument("store");
  if (!api_) throw std::invalid_argument("api");
}

bool TokenRefreshCoordinator::FailedRecently(const DateTimeOffset& now) const {
  std::lock_guard guard(times_mutex_);
  // Example: a failure at 12:00:00 blocks before-request renewals until 12:00:30; from 12:00:30 on
  // it no longer counts as recent.
  return last_failure_ && now < *last_failure_ + kMinimumInterval;
}

bool TokenRefreshCoordinator::NeedsRefresh() const {
  SessionPtr session = store_->CurrentFor(api_->Host());
  if (!store_->HasValidRefreshToken(session)) return false;
  const DateTimeOffset now = clock_();
  {
    std::lock_guard guard(times_mutex_);
    // A success within the last 30 seconds suppresses another renewal, even if the token still
    // looks due.
    if (now < last_refresh_ + kMinimumInterval) return false;
  }
  if (FailedRecently(now)) return false;
  // Example: a token expiring at 12:02:00 is due from 12:00:00 on, when now plus 2 minutes reaches
  // it.
  return session->ExpiresAt <= now + kRefreshWindow;
}

void TokenRefreshCoordinator::EnsureFreshAsync(const CancellationToken& cancel) {
  if (NeedsRefresh()) Refresh(cancel, true);
}

void TokenRefreshCoordinator::RecordFailure() {
  std::lock_guard guard(times_mutex_);
  last_failure_ = clock_();
}

bool TokenRefreshCoordinator::TryRefreshAsync(const CancellationToken& cancel) { return Refresh(cancel, false); }

bool TokenRefreshCoordinator::Refresh(const CancellationToken& cancel, bool before_request) {
  // Read before the gate: a renewal that finishes while this one waits changes
  // it, and then no second request is sent.
  const std::optional<DateTimeOffset> expiry_before = store_->AccessTokenExpiresAt();
  gate_.Acquire(cancel);
  // On every return or throw, Exit releases the file lock, if one was taken, before the gate, so
  // the next caller in this process never waits on a lock this one still holds.
  struct Exit {
    Gate& gate;
    std::unique_ptr<ISessionLockReleaser> releaser;
    ~Exit() {
      if (releaser) releaser->Dispose();
      gate.Release();
    }
  } exit{gate_, nullptr};

  // A failure recorded by another caller while this one waited at the gate stops it here, with no
  // second request.
  if (before_request && FailedRecently(clock_())) return false;
  // A failure before requests is recorded while the gate is still held: a
  // request queued behind it must not send the same refresh token again.
  try {
    bool renewed = RenewHoldingGate(cancel, expiry_before, exit.releaser);
    if (!renewed && before_request) RecordFailure();
    return renewed;
  } catch (...) {
    // A cancelled renewal is not recorded as a failure, so it does not hold back the next
    // command's renewal for 30 seconds.
    if (before_request && !cancel.IsCancelled()) RecordFailure();
    throw;
  }
}

bool TokenRefreshCoordinator::RenewHoldingGate(const CancellationToken& cancel,
                                               const std::optional<DateTimeOffset>& expiry_before,
                                               std::unique_ptr<ISessionLockReleaser>& releaser) {
  // The releaser is stored in the caller's Exit, so the lock stays held until Refresh releases the
  // gate.
  if (lock_) releaser = lock_->AcquireAsync(cancel);
  // Reload before reading the version: another process may have written the store, and TrySave
  // checks against this version.
  store_->Reload();
  const int64_t version = store_->Version();
  const std::string host = api_->Host();
  SessionPtr session = store_->CurrentFor(host);
  if (!store_->HasValidRefreshToken(session)) return false;
  // Example: an expiry of 10:05 read before the gate and 11:05 now means another renewal saved a
  // new token; this counts as success without spending the refresh token.
  if (store_->AccessTokenExpiresAt() != expiry_before) return true;  // renewed meanwhile, here or elsewhere

  cancel.ThrowIfCancelled();
  std::optional<LoginResult> renewed;
  try {
    // LateCancellation lets a request already sent run on for up to renewal_grace_ after cancel
    // fires, so its answer can still be saved.
    LateCancellation late(cancel, renewal_grace_);
    renewed = api_->RefreshAsync(*session->RefreshToken, late.Token());
  } catch (...) {
    cancel.ThrowIfCancelled();  // a cancelled command ends as cancelled, whatever cut the renewal short
    throw;
  }
  if (!renewed) return false;
  renewed->Host = host;
  // TrySave succeeds only while the store still has the version read after Reload; the time of a
  // renewal is recorded only when it was saved.
  if (store_->TrySave(*renewed, version)) {
    std::lock_guard guard(times_mutex_);
    last_refresh_ = clock_();
    return true;
  }
  // Another writer got there first (a sign-in, a sign-out): its session stands.
  return store_->HasValidAccessToken(store_->CurrentFor(host));
}

}  // namespace zorv
