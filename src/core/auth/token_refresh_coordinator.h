// When and how the access token is renewed: before a request when it expires
// within 2 minutes, and after an answer 401. One renewal at a time, in this
// process (the gate) and across processes ("token.lock").
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "api/session/token_refresher.h"
#include "core/session/file_session_lock.h"
#include "core/session/file_session_store.h"
#include "util/datetime.h"

namespace zorv {

class IZorvAuthApi;

class TokenRefreshCoordinator final : public ITokenRefresher {
 public:
  static constexpr std::chrono::minutes kRefreshWindow{2};
  // At most one renewal before requests per interval; a failed one is not
  // tried again by every request queued behind it.
  static constexpr std::chrono::seconds kMinimumInterval{30};

  // A renewal request already sent is seen through and saved for this long
  // after the command is cancelled: a rotating portal has spent the old
  // refresh token, so dropping the answer would sign the user out. It ends
  // well before the process is ended two seconds after the signal.
  static constexpr std::chrono::milliseconds kRenewalGrace{1000};

  // Only the session issued by the API's host is renewed, and only there.
  // Without a clock the system clock is used; without a lock the gate alone serialises.
  TokenRefreshCoordinator(std::shared_ptr<ISessionStore> store, std::shared_ptr<IZorvAuthApi> api, Clock clock = {},
                          std::shared_ptr<ISessionLock> lock = nullptr,
                          std::chrono::milliseconds renewal_grace = kRenewalGrace);

  bool NeedsRefresh() const;
  // Failures pass on; the caller decides whether they matter.
  void EnsureFreshAsync(const CancellationToken& cancel) override;
  bool TryRefreshAsync(const CancellationToken& cancel) override;

  // For tests that order callers at the gate: `queued` runs when a caller
  // finds the gate taken and is about to wait, `released` after the gate is free.
  struct GateHooks {
    std::function<void()> queued;
    std::function<void()> released;
  };
  void SetGateHooks(GateHooks hooks) { gate_.hooks = std::move(hooks); }

 private:
  bool Refresh(const CancellationToken& cancel, bool before_request);
  bool RenewHoldingGate(const CancellationToken& cancel, const std::optional<DateTimeOffset>& expiry_before,
                        std::unique_ptr<ISessionLockReleaser>& releaser);
  void RecordFailure();
  bool FailedRecently(const DateTimeOffset& now) const;

  class Gate {
   public:
    void Acquire(const CancellationToken& cancel);
    void Release();
    GateHooks hooks;

   private:
    std::mutex mutex_;
    std::condition_variable free_;
    bool busy_ = false;
  };

  std::shared_ptr<ISessionStore> store_;
  std::shared_ptr<IZorvAuthApi> api_;
  Clock clock_;
  std::shared_ptr<ISessionLock> lock_;
  std::chrono::milliseconds renewal_grace_;
  Gate gate_;
  mutable std::mutex times_mutex_;
  DateTimeOffset last_refresh_ = DateTimeOffset::MinValue();
  std::optional<DateTimeOffset> last_failure_;
};

}  // namespace zorv
