#include "api/generated/zorv_api_client.h"

#include <stdexcept>

namespace zorv {
namespace {

// Never used by the program itself: sessions always set the configured host.
constexpr const char* kDevelopmentBaseUrl = "http://127.0.0.1:5000";

PathParameterMap RootParameters(const std::shared_ptr<RequestAdapter>& adapter) {
  if (!adapter) throw std::invalid_argument("requestAdapter");
  if (adapter->BaseUrl().empty()) adapter->SetBaseUrl(kDevelopmentBaseUrl);
  return {{"baseurl", adapter->BaseUrl()}};
}

}  // namespace

ZorvApiClient::ZorvApiClient(std::shared_ptr<RequestAdapter> adapter)
    : BaseRequestBuilder(adapter, "{+baseurl}", RootParameters(adapter)) {}

api::ApiRequestBuilder ZorvApiClient::Api() const { return Make<api::ApiRequestBuilder>(); }

}  // namespace zorv
