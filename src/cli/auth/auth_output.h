// Requests and JSON results of the auth commands.
#pragma once

#include <optional>
#include <string>

#include "util/datetime.h"
#include "util/record.h"

namespace zorv {

struct LoginRequest {
  std::optional<std::string> Host;
  std::optional<std::string> Username;
  bool PasswordFromStandardInput = false;
  std::optional<std::string> Code;

  bool operator==(const LoginRequest&) const = default;
};

// The result of `auth login` and `auth status`.
struct AuthStatusOutput {
  std::optional<std::string> Host;  // without trailing "/"
  bool SignedIn = false;
  std::optional<std::string> Username;
  std::optional<std::string> DisplayName;
  std::optional<DateTimeOffset> AccessTokenExpiresAt;

  bool operator==(const AuthStatusOutput&) const = default;
};

struct LogoutOutput {
  bool SignedOut = true;
  bool WasSignedIn = false;

  bool operator==(const LogoutOutput&) const = default;
};

}  // namespace zorv

ZORV_RECORD(zorv::AuthStatusOutput, Host, SignedIn, Username, DisplayName, AccessTokenExpiresAt);
ZORV_RECORD(zorv::LogoutOutput, SignedOut, WasSignedIn);
