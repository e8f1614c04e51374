// Raw requests to any path of the portal host with the stored bearer token:
// the answer comes back as it is, error statuses included.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/cancellation.h"
#include "util/uri.h"

namespace zorv {

class AccessTokenProvider;
class HttpClient;
class ITokenRefresher;

struct RawZorvRequest {
  std::string Method;
  std::string Path;  // starts with one "/", query string included
  std::optional<std::string> Body;
  std::optional<std::string> ContentType;  // "application/json" for a body when none
  std::vector<std::pair<std::string, std::string>> Headers;

  bool operator==(const RawZorvRequest&) const = default;
};

struct RawZorvResponse {
  int StatusCode = 0;
  std::optional<std::string> ReasonPhrase;
  std::optional<std::string> ContentType;  // media type without parameters
  std::string Body;

  bool IsSuccess() const { return StatusCode >= 200 && StatusCode <= 299; }
  bool operator==(const RawZorvResponse&) const = default;
};

// Where a streamed answer goes: its head as soon as it is in (with an empty Body), then its
// body piece by piece. An exception thrown by either ends the transfer and passes on.
struct RawAnswerSink {
  std::function<void(const RawZorvResponse& head)> head;
  std::function<void(std::string_view chunk)> body;
};

struct RawUriResult {
  bool Success = false;
  std::optional<Uri> Value;
  std::optional<std::string> Error;
};

class ZorvRawClient {
 public:
  // `tokens` gives the bearer token of each request (renewed first when due);
  // `refresher` renews once more after an answer 401. Both may be null.
  ZorvRawClient(Uri host, std::shared_ptr<HttpClient> http, std::shared_ptr<ITokenRefresher> refresher,
                std::shared_ptr<AccessTokenProvider> tokens);

  // Throws std::invalid_argument with TryBuildUri's text for a path that is not
  // on the host. After an answer 401 one renewal and, when it succeeds, one more
  // send; its failures pass on. Error statuses are returned, not raised.
  RawZorvResponse SendAsync(const RawZorvRequest& request, const CancellationToken& cancel);
  // As SendAsync, but the body goes to `sink` as it arrives and is not held (the result's
  // Body stays empty). An answer 401 that a renewal makes send again never reaches the sink.
  RawZorvResponse StreamAsync(const RawZorvRequest& request, const RawAnswerSink& sink, const CancellationToken& cancel);

  // The host's address with the path appended, parsed once: that parsed address
  // is both what is checked and what is sent. Characters outside RFC 3986 that
  // cannot delimit anything (quotes, braces, non-ASCII) are percent-encoded first.
  static RawUriResult TryBuildUri(const Uri& host, std::string_view path);

  // Authorization, Host, Content-Length, Transfer-Encoding (any case).
  static bool IsReservedHeader(std::string_view name);
  // An HTTP token: letters, digits and !#$%&'*+-.^_`|~.
  static bool IsHeaderName(std::string_view name);
  // A media type with parameters ("application/json; charset=utf-8"), as Content-Type takes it.
  static bool IsMediaType(std::string_view text);
  // Media types separated by commas, as Accept takes them.
  static bool IsMediaRangeList(std::string_view text);

  const Uri& Host() const { return host_; }

 private:
  RawZorvResponse Send(const RawZorvRequest& request, const RawAnswerSink* sink, const CancellationToken& cancel);
  // With `hold_401`, the body of an answer 401 is held in Body, not passed to the sink.
  RawZorvResponse SendOnce(const Uri& uri, const RawZorvRequest& request, const RawAnswerSink* sink, bool hold_401,
                           const CancellationToken& cancel);

  Uri host_;
  std::shared_ptr<HttpClient> http_;
  std::shared_ptr<ITokenRefresher> refresher_;
  std::shared_ptr<AccessTokenProvider> tokens_;
};

}  // namespace zorv
