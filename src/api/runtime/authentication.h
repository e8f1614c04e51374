// How a request gets its credentials: not at all (sign-in requests), or as a
// bearer token from a token source that the session supplies.
#pragma once

#include <memory>
#include <string>

#include "util/cancellation.h"

namespace zorv {

struct RequestInformation;

class AuthenticationProvider {
 public:
  virtual ~AuthenticationProvider() = default;
  virtual void AuthenticateRequest(RequestInformation& request, const CancellationToken& cancel) = 0;
};

// Sends requests as they are.
class AnonymousAuthenticationProvider final : public AuthenticationProvider {
 public:
  void AuthenticateRequest(RequestInformation&, const CancellationToken&) override {}
};

// The source of the bearer token; the session's implementation renews the
// token before it hands it out. Called for every request, from several threads
// at once when loads run in parallel.
class AccessTokenProvider {
 public:
  virtual ~AccessTokenProvider() = default;
  // The token for a request to `uri`, or the empty text for none.
  virtual std::string GetAuthorizationTokenAsync(const std::string& uri, const CancellationToken& cancel) = 0;
};

// Adds "Authorization: Bearer <token>" to a request that has no Authorization
// header yet; with an empty token the request goes without one.
class BaseBearerTokenAuthenticationProvider final : public AuthenticationProvider {
 public:
  explicit BaseBearerTokenAuthenticationProvider(std::shared_ptr<AccessTokenProvider> tokens);
  void AuthenticateRequest(RequestInformation& request, const CancellationToken& cancel) override;

 private:
  std::shared_ptr<AccessTokenProvider> tokens_;
};

}  // namespace zorv
