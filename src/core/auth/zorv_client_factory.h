// Builders of the portal connections: the HTTP client, the signed-in session,
// the anonymous sign-in API and the raw client.
#pragma once

#include <chrono>
#include <memory>

#include "util/uri.h"

namespace zorv {

class HttpClient;
class IAccessTokenSource;
class ITokenRefresher;
class IZorvAuthApi;
class ZorvApiSession;
class ZorvRawClient;

namespace ZorvClientFactory {

// No redirects (a 3xx comes back as it is), no decompression, no retries,
// certificates always verified, 100-second time-out, no default headers.
std::shared_ptr<HttpClient> CreateHttpClient();

// The generated client at `host` with the session's bearer token (only ever
// sent to `host`), renewed through `refresher`, and the time-stamp repair.
std::shared_ptr<ZorvApiSession> CreateAuthenticatedSession(const Uri& host, std::shared_ptr<IAccessTokenSource> tokens,
                                                           std::shared_ptr<ITokenRefresher> refresher,
                                                           std::shared_ptr<HttpClient> http);

// The sign-in operations (sign-in, second factor, renewal, revocation) run
// while "token.lock" is held; each ends within this, well inside the 30 seconds
// another process waits for the lock.
inline constexpr std::chrono::seconds kSignInTimeout{10};

// The sign-in operations at `host`, without authentication. They go over a
// client like CreateHttpClient's but with kSignInTimeout when none is given: a
// password or refresh token is never replayed to a redirect target, and nothing
// is retried.
std::shared_ptr<IZorvAuthApi> CreateAnonymousAuthApi(const Uri& host, std::shared_ptr<HttpClient> http = nullptr);

// Without an HTTP client, a new one of CreateHttpClient.
std::shared_ptr<ZorvRawClient> CreateRawClient(const Uri& host, std::shared_ptr<IAccessTokenSource> tokens,
                                               std::shared_ptr<ITokenRefresher> refresher,
                                               std::shared_ptr<HttpClient> http = nullptr);

}  // namespace ZorvClientFactory
}  // namespace zorv
