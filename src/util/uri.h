// Absolute URIs of the form scheme://[userinfo@]host[:port][/path][?query][#fragment],
// parsed strictly: anything outside RFC 3986's characters is refused, not escaped.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv {

struct Uri {
  std::string scheme;                   // lower case
  std::optional<std::string> userinfo;  // present when the authority holds "@"
  std::string host;                     // lower case; an IPv6 address keeps its brackets, in compressed form
  std::optional<int> port;              // none when absent or the scheme's default
  std::string path;                     // as given, dot segments removed; may be empty
  std::optional<std::string> query;     // after "?", present even when empty
  std::optional<std::string> fragment;  // after "#", present even when empty

  // Nullopt when `text` is not an absolute URI with an authority.
  static std::optional<Uri> Parse(std::string_view text);

  // "host" or "host:port".
  std::string Authority() const;
  // "scheme://authority", without path.
  std::string SchemeAndAuthority() const;
  std::string ToString() const;

  // The host (without brackets) is an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1.
  bool HostIsLoopbackAddress() const;
  // This machine: "localhost", a name ending in ".localhost", or a loopback address.
  bool HostIsLoopback() const;

  bool operator==(const Uri&) const = default;
};

}  // namespace zorv
