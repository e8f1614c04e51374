// Sends request descriptions over the HTTP client: puts its base URL in the
// "baseurl" path parameter, adds credentials, and turns the answer into a
// model, a body or a failure (through the error map of the request).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/runtime/api_exception.h"
#include "api/runtime/authentication.h"
#include "api/runtime/http_client.h"
#include "api/runtime/parse_node.h"
#include "api/runtime/request_information.h"
#include "util/json.h"

namespace zorv {

// Reads the body of an error answer into the failure to raise.
using ErrorFactory = std::function<std::unique_ptr<ApiException>(const Json& node)>;
// Keys: an exact status ("404") or a class ("4XX", "5XX"); the exact status wins.
using ErrorMappings = std::map<std::string, ErrorFactory, std::less<>>;

class RequestAdapter {
 public:
  // Without a parse-node factory, answers are read as plain JSON.
  RequestAdapter(std::shared_ptr<AuthenticationProvider> authentication, std::shared_ptr<HttpClient> http,
                 std::shared_ptr<const ParseNodeFactory> parse_nodes = nullptr);

  const std::string& BaseUrl() const { return base_url_; }
  // Every trailing "/" is removed.
  void SetBaseUrl(std::string_view url);

  // The answer read into model M; nullopt when it has no content (204 or an
  // empty body). An error status raises what `errors` maps it to, else an
  // ApiException with the status; a body that is not JSON raises JsonReadError.
  template <class M>
  std::optional<M> Send(RequestInformation request, const ErrorMappings* errors,
                        const CancellationToken& cancel) const {
    static_assert(M::kHasFactory, "only models that occur in answers are read from one");
    std::optional<Json> node = SendForRootNode(std::move(request), errors, cancel);
    if (!node) return std::nullopt;
    M model;
    ReadModel(model, *node);  // the generated codec, found through the model's namespace
    return model;
  }

  // As Send, giving the parsed answer itself.
  std::optional<Json> SendForRootNode(RequestInformation request, const ErrorMappings* errors,
                                      const CancellationToken& cancel) const;

  // The body of a successful answer as it came; nullopt when there is none.
  std::optional<std::string> SendPrimitiveStream(RequestInformation request, const ErrorMappings* errors,
                                                 const CancellationToken& cancel) const;

  // Passes the body of a successful answer to `sink` piece by piece; false for 204, which has none.
  bool SendStream(RequestInformation request, const ErrorMappings* errors, const CancellationToken& cancel,
                  const BodySink& sink) const;

 private:
  HttpResponse Exchange(RequestInformation& request, const ErrorMappings* errors, const CancellationToken& cancel,
                        const BodySink& sink) const;
  [[noreturn]] void ThrowForStatus(const HttpResponse& response, const ErrorMappings* errors) const;

  std::shared_ptr<AuthenticationProvider> authentication_;
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<const ParseNodeFactory> parse_nodes_;
  std::string base_url_;
};

}  // namespace zorv
