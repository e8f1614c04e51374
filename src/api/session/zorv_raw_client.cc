/*
 * Sends a raw request to a path on the configured host. TryBuildUri checks the path, escapes it
 * and joins it to the host. SendOnce sets the headers (Accept, bearer token, Content-Type, then
 * the caller's extras) and either streams the answer into a sink or collects it. Send adds one
 * token renewal and one resend after a 401. While a resend is still possible, a 401's head and
 * body are held back from the sink; PassHeld delivers them later if no resend follows. The static
 * header and media-type checks are shared with the command that parses user headers.
 */
#include "api/session/zorv_raw_client.h"

#include <array>
#include <stdexcept>

#include "api/errors.h"
#include "api/runtime/authentication.h"
#include "api/runtime/http_client.h"
#include "api/session/token_refresher.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// IsReservedHeader compares against these names without regard to case, and the api command
// refuses user headers with any of them.
constexpr std::array<std::string_view, 4> kReservedHeaders = {"Authorization", "Host", "Content-Length",
                                                              "Transfer-Encoding"};

// Headers that describe a body: without one they have nothing to describe and are dropped.
constexpr std::array<std::string_view, 10> kContentHeaders = {
    "Allow",         "Content-Disposition", "Content-Encoding", "Content-Language", "Content-Location",
    "Content-MD5",   "Content-Range",       "Expires",          "Last-Modified",    "Content-Length"};


// The unreserved and reserved characters of RFC 3986 pass unchanged. '%' is not among them, so a
// percent sign survives only as the start of a valid escape.
bool KeptAsIs(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("-._~!$&'()*+,;=:@/?#").find(c) != std::string_view::npos;
}

// Each byte outside KeptAsIs becomes %XX with uppercase hex, while existing %XX sequences stay
// intact, so an escaped path is not escaped twice. For example, "/a\"b" gives "/a%22b", "/%41"
// stays "/%41", "/%zz" gives "/%25zz" and the UTF-8 bytes of "é" give "%C3%A9".
std::string EscapeForUri(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    char c = path[i];
    // Two more characters must follow the '%'. The bound test comes first, so the look-ahead never
    // reads past the end.
    bool escape_sequence = c == '%' && i + 2 < path.size() && text::IsAsciiHexDigit(path[i + 1]) && text::IsAsciiHexDigit(path[i + 2]);
    if (KeptAsIs(c) || escape_sequence) {
      out += c;
    } else {
      // The cast to unsigned makes the shift and the mask work on 0..255. For example, the byte
      // 0xC3 gives kHex[12] and kHex[3], which is "%C3".
      auto byte = static_cast<unsigned char>(c);
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

// The tchar set of HTTP, so header names and media-type parts follow the same rule.
bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// An empty string is no token, so "/json" and "application/" both fail IsMediaType.
bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!IsTokenChar(c)) return false;
  return true;
}

// A case-insensitive membership test that works for any range of names, here the two fixed header
// lists.
bool IsOneOf(std::string_view name, const auto& names) {
  for (std::string_view known : names)
    if (text::AsciiEqualsIgnoreCase(name, known)) return true;
  return false;
}

// Copies the status, the reason and the bare media type into a head with an empty Body. For
// example, "application/json; charset=utf-8" gives "application/json". An empty reason, or a media
// type that is blank, stays nullopt.
RawZorvResponse HeadOf(const HttpResponse& answer) {
  RawZorvResponse response;
  response.StatusCode = answer.status;
  if (!answer.reason.empty()) response.ReasonPhrase = answer.reason;
  if (auto type = answer.Header("Content-Type")) {
    std::string_view media = text::Trim(std::string_view(*type).substr(0, type->find(';')));
    if (!media.empty()) response.ContentType = std::string(media);
  }
  return response;
}

// An answer whose body was held after all goes to the sink as a streamed one would.
void PassHeld(const RawAnswerSink& sink, RawZorvResponse& response) {
  // The body is moved out before the head call, so the sink sees an empty Body, just as for a
  // streamed answer. clear() is needed because a moved-from string is not guaranteed to be empty.
  std::string body = std::move(response.Body);
  response.Body.clear();
  sink.head(response);
  // An empty body brings no body call, only the head.
  if (!body.empty()) sink.body(body);
}

}  // namespace

ZorvRawClient::ZorvRawClient(Uri host, std::shared_ptr<HttpClient> http, std::shared_ptr<ITokenRefresher> refresher,
                             std::shared_ptr<AccessTokenProvider> tokens)
    : host_(std::move(host)), http_(std::move(http)), refresher_(std::move(refresher)), tokens_(std::move(tokens)) {
  // Only the HTTP client is required. The refresher and the token provider may be null.
  if (!http_) throw std::invalid_argument("http");
}

// type "/" subtype *( ";" name "=" ( token / quoted-string ) ), white space around the separators.
bool ZorvRawClient::IsMediaType(std::string_view text) {
  // parts[0] is the type and subtype, and the later parts are the parameters. For example,
  // "text/plain; charset=\"utf-8\"" passes, but "text/plain; charset" fails because it has no '='.
  auto parts = text::SplitTrimmed(text, ';');
  std::string_view type = text::Trim(text.substr(0, text.find(';')));
  size_t slash = type.find('/');
  if (slash == std::string_view::npos || !IsToken(type.substr(0, slash)) || !IsToken(type.substr(slash + 1)))
    return false;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string_view parameter = parts[i];
    size_t equals = parameter.find('=');
    if (equals == std::string_view::npos || !IsToken(text::Trim(parameter.substr(0, equals)))) return false;
    std::string_view value = text::Trim(parameter.substr(equals + 1));
    // A quoted value only needs its outer quotes; its inside is not checked.
    bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (!quoted && !IsToken(value)) return false;
  }
  return true;
}

bool ZorvRawClient::IsMediaRangeList(std::string_view text) {
  for (const auto& range : text::SplitTrimmed(text, ','))
    if (!IsMediaType(range)) return false;
  return true;
}

namespace {

// Returns the trimmed value. A bad value throws invalid_argument, with the value quoted in the
// message.
std::string CheckedMediaType(const std::string& value) {
  if (!ZorvRawClient::IsMediaType(value)) throw std::invalid_argument("The format of value '" + value + "' is invalid.");
  return std::string(text::Trim(value));
}

// Unlike CheckedMediaType, this returns the value as given, untrimmed.
std::string CheckedAccept(const std::string& value) {
  if (!ZorvRawClient::IsMediaRangeList(value))
    throw std::invalid_argument("The format of value '" + value + "' is invalid.");
  return value;
}

}  // namespace

bool ZorvRawClient::IsReservedHeader(std::string_view name) { return IsOneOf(name, kReservedHeaders); }

bool ZorvRawClient::IsHeaderName(std::string_view name) { return IsToken(name); }

RawUriResult ZorvRawClient::TryBuildUri(const Uri& host, std::string_view path) {
  // Built by appends: g++ 12 warns (falsely) about "'" + std::string here.
  std::string quoted = "'";
  quoted.append(path).append("'");
  bool has_space = false;
  // Each UTF-8 code point is decoded, so non-ASCII white space is found as well, not only ASCII
  // spaces.
  for (size_t i = 0; i < path.size();) {
    if (text::IsWhiteSpace(utf8::Decode(path, i))) has_space = true;
  }
  // A path starting with "//" would be read as a new authority. "://" or a backslash could also
  // change the target, so such paths are refused before any parsing.
  if (text::IsBlank(path) || path[0] != '/' || path.substr(0, 2) == "//" ||
      path.find("://") != std::string_view::npos || path.find('\\') != std::string_view::npos || has_space)
    return {false, std::nullopt,
            quoted + " is not a path on the ZORV. Give a path that starts with a single '/', for example /api/claims/me."};

  std::string base = host.ToString();
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::optional<Uri> uri = Uri::Parse(base + EscapeForUri(path));
  // The parsed address must keep the host's scheme and authority and carry no userinfo. A parse
  // failure gives the same message.
  if (!uri || uri->SchemeAndAuthority() != host.SchemeAndAuthority() || uri->userinfo)
    return {false, std::nullopt, quoted + " does not stay on the ZORV host."};
  return {true, std::move(uri), std::nullopt};
}

RawZorvResponse ZorvRawClient::SendAsync(const RawZorvRequest& request, const CancellationToken& cancel) {
  return Send(request, nullptr, cancel);
}

RawZorvResponse ZorvRawClient::StreamAsync(const RawZorvRequest& request, const RawAnswerSink& sink,
                                           const CancellationToken& cancel) {
  return Send(request, &sink, cancel);
}

RawZorvResponse ZorvRawClient::Send(const RawZorvRequest& request, const RawAnswerSink* sink,
                                    const CancellationToken& cancel) {
  // The path is checked again here, so a caller that skipped TryBuildUri gets invalid_argument and
  // nothing is sent.
  RawUriResult built = TryBuildUri(host_, request.Path);
  if (!built.Success) throw std::invalid_argument(*built.Error);
  // An answer 401 may be followed by a second send: until that is known its body is held.
  const bool may_retry = refresher_ != nullptr;
  RawZorvResponse response = SendOnce(*built.Value, request, sink, may_retry, cancel);
  if (response.StatusCode != 401 || !may_retry) return response;
  // The resend passes hold_401 as false, so a second 401 goes straight to the sink and no further
  // renewal is tried. A failure of TryRefreshAsync passes on to the caller.
  if (refresher_->TryRefreshAsync(cancel)) return SendOnce(*built.Value, request, sink, false, cancel);
  // There was no renewal, so the held 401 is delivered now and the caller's sink still sees the
  // answer.
  if (sink) PassHeld(*sink, response);
  return response;
}

RawZorvResponse ZorvRawClient::SendOnce(const Uri& uri, const RawZorvRequest& request, const RawAnswerSink* sink,
                                        bool hold_401, const CancellationToken& cancel) {
  Uri target = uri;
  target.fragment.reset();  // never sent
  // The header list starts empty. It is filled in this order: Accept, Authorization, Content-Type,
  // then the caller's other headers.
  HttpRequest http{request.Method, target.ToString(), {}, request.Body};
  std::string accept = "application/json";
  std::optional<std::string> content_type = request.ContentType;
  HttpHeaders extra;
  // A Content-Type or Accept among the caller's headers replaces the default instead of adding a
  // second header. Content headers are dropped when there is no body; for example,
  // Content-Language on a GET without a body is not sent.
  for (const auto& [name, value] : request.Headers) {
    if (text::AsciiEqualsIgnoreCase(name, "Content-Type")) {
      content_type = value;
    } else if (text::AsciiEqualsIgnoreCase(name, "Accept")) {
      // An Accept value that is not a media-range list throws invalid_argument here, before
      // anything is sent.
      accept = CheckedAccept(value);
    } else if (!IsOneOf(name, kContentHeaders) || request.Body) {
      extra.emplace_back(name, value);
    }
  }
  http.headers.emplace_back("Accept", accept);
  if (tokens_) {
    // The token is asked for on each send, so the resend after a renewal carries the new one. An
    // empty token means no Authorization header is sent.
    std::string token = tokens_->GetAuthorizationTokenAsync(http.url, cancel);
    if (!token.empty()) http.headers.emplace_back("Authorization", "Bearer " + token);
  }
  // Content-Type is sent only with a body. The value is the caller's header, else the request's
  // ContentType, else application/json, and it is checked and trimmed. Without a body, a given
  // Content-Type is dropped.
  if (request.Body) http.headers.emplace_back("Content-Type", CheckedMediaType(content_type.value_or("application/json")));
  http.headers.insert(http.headers.end(), extra.begin(), extra.end());

  // Without a sink, both callbacks stay empty, and the answer comes back whole in `answer`.
  BodySink streamed;
  bool passed = false;
  // A held 401 is read within the bounds of a held answer, its size and the time-out; the
  // rest is not read, as the renewal decides without it, and a second send must not wait
  // for an endless or trickling body.
  struct HeldCut {};
  std::optional<RawZorvResponse> held;
  bool too_long = false;  // announced beyond the bound: none of it is read
  if (sink) {
    streamed.takes = [&](const HttpResponse& head) {
      if (hold_401 && head.status == 401) {
        held = HeadOf(head);
        // When the announced length exceeds kMaxAnswerBytes, the first body piece throws HeldCut
        // and none of the body is kept.
        too_long = head.ContentLength() > kMaxAnswerBytes;
        return true;
      }
      sink->head(HeadOf(head));
      passed = true;
      return true;
    };
    streamed.write = [&](std::string_view piece) {
      if (!held) return sink->body(piece);
      // The test subtracts instead of adding, so it cannot overflow. held->Body never grows past
      // kMaxAnswerBytes, so the subtraction cannot wrap.
      if (too_long || piece.size() > kMaxAnswerBytes - held->Body.size()) throw HeldCut{};
      held->Body.append(piece);
    };
  }
  HttpResponse answer;
  try {
    answer = http_->Send(http, cancel, streamed);
  } catch (const HeldCut&) {
    held->Body.clear();  // shown without a body, should no renewal follow
  } catch (const RequestTimeout&) {
    if (!held) throw;
    held->Body.clear();
  }
  // A held 401 returns without touching the sink; Send decides whether the sink ever sees it.
  if (held) return std::move(*held);
  RawZorvResponse response = HeadOf(answer);
  response.Body = std::move(answer.body);
  // When the head never went through `takes`, the collected answer is delivered here. The
  // exception is a 401 that Send may still resend.
  if (sink && !passed && !(hold_401 && response.StatusCode == 401)) PassHeld(*sink, response);
  return response;
}

}  // namespace zorv
