// A renewal already sent is seen through and saved when the command is cancelled meanwhile.
#include <gtest/gtest.h>

#include "core/auth/token_refresh_coordinator.h"
#include "core/errors.h"
#include "unit/auth/auth_test_support.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;


TEST(RenewalAndCancellation, ARenewalInFlightIsSavedWithinItsGraceAndEndsAfterIt) {
  struct Case {
    const char* name;
    std::chrono::milliseconds grace;
    bool answers;  // the portal's answer comes after the cancellation
    std::string stored_access;
  } cases[] = {
      {"answer after Ctrl+C", 60s, true, "new-access"},
      {"no answer within the grace", 50ms, false, "old-access"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ManualClock clock{At("2026-06-01T12:00:00Z")};
    SessionFiles files{clock};
    files.store->Save(Tokens("old-access", clock.Now() + 1min, "old-refresh", clock.Now() + 24h, kHost));
    auto api = std::make_shared<FakeAuthApi>(kHost);
    CancellationSource command;
    api->on_refresh = [&](const std::string&, const CancellationToken& request) -> std::optional<LoginResult> {
      command.Cancel();  // Ctrl+C while the renewal is out
      if (!c.answers) {
        // Like the HTTP client: the wait ends when the request's token fires.
        while (request.SleepFor(10s)) ADD_FAILURE() << "the renewal was not ended";
      }
      if (request.IsCancelled()) throw OperationCancelled();
      return LoginResult{"new-access", clock.Now() + 1h, "new-refresh", clock.Now() + 24h, {}, {}, {}};
    };
    TokenRefreshCoordinator coordinator(files.store, api, clock.AsClock(), files.lock, c.grace);
    EXPECT_THROW(
        {
          if (coordinator.TryRefreshAsync(command.Token())) command.Token().ThrowIfCancelled();
        },
        OperationCancelled);
    EXPECT_EQ(files.OtherStore(clock)->Current()->AccessToken, c.stored_access);
    EXPECT_NO_THROW(FileSessionLock(files.Folder() + "/token.lock", 0ms).AcquireAsync({})) << "the lock is free";

    // Cancelled before the renewal goes out: nothing is sent.
    size_t sent = api->CountOf("refresh");
    EXPECT_THROW(coordinator.TryRefreshAsync(command.Token()), OperationCancelled);
    EXPECT_EQ(api->CountOf("refresh"), sent);
  }
}

}  // namespace
}  // namespace zorv
