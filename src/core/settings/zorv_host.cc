#include "core/settings/zorv_host.h"

#include <algorithm>

#include "api/runtime/curl_loader.h"
#include "util/text.h"

namespace zorv::ZorvHost {
namespace {

HostParseResult Fail(std::string error) { return {false, std::nullopt, std::move(error)}; }

// "@" in the authority (before the first "/", "?" or "#" after the scheme) ends a user part,
// valid or not.
bool HasUserPart(const std::string& url) {
  const size_t authority = url.find("://") + 3;
  const size_t end = std::min(url.find_first_of("/?#", authority), url.size());
  return url.find('@', authority) < end;
}

// A host name in Unicode is replaced by its ASCII form, the one the connection
// uses, so both spellings name the same portal (and the same session). None
// when it is not a valid international name.
std::optional<std::string> WithAsciiHost(const std::string& url) {
  const size_t authority = url.find("://") + 3;
  const size_t end = std::min(url.find_first_of("/?#", authority), url.size());
  const size_t at = url.rfind('@', end);
  const size_t start = at != std::string::npos && at >= authority ? at + 1 : authority;
  const size_t stop = std::min(url.find(':', start), end);
  const std::string host = url.substr(start, stop - start);
  if (std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return url;
  std::optional<std::string> ascii = curl::AsciiHostName(host);
  if (!ascii) return std::nullopt;
  return url.substr(0, start) + *ascii + url.substr(stop);
}

}  // namespace

HostParseResult TryParse(const std::optional<std::string>& text) {
  std::string trimmed(text ? text::Trim(*text) : std::string_view());
  if (trimmed.empty()) return Fail("The ZORV host is empty.");
  if (trimmed.find("://") == std::string::npos) trimmed = "https://" + trimmed;
  const std::string credentials = "The ZORV host must not contain credentials, a query or a fragment.";
  // Decided before any message quotes the address: a user part is most often a password.
  if (HasUserPart(trimmed)) return Fail(credentials);

  const std::string invalid = "'" + *text + "' is not a valid http(s) URL.";
  std::optional<std::string> ascii = WithAsciiHost(trimmed);
  if (!ascii) return Fail(invalid);
  std::optional<Uri> uri = Uri::Parse(*ascii);
  if (!uri) return Fail(invalid);
  if ((uri->scheme != "http" && uri->scheme != "https") || uri->host.empty()) return Fail(invalid);
  if (uri->userinfo || uri->query || uri->fragment) return Fail(credentials);
  // Passwords and tokens travel in the clear over http; only this machine may see them.
  if (uri->scheme == "http" && !IsLoopback(*uri))
    return Fail("Plain http is only allowed for localhost. Use https so passwords and tokens are encrypted.");

  Uri result;
  result.scheme = uri->scheme;
  result.host = uri->host;
  result.port = uri->port;
  result.path = uri->path;
  while (!result.path.empty() && result.path.back() == '/') result.path.pop_back();
  return {true, std::move(result), std::nullopt};
}

bool IsLoopback(const Uri& uri) { return uri.HostIsLoopback(); }

}  // namespace zorv::ZorvHost
