/*
 * Wires up the portal clients. The authenticated session and the raw client each get a
 * TokenAccessTokenProvider bound to the host, and they share the refresher that provider uses. The
 * sign-in API goes over an anonymous provider with its own time-out.
 */
#include "core/auth/zorv_client_factory.h"

#include "api/generated/zorv_api_client.h"
#include "api/runtime/http_client.h"
#include "api/session/zoneless_timestamp_parse_node_factory.h"
#include "api/session/zorv_api_session.h"
#include "api/session/zorv_raw_client.h"
#include "core/auth/generated_zorv_auth_api.h"
#include "core/auth/token_access_token_provider.h"
#include "core/session/file_session_lock.h"

namespace zorv::ZorvClientFactory {

// Compilation fails if two sign-in operations in a row could outlast the default wait for the
// session lock.
static_assert(2 * kSignInTimeout <= FileSessionLock::kDefaultTimeout);

std::shared_ptr<HttpClient> CreateHttpClient() { return std::make_shared<HttpClient>(); }

std::shared_ptr<ZorvApiSession> CreateAuthenticatedSession(const Uri& host, std::shared_ptr<IAccessTokenSource> tokens,
                                                           std::shared_ptr<ITokenRefresher> refresher,
                                                           std::shared_ptr<HttpClient> http) {
  // The refresher is copied rather than moved because the session built below takes it as well.
  auto provider = std::make_shared<TokenAccessTokenProvider>(std::move(tokens), refresher, host);
  auto authentication = std::make_shared<BaseBearerTokenAuthenticationProvider>(std::move(provider));
  auto parse_nodes =
      std::make_shared<ZonelessTimestampParseNodeFactory>(std::make_shared<JsonParseNodeFactory>());
  auto adapter = std::make_shared<RequestAdapter>(std::move(authentication), std::move(http), std::move(parse_nodes));
  // The base URL is the same host the token provider checks, so generated requests go where the
  // token may be sent.
  adapter->SetBaseUrl(host.ToString());
  auto client = std::make_shared<ZorvApiClient>(adapter);
  return std::make_shared<ZorvApiSession>(std::move(adapter), std::move(client), std::move(refresher));
}

std::shared_ptr<IZorvAuthApi> CreateAnonymousAuthApi(const Uri& host, std::shared_ptr<HttpClient> http) {
  // Only a client built here gets kSignInTimeout; a client passed in keeps its own settings.
  if (!http) http = std::make_shared<HttpClient>(HttpClient::Options{kSignInTimeout});
  auto adapter = std::make_shared<RequestAdapter>(std::make_shared<AnonymousAuthenticationProvider>(), std::move(http));
  adapter->SetBaseUrl(host.ToString());
  return std::make_shared<GeneratedZorvAuthApi>(std::make_shared<ZorvApiClient>(adapter), host);
}

std::shared_ptr<ZorvRawClient> CreateRawClient(const Uri& host, std::shared_ptr<IAccessTokenSource> tokens,
                                               std::shared_ptr<ITokenRefresher> refresher,
                                               std::shared_ptr<HttpClient> http) {
  auto provider = std::make_shared<TokenAccessTokenProvider>(std::move(tokens), refresher, host);
  // The refresher goes to both the raw client and the token provider made from the same host.
  return std::make_shared<ZorvRawClient>(host, http ? std::move(http) : CreateHttpClient(), std::move(refresher),
                                         std::move(provider));
}

}  // namespace zorv::ZorvClientFactory
