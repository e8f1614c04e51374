// The HTTP client under every portal request: one request in, one whole
// answer out. No redirects are followed (a 3xx is returned as it is), nothing
// is decompressed, only http and https are spoken, certificates are always
// verified. libcurl is loaded on the first request (see curl_loader.h).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/cancellation.h"

namespace zorv {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Header names are compared without regard to case.
bool SameHeaderName(std::string_view a, std::string_view b);

// The first value of a header.
std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name);

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute http or https address
  HttpHeaders headers;
  std::optional<std::string> body;
  // The answer is complete once its head is in; its body is not read.
  bool head_only = false;
};

struct HttpResponse {
  int status = 0;
  std::string reason;  // empty over HTTP/2, which has none
  HttpHeaders headers;
  std::string body;  // empty when the body went to a sink

  std::optional<std::string> Header(std::string_view name) const { return FindHeader(headers, name); }
};

// Receives the body of a 2xx answer piece by piece, in order. An exception
// thrown here ends the transfer and reaches the caller of Send.
using BodySink = std::function<void(std::string_view chunk)>;

class HttpClient {
 public:
  struct Options {
    // Until the whole answer is in; for an answer streamed to a sink, until its
    // headers are in, and afterwards as the longest stall without data.
    std::chrono::milliseconds timeout = std::chrono::seconds(100);
  };

  HttpClient();
  explicit HttpClient(Options options);
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends one request and waits for its answer. Safe to call from several
  // threads at once; sequential requests reuse the open connection. A request of
  // any method but GET and HEAD is never sent twice, also when its connection dies
  // before the answer. Throws HttpRequestError when there is no (whole) answer (also
  // when libcurl is missing), RequestTimeout after the time-out, both with what
  // is known of the failure (NoAnswer); OperationCancelled when `cancel` fires,
  // std::invalid_argument for a header with a line break.
  // Curl's own defaults are kept out: no "Accept: */*" unless the request has
  // an Accept header, no "Expect: 100-continue", no form content type.
  virtual HttpResponse Send(const HttpRequest& request, const CancellationToken& cancel, const BodySink& sink = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv
