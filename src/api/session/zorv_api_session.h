// The signed-in connection of one command: the generated client over one
// request adapter with the session's bearer token, and the runner that retries
// once after a 401 and maps every failure to a ZorvApiException.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>

#include "api/generated/zorv_api_client.h"
#include "api/runtime/request_adapter.h"
#include "api/session/token_refresher.h"
#include "api/session/zorv_request_runner.h"
#include "util/json.h"

namespace zorv {

class ZorvApiSession {
 public:
  using Build = std::function<RequestInformation(const ZorvApiClient&)>;

  ZorvApiSession(std::shared_ptr<RequestAdapter> adapter, std::shared_ptr<ZorvApiClient> client,
                 std::shared_ptr<ITokenRefresher> refresher);

  const RequestAdapter& Adapter() const { return *adapter_; }
  const ZorvApiClient& Client() const { return *client_; }
  const std::shared_ptr<ITokenRefresher>& Refresher() const { return refresher_; }

  // Error answers of the session's own sends, 4xx and 5xx, are read as problem details.
  static const ErrorMappings& ErrorMapping();

  // A typed send of the generated client (`call` receives the client); it uses
  // the operation's own error map. May run twice.
  template <class Call>
  auto RunAsync(Call&& call, std::string_view context, const CancellationToken& cancel)
      -> std::invoke_result_t<Call&, const ZorvApiClient&> {
    return ZorvRequestRunner::RunAsync([&] { return call(*client_); }, refresher_.get(), context, cancel);
  }

  // The request `build` describes (built anew for a retry), read into model M;
  // nullopt when the answer has no content.
  template <class M>
  std::optional<M> SendAsync(const Build& build, std::string_view context, const CancellationToken& cancel) {
    return RunAsync(
        [&](const ZorvApiClient& client) { return adapter_->Send<M>(build(client), &ErrorMapping(), cancel); },
        context, cancel);
  }

  // As SendAsync, the answer as a JSON document exactly as sent (no time-stamp
  // repair); the JSON null for an answer without content.
  Json SendJsonAsync(const Build& build, std::string_view context, const CancellationToken& cancel);

 private:
  std::shared_ptr<RequestAdapter> adapter_;
  std::shared_ptr<ZorvApiClient> client_;
  std::shared_ptr<ITokenRefresher> refresher_;
};

}  // namespace zorv
