/*
 * Tests TokenRefreshCoordinator, which decides when the stored session is renewed, and
 * TokenAccessTokenProvider, which hands the stored access token only to requests for the
 * configured host. The fixture saves a session through SessionFiles, and each test scripts the
 * FakeAuthApi's refresh answer. The clock starts at a fixed instant and moves only when told, so
 * expiry windows are exact. Renewal happens either before requests, through EnsureFreshAsync or
 * the provider, or after a rejection, through TryRefreshAsync. Gate hooks count callers held back
 * while one renewal is out, which shows concurrent callers share a single refresh call.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "api/session/zorv_api_errors.h"
#include "core/auth/token_access_token_provider.h"
#include "core/auth/token_refresh_coordinator.h"
#include "core/errors.h"
#include "unit/auth/auth_test_support.h"
#include "waiting.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;


class TokenRefreshTest : public ::testing::Test {
 protected:
  // A stored session whose access token expires `access_in` from now.
  void Store(std::chrono::seconds access_in, std::optional<std::chrono::seconds> refresh_in = 7 * 24h,
             std::string host = kHost) {
    // A nullopt `refresh_in` saves a refresh token without an expiry, which the first test shows
    // is never renewed.
    std::optional<DateTimeOffset> refresh_expiry;
    if (refresh_in) refresh_expiry = clock.Now() + *refresh_in;
    // The tokens are always "old-access" and "old-refresh", so any other value shows a renewal
    // replaced them.
    files.store->Save(Tokens("old-access", clock.Now() + access_in, "old-refresh", refresh_expiry, std::move(host)));
  }
  // The portal's answer: new tokens valid for an hour.
  void AnswerWithNewTokens() {
    api->on_refresh = [this](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
      return LoginResult{"new-access", clock.Now() + 1h, "new-refresh", clock.Now() + 7 * 24h, {}, {}, {}};
    };
  }
  std::shared_ptr<TokenRefreshCoordinator> Coordinator() {
    // Each call makes a new coordinator over the same store, API and lock, so anything a
    // coordinator remembers between calls starts empty.
    return std::make_shared<TokenRefreshCoordinator>(files.store, api, clock.AsClock(), files.lock);
  }
  // What the bearer-token source of one session hands to 15 requests started together.
  // `answered` counts the requests that have their token.
  std::vector<std::future<std::string>> FifteenRequestsAtOnce(std::shared_ptr<TokenRefreshCoordinator> coordinator,
                                                              waiting::Counter* answered = nullptr) {
    // All 15 threads share one provider and so one coordinator. `answered` is bumped as each one
    // gets its token.
    auto provider = std::make_shared<TokenAccessTokenProvider>(files.store, coordinator, *Uri::Parse(kHost));
    std::vector<std::future<std::string>> tokens;
    for (int i = 0; i < 15; ++i)
      tokens.push_back(std::async(std::launch::async, [provider, answered] {
        std::string token = provider->GetAuthorizationTokenAsync(std::string(kHost) + "/api/x", {});
        if (answered) answered->Add();
        return token;
      }));
    return tokens;
  }
  // A coordinator that counts the callers waiting at its gate.
  std::shared_ptr<TokenRefreshCoordinator> CountingCoordinator() {
    auto coordinator = Coordinator();
    // Counts only the callers that arrive while a renewal is under way and have to wait.
    coordinator->SetGateHooks({.queued = [this] { queued.Add(); }, .released = {}});
    return coordinator;
  }

  waiting::Counter queued;  // callers that found the gate taken
  ManualClock clock{At("2026-06-01T12:00:00Z")};
  SessionFiles files{clock};
  std::shared_ptr<FakeAuthApi> api = std::make_shared<FakeAuthApi>(kHost);
};

TEST_F(TokenRefreshTest, RenewsFromTwoMinutesBeforeExpiryWhileTheRefreshTokenIsValid) {
  // Renewal is needed with 120 s or less of access left: 121 s gives false and 120 s gives true.
  // The refresh token must also have an expiry later than now, so both 0 s and nullopt give false.
  struct Case {
    const char* name;
    std::chrono::seconds access_in;
    std::optional<std::chrono::seconds> refresh_in;
    bool expected;
  } cases[] = {
      {"valid for 10 more minutes", 600s, 7 * 24h, false},
      {"121 seconds left", 121s, 7 * 24h, false},
      {"exactly 2 minutes left", 120s, 7 * 24h, true},
      {"90 seconds left", 90s, 7 * 24h, true},
      {"already expired", -3600s, 7 * 24h, true},
      {"refresh token without expiry", 60s, std::nullopt, false},
      {"refresh token expired", 60s, -1s, false},
      {"refresh token expires right now", 60s, 0s, false},
  };
  for (const auto& c : cases) {
    // Each case overwrites the previous session and asks a new coordinator.
    Store(c.access_in, c.refresh_in);
    EXPECT_EQ(Coordinator()->NeedsRefresh(), c.expected) << c.name;
  }
}

TEST_F(TokenRefreshTest, AtMostOneRenewalBeforeRequestsPer30Seconds) {
  Store(90s);
  api->on_refresh = [this](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    // The portal hands out a token that itself expires within 2 minutes.
    return LoginResult{"short-access", clock.Now() + 60s, "new-refresh", clock.Now() + 7 * 24h, {}, {}, {}};
  };
  auto coordinator = Coordinator();
  // 90 s left is inside two minutes, so it renews. The new token expires in 60 s, still inside the
  // window, yet no renewal follows at 20 s and a second one follows at 31 s.
  coordinator->EnsureFreshAsync({});
  EXPECT_EQ(api->Calls(), std::vector<std::string>{"refresh old-refresh"});
  EXPECT_EQ(files.store->Current()->AccessToken, "short-access");
  EXPECT_EQ(files.store->Current()->Username, "ada") << "an answer without user keeps the stored one";

  clock.Advance(20s);
  coordinator->EnsureFreshAsync({});
  EXPECT_EQ(api->CountOf("refresh"), 1u) << "20 seconds after a renewal";
  clock.Advance(11s);
  coordinator->EnsureFreshAsync({});
  EXPECT_EQ(api->CountOf("refresh"), 2u) << "31 seconds after it";
}

TEST_F(TokenRefreshTest, FifteenParallelRequestsWithAnExpiringTokenRenewOnce) {
  Store(30s);
  api->on_refresh = [this](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    // Holds the renewal until the other 14 callers are waiting, so all 15 provably overlap and
    // still only one refresh is sent.
    EXPECT_TRUE(queued.WaitFor(14)) << "the other requests queue behind this renewal";
    return LoginResult{"new-access", clock.Now() + 1h, "new-refresh", clock.Now() + 7 * 24h, {}, {}, {}};
  };
  auto tokens = FifteenRequestsAtOnce(CountingCoordinator());
  for (auto& t : tokens) EXPECT_EQ(t.get(), "new-access");
  EXPECT_EQ(api->CountOf("refresh"), 1u);
}

TEST_F(TokenRefreshTest, ConcurrentUnauthorizedAnswersRenewOnceAndBothSucceed) {
  // 30 minutes left is outside the two-minute window, so only the after-401 path, TryRefreshAsync,
  // renews here.
  Store(1800s);  // the portal rejects the token although it has not expired
  api->on_refresh = [this](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    EXPECT_TRUE(queued.WaitFor(1)) << "the second 401 queues behind this renewal";
    return LoginResult{"new-access", clock.Now() + 1h, "new-refresh", clock.Now() + 7 * 24h, {}, {}, {}};
  };
  auto coordinator = CountingCoordinator();
  auto first = std::async(std::launch::async, [&] { return coordinator->TryRefreshAsync({}); });
  auto second = std::async(std::launch::async, [&] { return coordinator->TryRefreshAsync({}); });
  EXPECT_TRUE(first.get());
  // The second caller took the first caller's renewal and sent none of its own.
  EXPECT_TRUE(second.get());
  EXPECT_EQ(api->CountOf("refresh"), 1u);
}

TEST_F(TokenRefreshTest, RenewalByAnotherProcessIsPickedUpWithoutARequest) {
  Store(3600s);
  auto coordinator = Coordinator();
  // A second store over the same file saves new tokens, as another process would. The coordinator
  // picks them up from the file and calls no API.
  files.OtherStore(clock)->Save(Tokens("theirs", clock.Now() + 2h, "their-refresh", clock.Now() + 24h));
  EXPECT_TRUE(coordinator->TryRefreshAsync({}));
  EXPECT_TRUE(api->Calls().empty());
  EXPECT_EQ(files.store->Current()->AccessToken, "theirs");
}

TEST_F(TokenRefreshTest, AnswerIsDroppedWhenTheFileChangedMeanwhile) {
  Store(3600s);
  auto coordinator = Coordinator();
  // While the refresh request is out, this process signs in as someone else.
  api->on_refresh = [this](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    // While the old user's renewal is out, grace's session replaces it in the store.
    LoginResult other = Tokens("grace-access", clock.Now() + 1h, "grace-refresh", clock.Now() + 24h);
    other.Username = "grace";
    files.store->Save(other);
    return LoginResult{"stale-access", clock.Now() + 1h, "stale-refresh", clock.Now() + 24h, {}, {}, {}};
  };
  EXPECT_TRUE(coordinator->TryRefreshAsync({})) << "the store holds a valid session";
  EXPECT_EQ(files.store->Current()->AccessToken, "grace-access");
  // The answer for the old user is dropped: grace's tokens are kept both in memory and in the
  // file.
  EXPECT_EQ(files.OtherStore(clock)->Current()->Username, "grace") << "the old user's renewal never overwrote it";

  // The same race against a sign-out: it ends signed out.
  api->on_refresh = [this](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    // Clearing the store during the renewal deletes token.dat. The renewal's answer is dropped and
    // TryRefreshAsync reports false.
    files.store->Clear();
    return LoginResult{"stale-access", clock.Now() + 1h, "stale-refresh", clock.Now() + 24h, {}, {}, {}};
  };
  Store(3600s);
  EXPECT_FALSE(Coordinator()->TryRefreshAsync({}));
  EXPECT_EQ(files.store->Current(), nullptr);
  EXPECT_FALSE(Exists(files.Folder() + "/token.dat"));
}

TEST_F(TokenRefreshTest, RejectedOrFailedRenewalIsRememberedBeforeRequestsButNotAfterA401) {
  Store(30s);
  const std::string before = files.FileBytes();
  auto coordinator = Coordinator();
  coordinator->EnsureFreshAsync({});  // the portal answers 401 to the refresh: none
  EXPECT_EQ(api->CountOf("refresh"), 1u);
  // A rejected renewal saves nothing; the file is compared byte for byte.
  EXPECT_EQ(files.FileBytes(), before) << "the store is unchanged";

  coordinator->EnsureFreshAsync({});
  EXPECT_EQ(api->CountOf("refresh"), 1u) << "not again before the next request";
  // The rejection blocks another renewal before requests, but after a 401 a renewal is sent again;
  // the answer is still none, so the result is false.
  EXPECT_FALSE(coordinator->TryRefreshAsync({}));
  EXPECT_EQ(api->CountOf("refresh"), 2u) << "after a 401 it still tries";

  api->on_refresh = [](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    throw ZorvApiException("ZORV API 503: Could not renew the session.", 503);
  };
  // Beyond 30 seconds EnsureFreshAsync tries again. Its failure is thrown once; the following call
  // neither throws nor sends, leaving the count at 3.
  clock.Advance(31s);
  EXPECT_THROW(coordinator->EnsureFreshAsync({}), ZorvApiException);
  EXPECT_NO_THROW(coordinator->EnsureFreshAsync({}));
  EXPECT_EQ(api->CountOf("refresh"), 3u);
  EXPECT_EQ(files.FileBytes(), before);
}

TEST_F(TokenRefreshTest, RequestsQueuedBehindAFailedRenewalDoNotRepeatIt) {
  struct Case {
    const char* name;
    std::function<std::optional<LoginResult>()> fail;
  } cases[] = {
      {"the renewal throws",
       []() -> std::optional<LoginResult> {
         throw ZorvApiException(ZorvApiErrors::kUnreachable, std::nullopt, false,
                                std::make_exception_ptr(HttpRequestError("x")));
       }},
      {"the renewal returns none", []() -> std::optional<LoginResult> { return std::nullopt; }},
  };
  for (const auto& c : cases) {
    Store(30s);
    // A new API per case so the refresh count starts at zero; Coordinator below picks up this
    // `api`.
    api = std::make_shared<FakeAuthApi>(kHost);
    waiting::Counter waiting_at_gate, answered;
    // The renewal fails once the 14 other requests wait at the gate; after releasing the gate
    // its caller stands still until they all have their token.
    api->on_refresh = [&](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
      EXPECT_TRUE(waiting_at_gate.WaitFor(14)) << c.name;
      return c.fail();
    };
    auto coordinator = Coordinator();
    std::atomic<bool> first_release{true};
    // The first release stalls the renewing caller until the 14 others have their tokens. They
    // decide while it is still inside, and the count of 1 shows none of them renewed again.
    coordinator->SetGateHooks({.queued = [&] { waiting_at_gate.Add(); },
                               .released = [&] {
                                 if (first_release.exchange(false)) {
                                   EXPECT_TRUE(answered.WaitFor(14)) << c.name;
                                 }
                               }});
    auto tokens = FifteenRequestsAtOnce(coordinator, &answered);
    for (auto& t : tokens) EXPECT_EQ(t.get(), "old-access") << c.name << ": the request goes out with the stored token";
    EXPECT_EQ(api->CountOf("refresh"), 1u) << c.name;
  }
}

TEST_F(TokenRefreshTest, ASessionOfAnotherHostIsNeverRenewedNorSent) {
  // The stored session belongs to another host: it is neither renewed nor handed out, and the API
  // sees no call.
  Store(30s, 7 * 24h, "https://other.example.com");
  AnswerWithNewTokens();
  auto coordinator = Coordinator();
  EXPECT_FALSE(coordinator->NeedsRefresh());
  EXPECT_FALSE(coordinator->TryRefreshAsync({}));
  TokenAccessTokenProvider provider(files.store, coordinator, *Uri::Parse(kHost));
  EXPECT_EQ(provider.GetAuthorizationTokenAsync(std::string(kHost) + "/api/x", {}), "");
  EXPECT_TRUE(api->Calls().empty());
}

TEST_F(TokenRefreshTest, TheTokenGoesOnlyToTheConfiguredSchemeHostAndPort) {
  Store(3600s);
  TokenAccessTokenProvider provider(files.store, Coordinator(), *Uri::Parse(kHost));
  EXPECT_EQ(provider.GetAuthorizationTokenAsync("https://zorv.example.com/api/tasks?x=1", {}), "old-access");
  // The host compares without regard to case, and an explicit :443 matches https without a port.
  EXPECT_EQ(provider.GetAuthorizationTokenAsync("https://ZORV.example.com:443/api", {}), "old-access");
  // Another scheme, another port, another host, a look-alike suffix and an unparsable string all
  // get an empty token.
  for (const char* elsewhere : {"http://zorv.example.com/api", "https://zorv.example.com:8443/api",
                                "https://evil.example.com/api", "https://zorv.example.com.evil.com/api", "not a uri"})
    EXPECT_EQ(provider.GetAuthorizationTokenAsync(elsewhere, {}), "") << elsewhere;
}

TEST_F(TokenRefreshTest, ProviderIgnoresFailedRenewalsButNotCancellation) {
  Store(30s);
  api->on_refresh = [](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    // A renewal that fails in any other way is swallowed, and the provider returns the stored
    // token.
    throw TimeoutError("Another zorv process holds the session lock for too long.");
  };
  TokenAccessTokenProvider provider(files.store, Coordinator(), *Uri::Parse(kHost));
  EXPECT_EQ(provider.GetAuthorizationTokenAsync(std::string(kHost) + "/api", {}), "old-access");

  CancellationSource source;
  api->on_refresh = [&](const std::string&, const CancellationToken&) -> std::optional<LoginResult> {
    source.Cancel();
    throw OperationCancelled();
  };
  // A new coordinator, so the earlier failure is not remembered and the renewal is tried again;
  // cancellation is rethrown.
  TokenAccessTokenProvider fresh(files.store, Coordinator(), *Uri::Parse(kHost));
  EXPECT_THROW(fresh.GetAuthorizationTokenAsync(std::string(kHost) + "/api", source.Token()), OperationCancelled);
}

}  // namespace
}  // namespace zorv
