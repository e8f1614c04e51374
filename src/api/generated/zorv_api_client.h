// The root of the generated client: its request builders start at Api().
// It holds only the request adapter and the "baseurl" path parameter.
#pragma once

#include <memory>

#include "api/generated/request_builders.h"

namespace zorv {

class ZorvApiClient : public api::BaseRequestBuilder {
 public:
  // An adapter without a base URL is given a loopback development address.
  explicit ZorvApiClient(std::shared_ptr<RequestAdapter> adapter);

  api::ApiRequestBuilder Api() const;
};

}  // namespace zorv
