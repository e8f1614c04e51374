/*
 * Runs the generated client's sends through the shared request runner, so a 401 gets one refresh
 * and one retry and every other failure is mapped. It also reads the error answers of the
 * session's own raw sends, 4xx and 5xx, as problem details.
 */
#include "api/session/zorv_api_session.h"

#include <stdexcept>

#include "api/runtime/api_exception.h"
#include "api/runtime/parse_node.h"
#include "api/runtime/problem_details.h"

namespace zorv {

ZorvApiSession::ZorvApiSession(std::shared_ptr<RequestAdapter> adapter, std::shared_ptr<ZorvApiClient> client,
                               std::shared_ptr<ITokenRefresher> refresher)
    : adapter_(std::move(adapter)), client_(std::move(client)), refresher_(std::move(refresher)) {
  // The adapter and the client are required. A null refresher is accepted, and it turns off the
  // runner's retry after a 401.
  if (!adapter_) throw std::invalid_argument("adapter");
  if (!client_) throw std::invalid_argument("client");
}

const ErrorMappings& ZorvApiSession::ErrorMapping() {
  // This map is built once, on first use, and every session shares it. Both error classes go to
  // the problem-details factory, so Map can read a detail or a title from them.
  static const ErrorMappings mapping = {{"4XX", &models::ProblemDetails::CreateFromDiscriminatorValue},
                                        {"5XX", &models::ProblemDetails::CreateFromDiscriminatorValue}};
  return mapping;
}

Json ZorvApiSession::SendJsonAsync(const Build& build, std::string_view context, const CancellationToken& cancel) {
  return RunAsync(
      [&](const ZorvApiClient& client) {
        // `build` runs inside the call that the runner may repeat, so a retry builds a fresh
        // request instead of reusing the first one.
        std::optional<std::string> body = adapter_->SendPrimitiveStream(build(client), &ErrorMapping(), cancel);
        // An answer without content gives the JSON null, not an exception.
        if (!body) return Json(nullptr);
        return JsonParseNodeFactory().GetRootParseNode("", *body);
      },
      context, cancel);
}

}  // namespace zorv
