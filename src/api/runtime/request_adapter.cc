/*
 * Carries one request through the shared Exchange step: Exchange sets the base URL, authenticates,
 * sends, and passes any non-2xx status to ThrowForStatus, which picks an error factory and raises
 * the failure it builds. The three send methods differ only in what they make of a successful
 * answer: a parsed node, the raw body, or a flag after the body went to a sink. The same
 * parse-node factory reads both success and error bodies.
 */
#include "api/runtime/request_adapter.h"

#include <stdexcept>

namespace zorv {
namespace {

bool IsSuccess(int status) { return status >= 200 && status < 300; }

// A 204 or a zero-length body counts as no content for the buffered sends; SendStream decides by
// status alone.
bool HasContent(const HttpResponse& response) { return response.status != 204 && !response.body.empty(); }

}  // namespace

RequestAdapter::RequestAdapter(std::shared_ptr<AuthenticationProvider> authentication, std::shared_ptr<HttpClient> http,
                               std::shared_ptr<const ParseNodeFactory> parse_nodes)
    : authentication_(std::move(authentication)), http_(std::move(http)), parse_nodes_(std::move(parse_nodes)) {
  if (!authentication_) throw std::invalid_argument("authentication");
  if (!http_) throw std::invalid_argument("http");
  // A null factory falls back to plain JSON, so parse_nodes_ is never null after construction,
  // while a null authentication provider or client throws.
  if (!parse_nodes_) parse_nodes_ = std::make_shared<JsonParseNodeFactory>();
}

void RequestAdapter::SetBaseUrl(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  base_url_ = std::string(url);
}

HttpResponse RequestAdapter::Exchange(RequestInformation& request, const ErrorMappings* errors,
                                      const CancellationToken& cancel, const BodySink& sink) const {
  // Set on every send, overwriting any "baseurl" value already in the request, so a changed base
  // URL applies from the next request on.
  request.PathParameters.insert_or_assign("baseurl", base_url_);
  authentication_->AuthenticateRequest(request, cancel);
  HttpRequest http{request.HttpMethod, request.Uri(), request.Headers.Entries(), request.Content};
  HttpResponse response = http_->Send(http, cancel, sink);
  // Any status outside 200 to 299, 1xx and 3xx included, is handled as a failure.
  if (!IsSuccess(response.status)) ThrowForStatus(response, errors);
  return response;
}

void RequestAdapter::ThrowForStatus(const HttpResponse& response, const ErrorMappings* errors) const {
  const int status = response.status;
  const std::string code = std::to_string(status);
  const ErrorFactory* factory = nullptr;
  if (errors) {
    auto it = errors->find(code);
    // Example: 404 looks up "404", then "4XX"; class keys are tried only for 400 to 599, so a 302
    // is mapped only by an exact "302" entry.
    if (it == errors->end() && (status >= 400 && status < 600)) it = errors->find(code.substr(0, 1) + "XX");
    if (it != errors->end()) factory = &it->second;
  }
  if (!factory)
    throw ApiException(
        "The server returned an unexpected status code and no error factory is registered for this code: " + code,
        status, response.headers);
  if (response.body.empty())
    throw ApiException("The server returned an unexpected status code with no response body: " + code, status,
                       response.headers);
  Json node;
  try {
    node = parse_nodes_->GetRootParseNode(response.Header("Content-Type").value_or(""), response.body);
  } catch (const JsonReadError&) {
    // An HTML page from a proxy or gateway: keep the status rather than
    // reporting a reading failure.
    throw ApiException("The server returned status " + code + " with a body that is not JSON.", status,
                       response.headers);
  }
  // The factory builds the typed failure, SetResponse attaches status and headers, and Raise
  // throws it as its own dynamic type, so callers can catch ProblemDetails rather than a plain
  // ApiException.
  std::unique_ptr<ApiException> failure = (*factory)(node);
  failure->SetResponse(status, response.headers);
  failure->Raise();
  throw ApiException(*failure);  // not reached: Raise throws
}

std::optional<Json> RequestAdapter::SendForRootNode(RequestInformation request, const ErrorMappings* errors,
                                                    const CancellationToken& cancel) const {
  HttpResponse response = Exchange(request, errors, cancel, {});
  if (!HasContent(response)) return std::nullopt;
  // A 2xx body that is not JSON lets JsonReadError through, whereas an error body that is not JSON
  // becomes an ApiException carrying the status.
  return parse_nodes_->GetRootParseNode(response.Header("Content-Type").value_or(""), response.body);
}

std::optional<std::string> RequestAdapter::SendPrimitiveStream(RequestInformation request, const ErrorMappings* errors,
                                                               const CancellationToken& cancel) const {
  HttpResponse response = Exchange(request, errors, cancel, {});
  if (!HasContent(response)) return std::nullopt;
  return std::move(response.body);
}

bool RequestAdapter::SendStream(RequestInformation request, const ErrorMappings* errors,
                                const CancellationToken& cancel, const BodySink& sink) const {
  // An empty body is content too (an empty file); only 204 says there is none.
  return Exchange(request, errors, cancel, sink).status != 204;
}

}  // namespace zorv
