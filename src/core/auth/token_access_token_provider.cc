/*
 * Hands out a bearer token for each outgoing request. Requests to any other origin get the empty
 * text. Otherwise the refresher, when one is given, may renew the token first, and the source's
 * current session for the host supplies the token while it is still valid.
 */
#include "core/auth/token_access_token_provider.h"

#include <stdexcept>

#include "api/session/token_refresher.h"
#include "core/session/file_session_store.h"

namespace zorv {

TokenAccessTokenProvider::TokenAccessTokenProvider(std::shared_ptr<IAccessTokenSource> tokens,
                                                   std::shared_ptr<ITokenRefresher> refresher, Uri host)
    : tokens_(std::move(tokens)), refresher_(std::move(refresher)), host_(std::move(host)) {
  if (!tokens_) throw std::invalid_argument("tokens");
}

bool TokenAccessTokenProvider::IsOnHost(const Uri& host, const std::string& uri) {
  std::optional<Uri> target = Uri::Parse(uri);
  // A uri that does not parse never counts as on the host, so no token goes with it.
  return target && target->scheme == host.scheme && target->host == host.host && target->port == host.port;
}

std::string TokenAccessTokenProvider::GetAuthorizationTokenAsync(const std::string& uri,
                                                                 const CancellationToken& cancel) {
  if (!IsOnHost(host_, uri)) return {};
  if (refresher_) {
    try {
      refresher_->EnsureFreshAsync(cancel);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      // Any other renewal failure is swallowed and the stored token is still offered; the failure
      // counts as cancellation only if cancel has fired by now.
      if (cancel.IsCancelled()) throw OperationCancelled();
    }
  }
  SessionPtr session = tokens_->CurrentFor(host_.SchemeAndAuthority());
  return tokens_->HasValidAccessToken(session) ? session->AccessToken : std::string();
}

}  // namespace zorv
