#include "core/auth/zorv_client_factory.h"

#include "api/runtime/http_client.h"
#include "api/session/zorv_raw_client.h"
#include "core/auth/token_access_token_provider.h"

namespace zorv::ZorvClientFactory {

std::shared_ptr<HttpClient> CreateHttpClient() { return std::make_shared<HttpClient>(); }

std::shared_ptr<ZorvRawClient> CreateRawClient(const Uri& host, std::shared_ptr<IAccessTokenSource> tokens,
                                               std::shared_ptr<ITokenRefresher> refresher,
                                               std::shared_ptr<HttpClient> http) {
  auto provider = std::make_shared<TokenAccessTokenProvider>(std::move(tokens), refresher, host);
  return std::make_shared<ZorvRawClient>(host, http ? std::move(http) : CreateHttpClient(), std::move(refresher),
                                         std::move(provider));
}

}  // namespace zorv::ZorvClientFactory
