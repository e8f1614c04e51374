/*
 * Matches a session against a host and converts sessions to and from the compact JSON of the
 * session file. Serialize writes every member in a fixed order through AppendMember, turning
 * instants into ISO text and absent values into null. Deserialize reads the members back through
 * Text and Instant, which throw SessionFormatError for members of the wrong kind.
 */
#include "core/session/stored_session.h"

#include "util/json.h"

namespace zorv {
namespace {

std::string_view WithoutTrailingSlashes(std::string_view s) {
  while (!s.empty() && s.back() == '/') s.remove_suffix(1);
  return s;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void AppendMember(std::string& out, std::string_view name, const std::optional<std::string>& value) {
  // Before the first member `out` holds only the opening brace, so a size above one means a member
  // is already there and a comma is needed.
  if (out.size() > 1) out += ',';
  json::AppendString(out, name);
  out += ':';
  if (value) {
    json::AppendString(out, *value);
  } else {
    out += "null";
  }
}

std::optional<std::string> IsoOf(const std::optional<DateTimeOffset>& value) {
  if (!value) return std::nullopt;
  return value->ToIso();
}

[[noreturn]] void Invalid(std::string_view name) {
  throw SessionFormatError("The session member \"" + std::string(name) + "\" has an invalid value.");
}

// A string member, or none when missing or null; any other kind is invalid.
std::optional<std::string> Text(const Json& doc, const char* name) {
  auto it = doc.find(name);
  if (it == doc.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) Invalid(name);
  return it->get<std::string>();
}

std::optional<DateTimeOffset> Instant(const Json& doc, const char* name) {
  auto text = Text(doc, name);
  if (!text) return std::nullopt;
  auto instant = DateTimeOffset::Parse(*text);
  if (!instant) Invalid(name);
  return instant;
}

}  // namespace

bool StoredSession::IssuedBy(std::string_view host) const {
  return Host && EqualsIgnoringAsciiCase(WithoutTrailingSlashes(*Host), WithoutTrailingSlashes(host));
}

namespace CoreJsonContext {

std::string Serialize(const StoredSession& session) {
  std::string out = "{";
  AppendMember(out, "accessToken", session.AccessToken);
  AppendMember(out, "expiresAt", session.ExpiresAt.ToIso());
  AppendMember(out, "refreshToken", session.RefreshToken);
  AppendMember(out, "refreshTokenExpiresAt", IsoOf(session.RefreshTokenExpiresAt));
  AppendMember(out, "username", session.Username);
  AppendMember(out, "displayName", session.DisplayName);
  AppendMember(out, "host", session.Host);
  out += '}';
  return out;
}

std::optional<StoredSession> Deserialize(std::string_view text) {
  auto doc = json::TryParse(text);
  if (!doc) throw SessionFormatError("The session file is not valid JSON.");
  if (doc->is_null()) return std::nullopt;
  if (!doc->is_object()) throw SessionFormatError("The session file does not hold a JSON object.");
  // An explicit null expiresAt is rejected, while a missing one falls back to MinValue below;
  // Instant alone would treat both as absent.
  if (auto it = doc->find("expiresAt"); it != doc->end() && it->is_null()) Invalid("expiresAt");
  StoredSession session;
  // A missing or null accessToken becomes the empty string, because AccessToken is not optional.
  session.AccessToken = Text(*doc, "accessToken").value_or("");
  session.ExpiresAt = Instant(*doc, "expiresAt").value_or(DateTimeOffset::MinValue());
  session.RefreshToken = Text(*doc, "refreshToken");
  session.RefreshTokenExpiresAt = Instant(*doc, "refreshTokenExpiresAt");
  session.Username = Text(*doc, "username");
  session.DisplayName = Text(*doc, "displayName");
  session.Host = Text(*doc, "host");
  return session;
}

}  // namespace CoreJsonContext
}  // namespace zorv
