// The bearer token of a session: renewed first when it is due, and handed out
// only for requests to the configured host (scheme, host and port).
#pragma once

#include <memory>
#include <string>

#include "api/runtime/authentication.h"
#include "util/uri.h"

namespace zorv {

class IAccessTokenSource;
class ITokenRefresher;

class TokenAccessTokenProvider final : public AccessTokenProvider {
 public:
  TokenAccessTokenProvider(std::shared_ptr<IAccessTokenSource> tokens, std::shared_ptr<ITokenRefresher> refresher,
                           Uri host);

  // The stored access token when it is valid and was issued by the host, else
  // the empty text. A failed renewal does not stop the request (its answer 401
  // starts the next renewal); only cancellation passes on.
  std::string GetAuthorizationTokenAsync(const std::string& uri, const CancellationToken& cancel) override;

  // `uri` has the host's scheme, host and port.
  static bool IsOnHost(const Uri& host, const std::string& uri);

 private:
  std::shared_ptr<IAccessTokenSource> tokens_;
  std::shared_ptr<ITokenRefresher> refresher_;
  Uri host_;
};

}  // namespace zorv
