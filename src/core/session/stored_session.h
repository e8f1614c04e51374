// The signed-in session as kept in "token.dat", the tokens a sign-in or a
// refresh returns, and the JSON text of the session file.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "util/datetime.h"

namespace zorv {

struct StoredSession {
  std::string AccessToken;
  DateTimeOffset ExpiresAt;
  std::optional<std::string> RefreshToken;
  std::optional<DateTimeOffset> RefreshTokenExpiresAt;
  std::optional<std::string> Username;
  std::optional<std::string> DisplayName;
  // Scheme and authority of the host that issued the tokens ("https://zorv.example.com");
  // none in a file written without it. Tokens are only ever sent back to this host.
  std::optional<std::string> Host;

  // True when the session was issued by `host` (scheme and authority; ASCII case
  // and a trailing "/" do not count). A session without a host matches no host.
  bool IssuedBy(std::string_view host) const;

  friend bool operator==(const StoredSession&, const StoredSession&) = default;
};

// A loaded session is shared, never changed: readers take the pointer once.
using SessionPtr = std::shared_ptr<const StoredSession>;

// What a sign-in, a second-factor step or a refresh returns.
struct LoginResult {
  std::string AccessToken;
  DateTimeOffset ExpiresAt;
  std::optional<std::string> RefreshToken;  // never empty or blank
  std::optional<DateTimeOffset> RefreshTokenExpiresAt;
  std::optional<std::string> Username;
  std::optional<std::string> DisplayName;
  // Scheme and authority of the host that answered; stored with the session as given.
  std::optional<std::string> Host;
};

// The content of "token.dat" is not a session document (bad JSON, wrong value kinds, bad instants).
class SessionFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The JSON text of the session file: one compact object with the members
// "accessToken", "expiresAt", "refreshToken", "refreshTokenExpiresAt",
// "username", "displayName", "host" in this order, absent values as null.
namespace CoreJsonContext {

std::string Serialize(const StoredSession& session);

// Names match exactly, unknown members are ignored, a missing "expiresAt" is
// DateTimeOffset::MinValue(); the document `null` gives no session.
// Throws SessionFormatError for anything else that is not a session.
std::optional<StoredSession> Deserialize(std::string_view text);

}  // namespace CoreJsonContext
}  // namespace zorv
