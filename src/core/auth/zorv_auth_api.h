// The portal's four sign-in operations: sign-in, second factor, token renewal
// and revocation.
#pragma once

#include <optional>
#include <string>

#include "core/session/stored_session.h"
#include "util/cancellation.h"

namespace zorv {

// Either Session is present, or RequiresTwoFactor is true and ChallengeToken
// holds the challenge to send with the code.
struct LoginAttempt {
  std::optional<LoginResult> Session;
  bool RequiresTwoFactor = false;
  std::optional<std::string> ChallengeToken;
};

class IZorvAuthApi {
 public:
  virtual ~IZorvAuthApi() = default;
  // Scheme and authority of the portal these operations talk to: the tokens
  // they return are bound to it.
  virtual std::string Host() const = 0;
  virtual LoginAttempt LoginAsync(const std::string& username, const std::string& password,
                                  const CancellationToken& cancel) = 0;
  virtual LoginResult CompleteTwoFactorLoginAsync(const std::string& challenge_token, const std::string& code,
                                                  const CancellationToken& cancel) = 0;
  // None when the portal rejected the refresh token (401) or answered without an access token.
  virtual std::optional<LoginResult> RefreshAsync(const std::string& refresh_token,
                                                  const CancellationToken& cancel) = 0;
  // Failures other than cancellation are ignored.
  virtual void LogoutAsync(const std::string& refresh_token, const CancellationToken& cancel) = 0;
};

}  // namespace zorv
