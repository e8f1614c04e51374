/*
 * Builds the `auth` group under the given parent, adds its login, logout and status subcommands,
 * and then passes the finished group to HelpSupport::ShowHelpWithoutSubcommand.
 */
#include "cli/auth/auth_command.h"

#include "cli/auth/login_command.h"
#include "cli/auth/logout_command.h"
#include "cli/auth/status_command.h"
#include "cli/command.h"
#include "cli/help.h"

namespace zorv::AuthCommand {

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("auth", "Sign in, sign out and show the session.");
  LoginCommand::Create(*group, context);
  LogoutCommand::Create(*group, context);
  StatusCommand::Create(*group, context);
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

}  // namespace zorv::AuthCommand
