#include "api/runtime/http_client.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <mutex>
#include <new>
#include <stdexcept>
#include <system_error>

#include "api/errors.h"
#include "api/runtime/curl_loader.h"
#include "util/text.h"
#include "util/uri.h"

namespace zorv {
namespace {

using SteadyClock = std::chrono::steady_clock;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

bool IsToken(std::string_view s) {
  static constexpr std::string_view kSpecials = "!#$%&'*+-.^_`|~";
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kSpecials.find(c) != std::string_view::npos;
  });
}

// A line break in a header would let outside text add headers of its own.
void CheckHeader(const std::string& name, const std::string& value) {
  if (!IsToken(name)) throw std::invalid_argument("Invalid HTTP header name '" + name + "'.");
  if (value.find_first_of("\r\n") != std::string::npos)
    throw std::invalid_argument("The value of the HTTP header '" + name + "' contains a line break.");
}

// The scheme and authority of an absolute address.
std::optional<Uri> OriginOf(const std::string& url) {
  size_t scheme_end = url.find("://");
  if (scheme_end == std::string::npos) return std::nullopt;
  return Uri::Parse(url.substr(0, url.find_first_of("/?#", scheme_end + 3)));
}

// Plain http is allowed only to this machine, because only this machine sees
// what travels; a proxy named by http_proxy and friends would see it too.
bool ToThisMachine(const std::string& url) {
  std::optional<Uri> origin = OriginOf(url);
  return origin && origin->HostIsLoopback();
}

std::string DurationText(std::chrono::milliseconds d) {
  if (d.count() % 1000 == 0) return std::to_string(d.count() / 1000) + " seconds";
  return std::to_string(d.count()) + " ms";
}

// A write to a connection the other end has closed raises SIGPIPE, which would
// end the process. While curl works, the signal is blocked on this thread, and
// one that arrived meanwhile is taken off before the mask is restored.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
  }
  ~SigpipeGuard() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      timespec zero{};
      sigtimedwait(&pipe_, nullptr, &zero);
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool was_pending_ = false;
};

// What one transfer collects; filled by curl's callbacks.
struct Exchange {
  HttpResponse response;
  const BodySink* sink = nullptr;
  size_t max_body = kMaxAnswerBytes;
  bool bodiless = false;  // HEAD: a Content-Length announces what is not sent
  std::exception_ptr failure;  // thrown by the sink, or the answer was too large
  bool headers_done = false;
  bool streaming = false;  // decided once the final head is in
  // A 2xx body streamed to the sink: a large file takes as long as it takes, so only stalls
  // end it. Any other answer is a message, which comes whole within the time-out.
  bool unbounded = false;
  bool head_only = false;
  bool once = false;  // the request may go out only once
  int attempts = 0;

  // Runs a step that may throw; a failure is kept for the caller of Send.
  template <class Step>
  bool Guard(Step&& step) {
    try {
      step();
      return true;
    } catch (...) {
      failure = std::current_exception();
      return false;
    }
  }

  void TooLarge() const {
    throw AnswerTooLarge("The ZORV's answer holds more than " + text::SizeBound(max_body) +
                         ", the most zorv reads of one answer.");
  }

  // The final head is in: where its body goes, and whether a held one can fit.
  void HeadDone() {
    const int status = response.status;
    if (*sink) streaming = sink->takes ? sink->takes(response) : status >= 200 && status < 300;
    unbounded = streaming && status >= 200 && status < 300;
    if (streaming || bodiless || status == 204 || status == 304) return;
    if (response.ContentLength() > max_body) TooLarge();
  }
};

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  size_t n = size * count;
  std::string_view line = Trim(std::string_view(data, n));
  if (line.substr(0, 5) == "HTTP/") {
    // A new status line: interim answers (1xx) are replaced by the final one.
    x.response.headers.clear();
    x.response.reason.clear();
    x.headers_done = false;
    size_t space = line.find(' ');
    std::string_view rest = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    int status = 0;
    size_t k = 0;
    while (k < rest.size() && k < 3 && std::isdigit(static_cast<unsigned char>(rest[k])))
      status = status * 10 + (rest[k++] - '0');
    x.response.status = status;
    if (k < rest.size()) x.response.reason = std::string(Trim(rest.substr(k)));
  } else if (line.empty()) {
    x.headers_done = x.response.status >= 200;
    // Anything but n ends the transfer: a body that stalls or breaks off is never waited for.
    if (x.headers_done && x.head_only) return 0;
    if (x.headers_done && !x.Guard([&] { x.HeadDone(); })) return 0;
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    x.response.headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                    std::string(Trim(line.substr(colon + 1))));
  }
  return n;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& x = *static_cast<Exchange*>(user);
  size_t n = size * count;
  // Anything but n ends the transfer.
  if (x.streaming) return x.Guard([&] { x.sink->write(std::string_view(data, n)); }) ? n : 0;
  std::string& body = x.response.body;
  if (n > x.max_body - body.size()) {
    x.Guard([&] { x.TooLarge(); });
    return 0;
  }
  if (body.size() + n > body.capacity()) {
    // Powers of two, the last one cut to the bound: growing to the bound then holds one and a
    // half times the bound, where the string's own growth could hold three times.
    size_t room = size_t{64} << 10;
    while (room < body.size() + n) room *= 2;
    std::string grown;
    grown.reserve(std::min(room, x.max_body));
    grown.append(body);
    body.swap(grown);
  }
  body.append(data, n);
  return n;
}

// libcurl sends a request again, unasked, when a kept-alive connection dies after the
// request went out and before any answer. For anything but GET and HEAD the portal would
// act twice, so the second attempt is refused before it sends a byte. (A body that
// cannot be rewound would not stop a DELETE, which has none; a new connection for every
// such request would cost a connection each.)
int OnPrerequest(void* user, char*, char*, int, int) {
  auto& x = *static_cast<Exchange*>(user);
  return ++x.attempts > 1 && x.once ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

class HeaderList {
 public:
  explicit HeaderList(const curl::Api& api) : api_(api) {}
  ~HeaderList() {
    if (list_) api_.slist_free_all(list_);
  }
  HeaderList(const HeaderList&) = delete;
  HeaderList& operator=(const HeaderList&) = delete;

  void Append(const std::string& line) {
    curl_slist* next = api_.slist_append(list_, line.c_str());
    if (!next) throw std::bad_alloc();
    list_ = next;
  }
  curl_slist* Get() const { return list_; }

 private:
  const curl::Api& api_;
  curl_slist* list_ = nullptr;
};

// Failures after the request went out that say an answer came, if only a malformed one:
// not the ones of a connection that broke under the request, nor a time-out.
bool SaysAnAnswerCame(CURLcode code) {
  return code != CURLE_GOT_NOTHING && code != CURLE_RECV_ERROR && code != CURLE_SEND_ERROR &&
         code != CURLE_SEND_FAIL_REWIND && code != CURLE_OPERATION_TIMEDOUT && code != CURLE_ABORTED_BY_CALLBACK;
}

// What is known of a request that ended without a whole answer.
NoAnswer WhatHappened(const curl::Api& c, CURL* easy, const HttpRequest& request, const Exchange& x, CURLcode code,
                      const char* error_text, std::chrono::milliseconds limit) {
  NoAnswer facts;
  if (std::optional<Uri> origin = OriginOf(request.url)) {
    facts.host = origin->host;
    facts.origin = origin->SchemeAndAuthority();
  }
  long request_bytes = 0, head_bytes = 0;
  c.easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &request_bytes);
  c.easy_getinfo(easy, CURLINFO_HEADER_SIZE, &head_bytes);
  facts.sent = request_bytes > 0;
  facts.answered = head_bytes > 0 || x.response.status > 0 || (facts.sent && SaysAnAnswerCame(code));
  if (x.headers_done) facts.status = x.response.status;
  if (code == CURLE_COULDNT_RESOLVE_HOST) {
    facts.kind = NoAnswer::Kind::kHostNotFound;
  } else if (code == CURLE_OPERATION_TIMEDOUT) {
    facts.kind = NoAnswer::Kind::kTimeOut;
    facts.limit = limit;
    facts.stalled = x.unbounded;
  } else {
    facts.kind = facts.sent || facts.answered ? NoAnswer::Kind::kBroken : NoAnswer::Kind::kNoConnection;
  }
  long os_error = 0;
  if (code == CURLE_COULDNT_CONNECT && c.easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_error) == CURLE_OK && os_error)
    facts.detail = std::generic_category().message(static_cast<int>(os_error));
  else if (code != CURLE_GOT_NOTHING && code != CURLE_ABORTED_BY_CALLBACK)  // their words add nothing
    facts.detail = error_text[0] ? error_text : c.easy_strerror(code);
  return facts;
}

}  // namespace

bool SameHeaderName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::optional<std::string> FindHeader(const HttpHeaders& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (SameHeaderName(k, name)) return v;
  return std::nullopt;
}

std::optional<unsigned long long> HttpResponse::ContentLength() const {
  const std::optional<std::string> length = Header("Content-Length");
  unsigned long long announced = 0;
  if (!length || std::from_chars(length->data(), length->data() + length->size(), announced).ec != std::errc())
    return std::nullopt;
  return announced;
}

struct HttpClient::Impl {
  // One easy handle with its own multi handle: the multi handle keeps the
  // connection open between the requests that use this pair.
  struct Transfer {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
  };

  explicit Impl(Options o) : options(o) {}

  ~Impl() {
    if (!api) return;
    SigpipeGuard quiet;  // closing connections may still write
    for (const auto& t : idle) {
      api->multi_cleanup(t.multi);
      api->easy_cleanup(t.easy);
    }
    if (share) api->share_cleanup(share);
  }

  // Loads libcurl on the first request rather than at start-up.
  const curl::Api& Start() {
    std::lock_guard lock(mutex);
    if (!api) {
      const curl::Api& library = curl::Library();
      CURLSH* s = library.share_init();
      if (!s) throw std::bad_alloc();
      library.share_setopt(s, CURLSHOPT_LOCKFUNC, &LockShare);
      library.share_setopt(s, CURLSHOPT_UNLOCKFUNC, &UnlockShare);
      library.share_setopt(s, CURLSHOPT_USERDATA, this);
      library.share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
      library.share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
      share = s;
      api = &library;
    }
    return *api;
  }

  Transfer Acquire() {
    std::lock_guard lock(mutex);
    if (!idle.empty()) {
      Transfer t = idle.back();
      idle.pop_back();
      return t;
    }
    Transfer t{api->easy_init(), api->multi_init()};
    if (!t.easy || !t.multi) {
      if (t.easy) api->easy_cleanup(t.easy);
      if (t.multi) api->multi_cleanup(t.multi);
      throw std::bad_alloc();
    }
    return t;
  }

  // Most recently used first, so sequential requests keep to one connection.
  void Release(Transfer t) {
    std::lock_guard lock(mutex);
    idle.push_back(t);
  }

  static void LockShare(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<Impl*>(user)->share_locks[static_cast<size_t>(data)].lock();
  }
  static void UnlockShare(CURL*, curl_lock_data data, void* user) {
    static_cast<Impl*>(user)->share_locks[static_cast<size_t>(data)].unlock();
  }

  HttpResponse Run(const HttpRequest& request, const CancellationToken& cancel, const BodySink& sink);

  Options options;
  std::mutex mutex;
  const curl::Api* api = nullptr;
  CURLSH* share = nullptr;
  std::vector<Transfer> idle;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> share_locks;
};

HttpResponse HttpClient::Impl::Run(const HttpRequest& request, const CancellationToken& cancel, const BodySink& sink) {
  if (!IsToken(request.method)) throw std::invalid_argument("Invalid HTTP method '" + request.method + "'.");
  for (const auto& [name, value] : request.headers) CheckHeader(name, value);
  cancel.ThrowIfCancelled();

  const curl::Api& c = Start();
  SigpipeGuard quiet;
  Transfer transfer = Acquire();
  struct Return {
    Impl& impl;
    Transfer t;
    ~Return() { impl.Release(t); }
  } give_back{*this, transfer};
  CURL* easy = transfer.easy;
  c.easy_reset(easy);

  auto set = [&](CURLoption option, auto value) {
    CURLcode code = c.easy_setopt(easy, option, value);
    if (code != CURLE_OK)
      throw HttpRequestError(std::string("The HTTP library refused an option: ") + c.easy_strerror(code));
  };

  HeaderList headers(c);
  bool has_accept = false, has_content_type = false;
  for (const auto& [name, value] : request.headers) {
    has_accept = has_accept || SameHeaderName(name, "Accept");
    has_content_type = has_content_type || SameHeaderName(name, "Content-Type");
    // "Name;" is curl's form for a header with an empty value; "Name:" would remove it.
    headers.Append(value.empty() ? name + ";" : name + ": " + value);
  }
  if (!has_accept) headers.Append("Accept:");
  headers.Append("Expect:");
  if (!has_content_type && (request.body || request.method == "POST")) headers.Append("Content-Type:");

  Exchange x;
  x.sink = &sink;
  x.max_body = options.max_body;
  x.bodiless = request.method == "HEAD";
  x.head_only = request.head_only;
  x.once = request.method != "GET" && request.method != "HEAD";
  char error_text[CURL_ERROR_SIZE] = {0};
  long timeout_ms = static_cast<long>(options.timeout.count());

  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  set(CURLOPT_HTTPHEADER, headers.Get());
  set(CURLOPT_HEADERFUNCTION, &OnHeader);
  set(CURLOPT_HEADERDATA, static_cast<void*>(&x));
  set(CURLOPT_WRITEFUNCTION, &OnBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(&x));
  set(CURLOPT_ERRORBUFFER, error_text);
  set(CURLOPT_SHARE, share);
  // Other hosts take the proxy libcurl finds in the environment.
  if (ToThisMachine(request.url)) set(CURLOPT_PROXY, "");
  if (x.once) {
    set(CURLOPT_PREREQFUNCTION, &OnPrerequest);
    set(CURLOPT_PREREQDATA, static_cast<void*>(&x));
  }
  const long stall_seconds = std::max(1L, timeout_ms / 1000);
  if (sink) {
    // A streamed 2xx body has no overall limit, only one on stalls.
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, stall_seconds);
    // Large bodies in fewer, larger pieces: fewer turns of the loop below and fewer writes.
    set(CURLOPT_BUFFERSIZE, 256L * 1024);
  }
  const char* body = request.body ? request.body->data() : "";
  auto body_size = static_cast<curl_off_t>(request.body ? request.body->size() : 0);
  if (request.method == "GET" && !request.body) {
    set(CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST") {
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, body_size);
    set(CURLOPT_POSTFIELDS, body);
  } else {
    set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.body) {
      set(CURLOPT_POSTFIELDSIZE_LARGE, body_size);
      set(CURLOPT_POSTFIELDS, body);
    }
  }

  CURLMcode added = c.multi_add_handle(transfer.multi, easy);
  if (added != CURLM_OK) throw HttpRequestError(std::string("The HTTP library failed: ") + c.multi_strerror(added));
  struct Detach {
    const curl::Api& c;
    Transfer t;
    ~Detach() { c.multi_remove_handle(t.multi, t.easy); }
  } detach{c, transfer};

  const auto deadline = SteadyClock::now() + options.timeout;
  CURLcode result = CURLE_OK;
  for (;;) {
    int running = 0;
    CURLMcode code = c.multi_perform(transfer.multi, &running);
    if (code != CURLM_OK) throw HttpRequestError(std::string("The HTTP library failed: ") + c.multi_strerror(code));
    bool done = false;
    int queued = 0;
    while (CURLMsg* message = c.multi_info_read(transfer.multi, &queued)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
        result = message->data.result;
        done = true;
      }
    }
    if (done) break;
    cancel.ThrowIfCancelled();
    bool limited = !x.unbounded;
    auto now = SteadyClock::now();
    if (limited && now >= deadline)
      throw RequestTimeout("The request timed out after " + DurationText(options.timeout) + ".",
                           WhatHappened(c, easy, request, x, CURLE_OPERATION_TIMEDOUT, "", options.timeout));
    int wait_ms = 1000;
    if (limited)
      wait_ms = static_cast<int>(std::clamp<int64_t>(
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1, 1, 1000));
    // The token's descriptor wakes the wait as soon as Ctrl+C is pressed.
    curl_waitfd wake{cancel.WaitFd(), CURL_WAIT_POLLIN, 0};
    c.multi_poll(transfer.multi, wake.fd >= 0 ? &wake : nullptr, wake.fd >= 0 ? 1u : 0u, wait_ms, nullptr);
  }

  if (x.failure) std::rethrow_exception(x.failure);
  if (result == CURLE_OK || (x.head_only && x.headers_done)) return std::move(x.response);
  if (result == CURLE_OPERATION_TIMEDOUT) {
    // libcurl's own limits: the connection's, or a streamed 2xx body's on stalls.
    const auto limit = x.unbounded ? std::chrono::milliseconds(stall_seconds * 1000) : options.timeout;
    throw RequestTimeout("The request timed out after " + DurationText(limit) + ".",
                         WhatHappened(c, easy, request, x, result, error_text, limit));
  }
  std::string reason = error_text[0] ? error_text : c.easy_strerror(result);
  throw HttpRequestError("The request failed: " + reason, WhatHappened(c, easy, request, x, result, error_text, {}));
}

HttpClient::HttpClient() : HttpClient(Options{}) {}
HttpClient::HttpClient(Options options) : impl_(std::make_unique<Impl>(options)) {}
HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Send(const HttpRequest& request, const CancellationToken& cancel, const BodySink& sink) {
  return impl_->Run(request, cancel, sink);
}

}  // namespace zorv
