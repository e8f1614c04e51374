/*
 * Tests AuthService's login, second-factor, logout and status logic against a fake sign-in API, a
 * real encrypted file store in a scratch folder and a lock that logs. LoggingLock and
 * LoggingProtector append to one shared EventLog, so the order of "lock", "write" and "unlock"
 * shows whether a save of token.dat happens inside the lock; API fakes that also log show where
 * requests fall. The fixture's store wraps its protector with the logger, while stores opened to
 * reread or to stand for another process use the protector directly over the same key file, so
 * their writes leave no log entries.
 */
#include "core/auth/auth_service.h"

#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors.h"
#include "unit/auth/auth_test_support.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;


// One log for the lock and the protector, so a test sees that every write of
// token.dat (a Protect, or the delete of a Clear) happens while the lock is held.
struct EventLog {
  std::vector<std::string> events;
};

// Logs "lock" only after the cancellation check, so a cancelled token throws before anything is
// logged.
class LoggingLock : public ISessionLock {
 public:
  explicit LoggingLock(EventLog& log) : log_(log) {}
  std::unique_ptr<ISessionLockReleaser> AcquireAsync(const CancellationToken& cancel) override {
    cancel.ThrowIfCancelled();
    log_.events.push_back("lock");
    struct Releaser : ISessionLockReleaser {
      EventLog* log;
      bool done = false;
      // The flag makes "unlock" appear once however often Dispose runs.
      void Dispose() noexcept override {
        if (!done) log->events.push_back("unlock");
        done = true;
      }
    };
    auto releaser = std::make_unique<Releaser>();
    releaser->log = &log_;
    return releaser;
  }

 private:
  EventLog& log_;
};

// Only Protect is logged, as each encryption precedes a write of token.dat; reads through
// Unprotect leave no entry.
class LoggingProtector : public ISecretProtector {
 public:
  LoggingProtector(EventLog& log, std::shared_ptr<ISecretProtector> inner) : log_(log), inner_(std::move(inner)) {}
  std::string Protect(std::string_view plain) override {
    log_.events.push_back("write");
    return inner_->Protect(plain);
  }
  std::string Unprotect(std::string_view data) override { return inner_->Unprotect(data); }

 private:
  EventLog& log_;
  std::shared_ptr<ISecretProtector> inner_;
};

class AuthServiceTest : public ::testing::Test {
 protected:
  // A new service each call over the shared api, store and lock; what persists between calls lives
  // in the store and its file.
  AuthService Service() { return AuthService(api, store, lock); }
  // A negative duration gives an already expired token, and a refresh_in of nullopt gives a
  // refresh token without expiry.
  LoginResult Session(std::chrono::seconds access_in, std::optional<std::chrono::seconds> refresh_in = 24h) const {
    std::optional<DateTimeOffset> refresh_expiry;
    if (refresh_in) refresh_expiry = clock.Now() + *refresh_in;
    return {"access", clock.Now() + access_in, "refresh", refresh_expiry, "ada", "Ada Lovelace", std::nullopt};
  }
  // Clears the log so a test sees only the events of the call under test.
  void Stored(LoginResult result, std::string host = kHost) {
    result.Host = std::move(host);
    store->Save(result);
    log.events.clear();
  }

  ManualClock clock{At("2026-06-01T12:00:00Z")};
  ScratchDir dir;
  EventLog log;
  std::shared_ptr<FileSessionStore> store = std::make_shared<FileSessionStore>(
      dir / "token.dat",
      std::make_shared<LoggingProtector>(log, std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding)),
      clock.AsClock());
  std::shared_ptr<ISessionLock> lock = std::make_shared<LoggingLock>(log);
  std::shared_ptr<FakeAuthApi> api = std::make_shared<FakeAuthApi>(kHost);
};

TEST_F(AuthServiceTest, SignInSavesTheSessionBoundToTheHostUnderTheLock) {
  LoginResult answer = Session(1h);
  api->on_login = [&](auto&&...) { return LoginAttempt{answer, false, std::nullopt}; };
  LoginAttempt attempt = Service().LoginAsync("  ada \t", " pass word ", {});
  ASSERT_TRUE(attempt.Session);
  // The tab and spaces around the name were trimmed; the password went out as given.
  EXPECT_EQ(api->Calls(), std::vector<std::string>{"login ada  pass word "}) << "name trimmed, password as given";
  EXPECT_EQ(log.events, (std::vector<std::string>{"lock", "write", "unlock"}));
  // A separate store over the same files proves the session reached disk bound to kHost.
  auto reread = std::make_shared<FileSessionStore>(dir / "token.dat",
                                                   std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding),
                                                   clock.AsClock());
  reread->Reload();
  ASSERT_NE(reread->Current(), nullptr);
  EXPECT_EQ(reread->Current()->Host, kHost);
  EXPECT_EQ(reread->Current()->AccessToken, "access");
}

TEST_F(AuthServiceTest, SecondFactorSavesOnlyWhenTheCodeIsAccepted) {
  api->on_login = [](auto&&...) { return LoginAttempt{std::nullopt, true, "challenge-1"}; };
  api->on_two_factor = [&](auto&&...) { return Session(1h); };
  LoginAttempt attempt = Service().LoginAsync("ada", "pw", {});
  EXPECT_TRUE(attempt.RequiresTwoFactor);
  EXPECT_EQ(store->Current(), nullptr);
  // The lock was taken and released although nothing was saved.
  EXPECT_EQ(log.events, (std::vector<std::string>{"lock", "unlock"})) << "nothing written";
  log.events.clear();

  // The code " 123456 " is trimmed before it is sent.
  Service().CompleteTwoFactorAsync(*attempt.ChallengeToken, " 123456 ", {});
  EXPECT_EQ(api->Calls().back(), "two-factor challenge-1 123456");
  ASSERT_NE(store->Current(), nullptr);
  EXPECT_EQ(store->Current()->Host, kHost);
  EXPECT_EQ(log.events, (std::vector<std::string>{"lock", "write", "unlock"}));

  // A rejected code throws and leaves the store empty.
  api->on_two_factor = [](auto&&...) -> LoginResult { throw ZorvApiException("The authentication code is invalid.", 401); };
  store->Clear();
  EXPECT_THROW(Service().CompleteTwoFactorAsync("challenge-1", "000000", {}), ZorvApiException);
  EXPECT_EQ(store->Current(), nullptr);
}

TEST_F(AuthServiceTest, TheLockIsHeldFromBeforeThePasswordOrCodeIsSentUntilTheTokensAreSaved) {
  api->on_login = [&](const std::string& username, auto&&...) {
    log.events.push_back("sign-in");
    if (username == "grace") return LoginAttempt{std::nullopt, true, "challenge-1"};
    return LoginAttempt{Session(1h), false, std::nullopt};
  };
  api->on_two_factor = [&](auto&&...) {
    log.events.push_back("second factor");
    return Session(1h);
  };
  struct Case {
    const char* name;
    std::function<void(AuthService&)> run;
    std::vector<std::string> events;
  } cases[] = {
      {"sign-in", [](AuthService& s) { s.LoginAsync("ada", "pw", {}); }, {"lock", "sign-in", "write", "unlock"}},
      {"challenge", [](AuthService& s) { s.LoginAsync("grace", "pw", {}); }, {"lock", "sign-in", "unlock"}},
      {"second factor", [](AuthService& s) { s.CompleteTwoFactorAsync("challenge-1", "123456", {}); },
       {"lock", "second factor", "write", "unlock"}},
  };
  for (const auto& c : cases) {
    log.events.clear();
    AuthService service = Service();
    c.run(service);
    EXPECT_EQ(log.events, c.events) << c.name;
  }

  // Held by another process past the wait: the password is never sent.
  ScratchDir other;
  // Holds the lock in another folder; the service waits 0 ms for it, so both calls throw
  // TimeoutError before any request, and the call count stays the same.
  FileSessionLock held(other / "token.lock");
  auto releaser = held.AcquireAsync({});
  AuthService blocked(api, store, std::make_shared<FileSessionLock>(other / "token.lock", 0ms));
  size_t calls = api->Calls().size();
  EXPECT_THROW(blocked.LoginAsync("ada", "pw", {}), TimeoutError);
  EXPECT_THROW(blocked.CompleteTwoFactorAsync("challenge-1", "123456", {}), TimeoutError);
  EXPECT_EQ(api->Calls().size(), calls);
}

// Revocation happens only when the refresh token is unexpired, has an expiry and belongs to the
// API's host; the file is deleted in every case, and an unreachable portal's error does not escape
// LogoutAsync. The log shows only lock and unlock, as a delete is not a Protect.
TEST_F(AuthServiceTest, SignOutRevokesAValidRefreshTokenOfItsHostAndAlwaysDeletesTheFile) {
  struct Case {
    const char* name;
    LoginResult session;
    std::string host;
    bool revoked;
    std::function<void(const std::string&, const CancellationToken&)> portal;
  } cases[] = {
      {"valid refresh token", Session(1h), kHost, true, [](auto&&...) {}},
      {"portal unreachable", Session(1h), kHost, true,
       [](auto&&...) { throw ZorvApiException("Cannot reach the ZORV API. Check the host URL."); }},
      {"refresh token expired", Session(1h, -1s), kHost, false, [](auto&&...) {}},
      {"refresh token without expiry", Session(1h, std::nullopt), kHost, false, [](auto&&...) {}},
      {"session of another host", Session(1h), "https://other.example.com", false, [](auto&&...) {}},
  };
  for (auto& c : cases) {
    auto fresh = std::make_shared<FakeAuthApi>(kHost);
    fresh->on_logout = c.portal;
    Stored(c.session, c.host);
    AuthService(fresh, store, lock).LogoutAsync({});
    EXPECT_EQ(fresh->CountOf("logout refresh"), c.revoked ? 1u : 0u) << c.name;
    EXPECT_EQ(store->Current(), nullptr) << c.name;
    EXPECT_FALSE(Exists(dir / "token.dat")) << c.name;
    EXPECT_EQ(log.events, (std::vector<std::string>{"lock", "unlock"})) << c.name;
  }
}

// Cancellation surfaces as OperationCancelled, yet the session file is gone by then.
TEST_F(AuthServiceTest, CancelledSignOutStillDeletesTheSession) {
  Stored(Session(1h));
  CancellationSource source;
  api->on_logout = [&](auto&&...) {
    source.Cancel();
    throw OperationCancelled();
  };
  EXPECT_THROW(Service().LogoutAsync(source.Token()), OperationCancelled);
  EXPECT_FALSE(Exists(dir / "token.dat"));
}

// Another store rewrites the file behind the fixture's cached session; logout reads it anew and
// revokes "renewed-refresh", not the stale token.
TEST_F(AuthServiceTest, SignOutRevokesWhatAnotherProcessRenewedMeanwhile) {
  Stored(Session(1h));
  auto other = std::make_shared<FileSessionStore>(dir / "token.dat",
                                                  std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding),
                                                  clock.AsClock());
  LoginResult renewed = Session(1h);
  renewed.RefreshToken = "renewed-refresh";
  renewed.Host = kHost;
  other->Save(renewed);
  Service().LogoutAsync({});
  EXPECT_EQ(api->Calls(), std::vector<std::string>{"logout renewed-refresh"});
}

// Signed in needs an unexpired access token or an unexpired refresh token with an expiry; an
// access expiry equal to now counts as expired. The stored access expiry is reported even when
// signed out, but a session of another host yields all nulls.
TEST_F(AuthServiceTest, StatusIsWorkedOutFromTheStoredTokens) {
  struct Case {
    const char* name;
    std::optional<LoginResult> session;
    std::string host;
    AuthStatus expected;
  } cases[] = {
      {"no session", std::nullopt, kHost, {false, std::nullopt, std::nullopt, std::nullopt}},
      {"valid access token", Session(1h), kHost, {true, "ada", "Ada Lovelace", clock.Now() + 1h}},
      {"expired access, valid refresh", Session(-1h), kHost, {true, "ada", "Ada Lovelace", clock.Now() - 1h}},
      {"access expires now, refresh without expiry", Session(0s, std::nullopt), kHost,
       {false, std::nullopt, std::nullopt, clock.Now()}},
      {"both expired", Session(-1h, -1s), kHost, {false, std::nullopt, std::nullopt, clock.Now() - 1h}},
      {"session of another host", Session(1h), "https://other.example.com",
       {false, std::nullopt, std::nullopt, std::nullopt}},
  };
  for (auto& c : cases) {
    // Clearing first keeps each case from seeing the previous case's session.
    store->Clear();
    if (c.session) Stored(*c.session, c.host);
    EXPECT_EQ(AuthService::GetStatus(*store, kHost), c.expected) << c.name;
  }
  EXPECT_TRUE(AuthService::GetStatus(*store).IsSignedIn) << "without a host any stored session counts";
}

}  // namespace
}  // namespace zorv
