// Renewal of the access token, shared by a session's bearer-token source, its
// request runner and the raw client.
#pragma once

#include "util/cancellation.h"

namespace zorv {

class ITokenRefresher {
 public:
  virtual ~ITokenRefresher() = default;
  // Renews the access token when it is about to expire.
  virtual void EnsureFreshAsync(const CancellationToken& cancel) = 0;
  // Renews now (after an answer 401); true when usable new tokens are stored afterwards.
  virtual bool TryRefreshAsync(const CancellationToken& cancel) = 0;
};

}  // namespace zorv
