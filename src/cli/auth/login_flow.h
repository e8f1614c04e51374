// The sign-in dialogue of `zorv auth login`: host, user name and password are
// settled first, then the sign-in and, when the account needs it, the second factor.
#pragma once

#include <optional>
#include <string>

#include "cli/auth/auth_output.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;

namespace LoginFlow {

AuthStatusOutput RunAsync(const CliContext& context, const LoginRequest& request, const CancellationToken& cancel);

// The first value that is not blank, trimmed.
std::optional<std::string> FirstNotEmpty(std::initializer_list<std::optional<std::string>> values);

// The answer to a prompt on standard error; none when standard input is
// redirected (no prompt is shown) or the answer is blank. A secret is read
// without echo and returned as typed, anything else trimmed.
std::optional<std::string> Ask(const CliContext& context, const std::string& prompt, bool secret);

}  // namespace LoginFlow
}  // namespace zorv
