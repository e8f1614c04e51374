/*
 * Attaches a bearer token from a shared token source to each outgoing request, and leaves alone
 * any request that already carries an Authorization header.
 */
#include "api/runtime/authentication.h"

#include <stdexcept>

#include "api/runtime/request_information.h"

namespace zorv {

BaseBearerTokenAuthenticationProvider::BaseBearerTokenAuthenticationProvider(
    std::shared_ptr<AccessTokenProvider> tokens)
    : tokens_(std::move(tokens)) {
  if (!tokens_) throw std::invalid_argument("tokens");
}

void BaseBearerTokenAuthenticationProvider::AuthenticateRequest(RequestInformation& request,
                                                                const CancellationToken& cancel) {
  // An Authorization header set by the caller wins, and the token source is then not asked at all.
  if (request.Headers.ContainsKey("Authorization")) return;
  std::string token = tokens_->GetAuthorizationTokenAsync(request.Uri(), cancel);
  if (!token.empty()) request.Headers.Add("Authorization", "Bearer " + token);
}

}  // namespace zorv
