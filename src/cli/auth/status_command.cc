/*
 * Turns a stored sign-in state into the shared AuthStatusOutput and writes it either as JSON or as
 * one coloured sentence. It also registers `auth status`, which resolves the configured host,
 * reads the session for it and exits with Success or AuthRequired.
 */
#include "cli/auth/status_command.h"

#include <ostream>

#include "cli/command.h"
#include "cli/command_support.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "util/utf8.h"

namespace zorv::StatusCommand {

AuthStatusOutput ToOutput(const std::optional<Uri>& host, const AuthStatus& status) {
  std::optional<std::string> text;
  if (host) {
    text = host->ToString();
    while (!text->empty() && text->back() == '/') text->pop_back();
  }
  return {text, status.IsSignedIn, status.Username, status.DisplayName, status.AccessTokenExpiresAt};
}

std::string Describe(const AuthStatusOutput& output) {
  if (output.DisplayName) {
    // Display name "Ann" with user "ann" gives "Ann (ann)"; equal names or a missing user name
    // give just "Ann".
    if (!output.Username || *output.Username == *output.DisplayName) return *output.DisplayName;
    return *output.DisplayName + " (" + *output.Username + ")";
  }
  return output.Username.value_or("an unknown user");
}

std::string Sentence(const AuthStatusOutput& output, const Palette& palette) {
  // Host and name pass through utf8::ForTerminal before styling, so text from settings or the
  // portal is not written raw to the terminal.
  return palette.Green("Signed in") + " to " + palette.Bold(utf8::ForTerminal(output.Host.value_or("(unknown host)"))) +
         " as " + palette.Bold(utf8::ForTerminal(Describe(output))) + ".";
}

void Write(const CliContext& context, const ParseResult& result, const AuthStatusOutput& output) {
  if (result.Json()) {
    result.Out() << JsonDocument(output);
    return;
  }
  const Palette palette = context.OutputPalette();
  if (output.SignedIn) {
    result.Out() << Sentence(output, palette) << '\n';
  } else {
    // The not-signed-in line goes to standard output, because for status this state is the answer,
    // not an error.
    result.Out() << palette.Yellow("Not signed in.") << " Run " << palette.Cyan("'zorv auth login'") << ".\n";
  }
}

Command* Create(Command& parent, const CliContext& context) {
  Command* status = parent.AddCommand("status", "Show the host and user of the stored session.");
  status->SetAction([context](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      AuthSessionScope scope = AuthSessionScope::Open(context);
      // An invalid host setting throws here, and ExecuteAsync reports it as a usage error.
      Uri host = scope.Config.Resolver.ResolveHost();
      AuthStatusOutput output = ToOutput(host, AuthService::GetStatus(*scope.Store, host.SchemeAndAuthority()));
      Write(context, result, output);
      // The state is the answer: not signed in is exit code 3 without error output.
      return output.SignedIn ? ExitCodes::Success : ExitCodes::AuthRequired;
    });
  });
  return status;
}

}  // namespace zorv::StatusCommand
