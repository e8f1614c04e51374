// `zorv auth status`, and the sentence and JSON form of a sign-in state that
// `auth login` shares.
#pragma once

#include <optional>
#include <string>

#include "cli/auth/auth_output.h"
#include "core/auth/auth_service.h"
#include "util/palette.h"
#include "util/uri.h"

namespace zorv {

class Command;
struct CliContext;
struct ParseResult;

namespace StatusCommand {

Command* Create(Command& parent, const CliContext& context);

AuthStatusOutput ToOutput(const std::optional<Uri>& host, const AuthStatus& status);
// "Display Name (user)", the one name when they are equal or only one is known, else "an unknown user".
std::string Describe(const AuthStatusOutput& output);
// "Signed in to <host> as <who>." with the host and the user in bold.
std::string Sentence(const AuthStatusOutput& output, const Palette& palette);

// One line on standard output: the JSON document with --json, else the sentence.
void Write(const CliContext& context, const ParseResult& result, const AuthStatusOutput& output);

}  // namespace StatusCommand
}  // namespace zorv
