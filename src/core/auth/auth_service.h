// Sign-in, second factor and sign-out, kept in step with the token store, and
// the sign-in state of the stored session.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/auth/zorv_auth_api.h"
#include "util/datetime.h"

namespace zorv {

class ISessionStore;
class ISessionLock;

struct AuthStatus {
  bool IsSignedIn = false;
  std::optional<std::string> Username;     // none when not signed in
  std::optional<std::string> DisplayName;  // none when not signed in
  std::optional<DateTimeOffset> AccessTokenExpiresAt;

  bool operator==(const AuthStatus&) const = default;
};

class AuthService {
 public:
  // The lock ("token.lock") is held from before each sign-in request until its
  // tokens are saved, and around a sign-out, so a renewal in another process
  // never overwrites a sign-in or a sign-out.
  AuthService(std::shared_ptr<IZorvAuthApi> api, std::shared_ptr<ISessionStore> store,
              std::shared_ptr<ISessionLock> lock = nullptr);

  // The user name is trimmed, the password sent as given; a session is saved,
  // a second-factor challenge saves nothing.
  LoginAttempt LoginAsync(const std::string& username, const std::string& password, const CancellationToken& cancel);
  LoginResult CompleteTwoFactorAsync(const std::string& challenge_token, const std::string& code,
                                     const CancellationToken& cancel);
  // Revokes the stored refresh token when it is valid and was issued by the
  // API's host (failures ignored), then deletes the stored session in any case.
  // Without an API nothing is revoked.
  void LogoutAsync(const CancellationToken& cancel);

  // Worked out without a request: signed in while the access token or the refresh token is valid.
  static AuthStatus GetStatus(const ISessionStore& store);
  // The same for the session issued by `host` (scheme and authority); another host's session counts as none.
  static AuthStatus GetStatus(const ISessionStore& store, std::string_view host);

 private:
  void Save(LoginResult result);  // the caller holds the lock

  std::shared_ptr<IZorvAuthApi> api_;
  std::shared_ptr<ISessionStore> store_;
  std::shared_ptr<ISessionLock> lock_;
};

}  // namespace zorv
