// The HTTP client under every portal request: one request in, one answer out,
// whole or streamed to a sink. No redirects are followed (a 3xx is returned as
// it is), nothing is decompressed, only http and https are spoken, certificates
// are always verified. libcurl is loaded on the first request (see curl_loader.h).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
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
  // The body's length as the head announces it; none when it does not, or not readably.
  std::optional<unsigned long long> ContentLength() const;
};

// The most of one answer the client holds in memory (an answer read into models or into a
// JSON document). A page of 1000 tasks is about 0.4 MB; this leaves room for long texts
// with pictures in them, so only a broken or hostile portal reaches it.
inline constexpr size_t kMaxAnswerBytes = size_t{64} << 20;

// Receives an answer's body piece by piece, in order, instead of HttpResponse::body. An
// exception thrown by either function ends the transfer and reaches the caller of Send.
struct BodySink {
  BodySink() = default;
  // The body of a 2xx answer goes to `write`; other answers keep theirs.
  template <class Write, std::enable_if_t<std::is_invocable_v<Write&, std::string_view>, int> = 0>
  BodySink(Write to) : write(std::move(to)) {}

  // Asked once the head of the final answer is in: true sends its body to `write`. Unset:
  // true for a 2xx answer. Only a 2xx body sent here escapes the overall time-out.
  std::function<bool(const HttpResponse& head)> takes;
  std::function<void(std::string_view chunk)> write;

  explicit operator bool() const { return static_cast<bool>(write); }
};

class HttpClient {
 public:
  struct Options {
    // Until the whole answer is in; for a 2xx answer streamed to a sink, until its
    // headers are in, and afterwards as the longest stall without data.
    std::chrono::milliseconds timeout = std::chrono::seconds(100);
    // The most of a body held in HttpResponse::body; a streamed body has no bound.
    size_t max_body = kMaxAnswerBytes;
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
  // std::invalid_argument for a header with a line break, AnswerTooLarge as soon
  // as a held body is known to exceed `max_body` (by its Content-Length, else by
  // the bytes received).
  // Curl's own defaults are kept out: no "Accept: */*" unless the request has
  // an Accept header, no "Expect: 100-continue", no form content type.
  virtual HttpResponse Send(const HttpRequest& request, const CancellationToken& cancel, const BodySink& sink = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorv
