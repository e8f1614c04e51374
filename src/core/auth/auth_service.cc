#include "core/auth/auth_service.h"

#include <stdexcept>

#include "core/session/file_session_lock.h"
#include "core/session/file_session_store.h"
#include "util/text.h"

namespace zorv {
namespace {

AuthStatus StatusOf(const ISessionStore& store, const SessionPtr& session) {
  AuthStatus status;
  status.IsSignedIn = store.HasValidAccessToken(session) || store.HasValidRefreshToken(session);
  if (status.IsSignedIn) {
    status.Username = session->Username;
    status.DisplayName = session->DisplayName;
  }
  if (session) status.AccessTokenExpiresAt = session->ExpiresAt;
  return status;
}

// Holds "token.lock" while the store is written; without a lock, nothing.
class Locked {
 public:
  Locked(ISessionLock* lock, const CancellationToken& cancel) {
    if (lock) releaser_ = lock->AcquireAsync(cancel);
  }
  ~Locked() {
    if (releaser_) releaser_->Dispose();
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  std::unique_ptr<ISessionLockReleaser> releaser_;
};

}  // namespace

AuthService::AuthService(std::shared_ptr<IZorvAuthApi> api, std::shared_ptr<ISessionStore> store,
                         std::shared_ptr<ISessionLock> lock)
    : api_(std::move(api)), store_(std::move(store)), lock_(std::move(lock)) {
  if (!store_) throw std::invalid_argument("store");
}

void AuthService::Save(LoginResult result) {
  result.Host = api_->Host();
  store_->Save(result);
}

// The lock is taken before the password or code goes out: tokens the portal has
// handed out are saved, never dropped because the lock could not be had afterwards.
LoginAttempt AuthService::LoginAsync(const std::string& username, const std::string& password,
                                     const CancellationToken& cancel) {
  if (!api_) throw std::logic_error("sign-in needs the sign-in API");
  Locked locked(lock_.get(), cancel);
  LoginAttempt attempt = api_->LoginAsync(std::string(text::Trim(username)), password, cancel);
  if (attempt.Session) Save(*attempt.Session);
  return attempt;
}

LoginResult AuthService::CompleteTwoFactorAsync(const std::string& challenge_token, const std::string& code,
                                                const CancellationToken& cancel) {
  if (!api_) throw std::logic_error("sign-in needs the sign-in API");
  Locked locked(lock_.get(), cancel);
  LoginResult result = api_->CompleteTwoFactorLoginAsync(challenge_token, std::string(text::Trim(code)), cancel);
  Save(result);
  return result;
}

void AuthService::LogoutAsync(const CancellationToken& cancel) {
  Locked locked(lock_.get(), cancel);
  // The file as it is now: another process may have renewed the tokens since this one read it.
  store_->Reload();
  SessionPtr session = store_->Current();
  std::exception_ptr cancelled;
  if (api_ && store_->HasValidRefreshToken(session) && session->IssuedBy(api_->Host())) {
    try {
      api_->LogoutAsync(*session->RefreshToken, cancel);
    } catch (const OperationCancelled&) {
      cancelled = std::current_exception();
    } catch (...) {
      // Revocation is best effort: the local session goes in any case.
    }
  }
  store_->Clear();
  if (cancelled) std::rethrow_exception(cancelled);
}

AuthStatus AuthService::GetStatus(const ISessionStore& store) { return StatusOf(store, store.Current()); }

AuthStatus AuthService::GetStatus(const ISessionStore& store, std::string_view host) {
  return StatusOf(store, store.CurrentFor(host));
}

}  // namespace zorv
