/*
 * Registers `auth login` with four options and an action that turns them into a LoginRequest, runs
 * the sign-in dialogue, tightens the session folder's permissions and prints the resulting state.
 * The action runs inside CommandSupport::ExecuteAsync, so any exception thrown along the way
 * becomes an error message and exit code rather than escaping.
 */
#include "cli/auth/login_command.h"

#include "cli/auth/login_flow.h"
#include "cli/auth/status_command.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "core/context.h"

namespace zorv::LoginCommand {

Command* Create(Command& parent, const CliContext& context) {
  Command* login = parent.AddCommand("login", "Sign in to the ZORV and store the session.");
  CLI::Option* host = login->AddText(
      "--host",
      "Base URL of the ZORV, for example https://zorv.example.com. Default: $ZORV_HOST, then the host of the last login.");
  CLI::Option* username = login->AddText("-u,--username", "User name. Default: $ZORV_USERNAME, then asked for.");
  CLI::Option* password_stdin = login->AddFlag(
      "--password-stdin",
      "Read the password from standard input. Default: $ZORV_PASSWORD, then asked for (there is no --password: it "
      "would show in the process list).");
  CLI::Option* code = login->AddText(
      "--code",
      "Two-factor code (TOTP or recovery code), for users with two-factor authentication. Asked for when needed and "
      "not given.");
  // The option pointers are captured by value; the lambda reads their values only when the command
  // actually runs, after parsing.
  login->SetAction([=](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      LoginRequest request{ParseResult::Text(host), ParseResult::Text(username), ParseResult::Flag(password_stdin),
                           ParseResult::Text(code)};
      auto status = LoginFlow::RunAsync(context, request, result.cancel);
      // A first session leaves a folder that only this user may enter; a failed sign-in changes nothing.
      CommandSupport::MakeSessionPrivate(context, result.Err(), result.Json(), true);
      // Uses StatusCommand's writer, so login prints the same sentence or JSON document as `auth
      // status`; unlike status, login always returns Success once it gets here.
      StatusCommand::Write(context, result, status);
      return ExitCodes::Success;
    });
  });
  return login;
}

}  // namespace zorv::LoginCommand
