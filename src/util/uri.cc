/*
 * Parses absolute URIs by cutting components off from the right: the fragment after the first '#',
 * then the query after the first '?', then the path from the first '/'. What is left is the
 * authority, which is split into userinfo (up to the last '@'), host and port. Each piece is
 * checked against its RFC 3986 character set and refused, not escaped. It is then normalised:
 * scheme and host lower-cased, an IPv6 host reprinted by inet_ntop, a default port dropped and dot
 * segments removed. The accessors rebuild text from these fields, and the loopback checks reparse
 * the stored host.
 */
#include "util/uri.h"

#include <arpa/inet.h>

#include <charconv>
#include <vector>

#include "util/text.h"

namespace zorv {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsUnreserved(char c) { return IsAlpha(c) || text::IsAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool IsSubDelim(char c) {
  switch (c) {
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

// Characters of `s` are unreserved, sub-delimiters, percent escapes or in `extra`.
bool ValidComponent(std::string_view s, std::string_view extra) {
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    // A '%' needs two hex digits after it, which are then skipped. A '%' in the last two positions
    // fails: in "a%4", i + 2 is 3, which equals the size.
    if (c == '%') {
      if (i + 2 >= s.size() || !text::IsAsciiHexDigit(s[i + 1]) || !text::IsAsciiHexDigit(s[i + 2])) return false;
      i += 2;
      continue;
    }
    if (!IsUnreserved(c) && !IsSubDelim(c) && extra.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool ValidScheme(std::string_view s) {
  if (s.empty() || !IsAlpha(s[0])) return false;
  for (char c : s)
    if (!IsAlpha(c) && !text::IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Only http and https have a default here, so for any other scheme an explicit port is kept.
std::optional<int> DefaultPort(std::string_view scheme) {
  if (scheme == "http") return 80;
  if (scheme == "https") return 443;
  return std::nullopt;
}

bool ParseIPv4(std::string_view s, in_addr& out) {
  // inet_pton needs a NUL-terminated string, which a string_view does not guarantee, hence the
  // copy. It returns 1 only for a well-formed address.
  std::string copy(s);
  return inet_pton(AF_INET, copy.c_str(), &out) == 1;
}

bool ParseIPv6(std::string_view s, in6_addr& out) {
  std::string copy(s);
  return inet_pton(AF_INET6, copy.c_str(), &out) == 1;
}

// RFC 3986, 5.2.4.
std::string RemoveDotSegments(std::string_view path) {
  // A stack of segments: ".." pops one but never above the start, "." is dropped, and anything
  // else is pushed. trailing_slash records that the final segment was a dot segment, so "/a/b/.."
  // becomes "/a/" rather than "/a".
  std::vector<std::string_view> out;
  size_t pos = 0;
  bool absolute = !path.empty() && path[0] == '/';
  if (absolute) pos = 1;
  bool trailing_slash = false;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    std::string_view segment = path.substr(pos, slash == std::string_view::npos ? std::string_view::npos : slash - pos);
    bool last = slash == std::string_view::npos;
    if (segment == ".") {
      trailing_slash = last;
    } else if (segment == "..") {
      if (!out.empty()) out.pop_back();
      trailing_slash = last;
    } else {
      // An empty segment from "//" or a closing '/' is pushed too, so "/a/c/" keeps its trailing
      // slash through the join below.
      out.push_back(segment);
      trailing_slash = false;
    }
    if (last) break;
    pos = slash + 1;
  }
  std::string result = absolute ? "/" : "";
  for (size_t i = 0; i < out.size(); ++i) {
    if (i) result += '/';
    result += out[i];
  }
  // The back() test keeps "/a/.." at "/" instead of producing "//".
  if (trailing_slash && !result.empty() && result.back() != '/') result += '/';
  return result;
}

}  // namespace

std::optional<Uri> Uri::Parse(std::string_view text) {
  // The first "://" ends the scheme, so text without one, such as "mailto:x", is refused.
  size_t sep = text.find("://");
  if (sep == std::string_view::npos || !ValidScheme(text.substr(0, sep))) return std::nullopt;
  Uri uri;
  uri.scheme = text::AsciiLower(text.substr(0, sep));
  std::string_view rest = text.substr(sep + 3);

  // The fragment is cut first because it may itself hold '?' and '/'. The query, cut next, may
  // hold '/' but no '#'.
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    std::string_view fragment = rest.substr(hash + 1);
    if (!ValidComponent(fragment, ":@/?")) return std::nullopt;
    uri.fragment = std::string(fragment);
    rest = rest.substr(0, hash);
  }
  if (size_t question = rest.find('?'); question != std::string_view::npos) {
    std::string_view query = rest.substr(question + 1);
    if (!ValidComponent(query, ":@/?")) return std::nullopt;
    uri.query = std::string(query);
    rest = rest.substr(0, question);
  }
  size_t slash = rest.find('/');
  std::string_view authority = rest.substr(0, slash);
  std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  if (!ValidComponent(path, ":@/")) return std::nullopt;

  // With rfind, any earlier '@' falls into userinfo, where ValidComponent refuses it. An authority
  // with two '@' is therefore rejected rather than split at the first.
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    std::string_view userinfo = authority.substr(0, at);
    if (!ValidComponent(userinfo, ":")) return std::nullopt;
    uri.userinfo = std::string(userinfo);
    authority = authority.substr(at + 1);
  }

  std::string_view host;
  std::string_view port;
  bool has_port = false;
  // A bracketed host must be an address inet_pton takes as IPv6. It is stored as inet_ntop prints
  // it, so different spellings of one address give the same host.
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    in6_addr address;
    if (!ParseIPv6(authority.substr(1, close - 1), address)) return std::nullopt;
    char buffer[INET6_ADDRSTRLEN];
    inet_ntop(AF_INET6, &address, buffer, sizeof buffer);
    uri.host = "[" + std::string(buffer) + "]";
    std::string_view after = authority.substr(close + 1);
    // After ']' there may be nothing, or ':' followed by a port.
    if (!after.empty()) {
      if (after[0] != ':') return std::nullopt;
      has_port = true;
      port = after.substr(1);
    }
  } else {
    size_t colon = authority.find(':');
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      has_port = true;
      port = authority.substr(colon + 1);
    }
    // An unbracketed host may hold only unreserved characters. Percent escapes, sub-delimiters and
    // non-ASCII bytes are refused, while an IPv4 address passes as digits and dots.
    for (char c : host)
      if (!IsUnreserved(c)) return std::nullopt;
    uri.host = text::AsciiLower(host);
  }

  if (has_port && !port.empty()) {
    int value = 0;
    auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars accepts a leading '-', so the first character must be a digit. Overflow shows as
    // a nonzero ec, and trailing junk shows as end stopping short. ":99999" parses but is refused
    // as above 65535.
    if (ec != std::errc() || end != port.data() + port.size() || !text::IsAsciiDigit(port[0]) || value > 65535) return std::nullopt;
    if (DefaultPort(uri.scheme) != value) uri.port = value;
  }
  uri.path = RemoveDotSegments(path);
  return uri;
}

std::string Uri::Authority() const { return port ? host + ":" + std::to_string(*port) : host; }

std::string Uri::SchemeAndAuthority() const { return scheme + "://" + Authority(); }

std::string Uri::ToString() const {
  std::string out = scheme + "://";
  if (userinfo) out += *userinfo + "@";
  out += Authority() + path;
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

bool Uri::HostIsLoopbackAddress() const {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    in6_addr v6;
    return ParseIPv6(std::string_view(host).substr(1, host.size() - 2), v6) && IN6_IS_ADDR_LOOPBACK(&v6);
  }
  in_addr v4;
  return ParseIPv4(host, v4) && (ntohl(v4.s_addr) >> 24) == 127;
}

bool Uri::HostIsLoopback() const {
  if (host == "localhost" || HostIsLoopbackAddress()) return true;
  // Matches names such as "app.localhost" in any letter case.
  return host.size() >= 10 && text::AsciiEndsWithIgnoreCase(host, ".localhost");
}

}  // namespace zorv
