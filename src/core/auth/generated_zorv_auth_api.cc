/*
 * Implements the sign-in API over the generated portal client: sign-in, second-factor completion,
 * token renewal and sign-out each post one request. ToLoginResult turns response bodies into a
 * LoginResult. It fills a missing access-token expiry from the clock plus a default lifetime and
 * drops a blank refresh token. Sign-in and second factor run through Mapped, which maps every
 * failure except cancellation to a portal error with the operation's texts. Renewal treats a
 * rejected refresh token as no result, and sign-out swallows every failure except cancellation.
 */
#include "core/auth/generated_zorv_auth_api.h"

#include <stdexcept>

#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "util/text.h"

namespace zorv {
namespace {

// The portal tells its desktop clients from the browser by this.
constexpr models::AuthClientType kClient = models::AuthClientType::Wpf;

// Absent values and values text::IsBlank accepts both count as missing.
bool HasText(const std::optional<std::string>& value) { return value && !text::IsBlank(*value); }

// Runs a sign-in operation; failures other than cancellation are mapped with the operation's texts.
template <class Call>
auto Mapped(Call&& call, const CancellationToken& cancel, std::string_view context,
            const std::optional<std::string>& unauthorized) {
  try {
    return call();
  } catch (...) {
    // Cancellation is judged by the token, not by the exception type. Any failure raised after
    // cancellation is therefore rethrown unchanged instead of mapped, including the runtime_errors
    // thrown inside the call.
    if (cancel.IsCancelled()) throw;
    throw ZorvApiErrors::Map(std::current_exception(), context, unauthorized);
  }
}

LoginResult ToLoginResult(const models::AuthLoginResponseDto& answer, const Clock& clock) {
  if (!answer.AccessToken) throw std::runtime_error("Login response did not include an access token.");
  LoginResult result;
  result.AccessToken = *answer.AccessToken;
  // Without an expiry from the portal, the clock's current time plus kDefaultLifetime is used.
  // RefreshTokenExpiresAt is copied as it is, present or not.
  result.ExpiresAt = answer.AccessTokenExpiresAt.value_or(clock() + GeneratedZorvAuthApi::kDefaultLifetime);
  // A blank refresh token leaves RefreshToken unset instead of storing whitespace.
  if (HasText(answer.RefreshToken)) result.RefreshToken = answer.RefreshToken;
  result.RefreshTokenExpiresAt = answer.RefreshTokenExpiresAt;
  if (answer.User) {
    result.Username = answer.User->Username;
    result.DisplayName = answer.User->DisplayName;
  }
  return result;
}

}  // namespace

GeneratedZorvAuthApi::GeneratedZorvAuthApi(std::shared_ptr<ZorvApiClient> client, Uri host, Clock clock)
    : client_(std::move(client)),
      host_(std::move(host)),
      clock_(clock ? std::move(clock) : Clock(&DateTimeOffset::UtcNow)) {
  if (!client_) throw std::invalid_argument("client");
}

LoginAttempt GeneratedZorvAuthApi::LoginAsync(const std::string& username, const std::string& password,
                                              const CancellationToken& cancel) {
  return Mapped(
      [&] {
        models::AuthLoginRequestDto body{.Client = kClient, .Password = password, .Username = username};
        auto answer = client_->Api().Auth().Login().PostAsync(body, {}, cancel);
        // A session takes precedence over the two-factor flag. A challenge counts only when
        // RequiresTwoFactor is true and the challenge token is not blank. Any other answer throws
        // and is mapped as a failed sign-in.
        if (answer && answer->Session) return LoginAttempt{ToLoginResult(*answer->Session, clock_), false, {}};
        if (answer && answer->RequiresTwoFactor == true && HasText(answer->ChallengeToken))
          return LoginAttempt{std::nullopt, true, answer->ChallengeToken};
        throw std::runtime_error("Login response did not include a session.");
      },
      cancel, "Sign in failed.", "Invalid user name or password.");
}

LoginResult GeneratedZorvAuthApi::CompleteTwoFactorLoginAsync(const std::string& challenge_token,
                                                              const std::string& code,
                                                              const CancellationToken& cancel) {
  return Mapped(
      [&] {
        models::AuthTwoFactorLoginRequestDto body{.ChallengeToken = challenge_token, .Client = kClient, .Code = code};
        auto answer = client_->Api().Auth().Login().TwoFactor().PostAsync(body, {}, cancel);
        // A blank access token is rejected here, so ToLoginResult's own check only ever meets a
        // present one.
        if (!answer || !HasText(answer->AccessToken))
          throw std::runtime_error("Login response did not include an access token.");
        return ToLoginResult(*answer, clock_);
      },
      cancel, "Verification failed.", "The authentication code is invalid.");
}

std::optional<LoginResult> GeneratedZorvAuthApi::RefreshAsync(const std::string& refresh_token,
                                                              const CancellationToken& cancel) {
  models::AuthRefreshRequestDto body{.RefreshToken = refresh_token};
  std::optional<models::AuthLoginResponseDto> answer;
  try {
    answer = client_->Api().Auth().Refresh().PostAsync(body, {}, cancel);
  } catch (...) {
    // Unauthorized is tested before cancellation, so a rejected token yields nullopt even after
    // cancellation; the caller sees no renewal instead of a failure.
    if (ZorvApiErrors::IsUnauthorized(std::current_exception())) return std::nullopt;  // the refresh token was rejected
    if (cancel.IsCancelled()) throw;
    throw ZorvApiErrors::Map(std::current_exception(), "Could not renew the session.", std::nullopt);
  }
  // A reply with no access token, or a blank one, also counts as a failed renewal, not as an
  // error.
  if (!answer || !HasText(answer->AccessToken)) return std::nullopt;
  return ToLoginResult(*answer, clock_);
}

void GeneratedZorvAuthApi::LogoutAsync(const std::string& refresh_token, const CancellationToken& cancel) {
  models::AuthRefreshRequestDto body{.RefreshToken = refresh_token};
  try {
    client_->Api().Auth().Logout().PostAsync(body, {}, cancel);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // Revocation is best effort; the caller deletes the local session anyway.
  }
}

}  // namespace zorv
