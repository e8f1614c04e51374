#include "core/settings/zorv_host.h"

#include "util/text.h"

namespace zorv::ZorvHost {
namespace {

HostParseResult Fail(std::string error) { return {false, std::nullopt, std::move(error)}; }

}  // namespace

HostParseResult TryParse(const std::optional<std::string>& text) {
  std::string trimmed(text ? text::Trim(*text) : std::string_view());
  if (trimmed.empty()) return Fail("The ZORV host is empty.");
  if (trimmed.find("://") == std::string::npos) trimmed = "https://" + trimmed;

  const std::string invalid = "'" + *text + "' is not a valid http(s) URL.";
  std::optional<Uri> uri = Uri::Parse(trimmed);
  if (!uri) return Fail(invalid);
  if ((uri->scheme != "http" && uri->scheme != "https") || uri->host.empty()) return Fail(invalid);
  if (uri->userinfo || uri->query || uri->fragment)
    return Fail("The ZORV host must not contain credentials, a query or a fragment.");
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
