// Shared pieces of the sign-in and session tests: a scripted sign-in API, a
// session store in a scratch folder and a clock that tests move by hand.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "api/session/token_refresher.h"
#include "core/auth/zorv_auth_api.h"
#include "core/session/file_session_lock.h"
#include "core/session/file_session_store.h"
#include "core/session/secret_protector.h"
#include "unit/session/session_test_support.h"

namespace zorv::test_support {

// Same value as the defaults of FakeAuthApi and Tokens, so fakes and sessions built with defaults
// belong to one host.
inline constexpr const char* kHost = "https://zorv.example.com";

// A clock shared by the store, the refresher and the test.
class ManualClock {
 public:
  // Time is held as an atomic tick count, so refresher threads can read it while the test advances
  // it.
  explicit ManualClock(DateTimeOffset start) : ticks_(start.Utc().time_since_epoch().count()) {}
  DateTimeOffset Now() const { return DateTimeOffset::FromUtc(UtcTime(Ticks(ticks_.load()))); }
  // A negative duration moves the clock back.
  void Advance(std::chrono::seconds by) { ticks_ += std::chrono::duration_cast<Ticks>(by).count(); }
  // The returned Clock captures this object by pointer, so the ManualClock must outlive every
  // store and coordinator given it.
  Clock AsClock() const {
    return [this] { return Now(); };
  }

 private:
  std::atomic<int64_t> ticks_;
};

// Records every call; each operation's answer comes from a replaceable function.
class FakeAuthApi : public IZorvAuthApi {
 public:
  explicit FakeAuthApi(std::string host = "https://zorv.example.com") : host_(std::move(host)) {}

  std::string Host() const override { return host_; }

  // Each operation records its call before running the handler, so a call counts even when the
  // handler throws.
  LoginAttempt LoginAsync(const std::string& username, const std::string& password,
                          const CancellationToken& cancel) override {
    Record("login " + username + " " + password);
    return on_login(username, password, cancel);
  }
  LoginResult CompleteTwoFactorLoginAsync(const std::string& challenge, const std::string& code,
                                          const CancellationToken& cancel) override {
    Record("two-factor " + challenge + " " + code);
    return on_two_factor(challenge, code, cancel);
  }
  std::optional<LoginResult> RefreshAsync(const std::string& refresh_token, const CancellationToken& cancel) override {
    Record("refresh " + refresh_token);
    return on_refresh(refresh_token, cancel);
  }
  void LogoutAsync(const std::string& refresh_token, const CancellationToken& cancel) override {
    Record("logout " + refresh_token);
    on_logout(refresh_token, cancel);
  }

  std::vector<std::string> Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  // rfind(prefix, 0) == 0 is a starts-with test, so "refresh" counts every "refresh <token>"
  // entry.
  size_t CountOf(const std::string& prefix) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& c : calls_) n += c.rfind(prefix, 0) == 0;
    return n;
  }

  // The defaults are: login and two-factor return empty results, refresh returns nullopt (no new
  // tokens), and logout does nothing. Tests replace whichever one they script.
  std::function<LoginAttempt(const std::string&, const std::string&, const CancellationToken&)> on_login =
      [](auto&&...) { return LoginAttempt{}; };
  std::function<LoginResult(const std::string&, const std::string&, const CancellationToken&)> on_two_factor =
      [](auto&&...) { return LoginResult{}; };
  std::function<std::optional<LoginResult>(const std::string&, const CancellationToken&)> on_refresh =
      [](auto&&...) { return std::nullopt; };
  std::function<void(const std::string&, const CancellationToken&)> on_logout = [](auto&&...) {};

 private:
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }

  std::string host_;
  // It is mutable so the const readers can lock. Handlers may run on several threads at once.
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

// A refresher whose renewal answers as the test says.
class ScriptedRefresher : public ITokenRefresher {
 public:
  void EnsureFreshAsync(const CancellationToken&) override {}
  // Counts every call, then throws `failure` if one is set, otherwise returns `result`.
  // EnsureFreshAsync does nothing, so only renewals after a rejection are scripted.
  bool TryRefreshAsync(const CancellationToken&) override {
    ++calls;
    if (failure) std::rethrow_exception(failure);
    return result;
  }
  bool result = true;
  std::exception_ptr failure;
  int calls = 0;
};

// token.dat and token.lock in a scratch folder, with a test protector and the manual clock.
class SessionFiles {
 public:
  // Members initialise in declaration order: dir_, then protector_, then store, then lock. The
  // store can therefore use protector_ and the folder.
  explicit SessionFiles(const ManualClock& clock)
      : protector_(std::make_shared<SodiumSecretProtector>(dir_ / "token.key", kBinding)),
        store(std::make_shared<FileSessionStore>(dir_ / "token.dat", protector_, clock.AsClock())),
        lock(std::make_shared<FileSessionLock>(dir_ / "token.lock")) {}

  // Another store over the same file, as another process would have.
  std::shared_ptr<FileSessionStore> OtherStore(const ManualClock& clock) const {
    // The new store shares the file and key but not the in-memory state. Reload makes it read what
    // is on disk now.
    auto other = std::make_shared<FileSessionStore>(dir_ / "token.dat", protector_, clock.AsClock());
    other->Reload();
    return other;
  }
  std::string Folder() const { return dir_.Path(); }
  std::string FileBytes() const { return Slurp(dir_ / "token.dat"); }

 private:
  ScratchDir dir_;
  std::shared_ptr<ISecretProtector> protector_;

 public:
  std::shared_ptr<FileSessionStore> store;
  std::shared_ptr<FileSessionLock> lock;
};

// Username and display name are always "ada" and "Ada Lovelace". The refresh token and its expiry
// may each be absent.
inline LoginResult Tokens(std::string access, DateTimeOffset expires, std::optional<std::string> refresh,
                          std::optional<DateTimeOffset> refresh_expires,
                          std::string host = "https://zorv.example.com") {
  return {std::move(access), expires, std::move(refresh), refresh_expires, "ada", "Ada Lovelace", std::move(host)};
}

}  // namespace zorv::test_support
