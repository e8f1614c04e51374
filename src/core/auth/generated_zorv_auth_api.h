// The sign-in operations over the generated client, without a bearer token.
#pragma once

#include <memory>

#include "core/auth/zorv_auth_api.h"
#include "util/datetime.h"
#include "util/uri.h"

namespace zorv {

class ZorvApiClient;

class GeneratedZorvAuthApi final : public IZorvAuthApi {
 public:
  // An answer without an access-token expiry is taken to be valid for 24 hours.
  static constexpr std::chrono::hours kDefaultLifetime{24};

  GeneratedZorvAuthApi(std::shared_ptr<ZorvApiClient> client, Uri host, Clock clock = {});

  std::string Host() const override { return host_.SchemeAndAuthority(); }
  // 401: "Invalid user name or password."; other failures in "Sign in failed." terms.
  LoginAttempt LoginAsync(const std::string& username, const std::string& password,
                          const CancellationToken& cancel) override;
  // 401: "The authentication code is invalid."; other failures in "Verification failed." terms.
  LoginResult CompleteTwoFactorLoginAsync(const std::string& challenge_token, const std::string& code,
                                          const CancellationToken& cancel) override;
  // 401 gives none; other failures in "Could not renew the session." terms.
  std::optional<LoginResult> RefreshAsync(const std::string& refresh_token, const CancellationToken& cancel) override;
  void LogoutAsync(const std::string& refresh_token, const CancellationToken& cancel) override;

 private:
  std::shared_ptr<ZorvApiClient> client_;
  Uri host_;
  Clock clock_;
};

}  // namespace zorv
