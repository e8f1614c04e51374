#include "cli/auth/logout_command.h"

#include <ostream>

#include "cli/auth/auth_output.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "core/auth/auth_service.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings/cli_paths.h"

namespace zorv::LogoutCommand {
namespace {

// The revocation goes to the host that issued the session, also when the
// setting now names another one; the configured address is used when it is
// that host, so its path is kept.
std::shared_ptr<IZorvAuthApi> IssuerApi(const CliContext& context, const AuthSessionScope& scope, const Uri& host) {
  SessionPtr session = scope.Store->Current();
  if (session && session->Host && !session->IssuedBy(host.SchemeAndAuthority()))
    return context.AuthApiFactory(*session->Host);
  return context.AuthApiFactory(host.ToString());
}

}  // namespace

Command* Create(Command& parent, const CliContext& context) {
  Command* logout =
      parent.AddCommand("logout", "Sign out: revoke the session on the ZORV and delete the stored tokens.");
  logout->SetAction([context](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      bool was_signed_in = false;
      // Without a session file there is nothing to sign out, whatever state the settings folder is in.
      if (FileSessionStore::Exists(CliPaths::Absolute(FileSessionStore::kFileName, context.ConfigDirectory))) {
        AuthSessionScope scope = AuthSessionScope::Open(context);
        was_signed_in = AuthService::GetStatus(*scope.Store).IsSignedIn;
        std::shared_ptr<IZorvAuthApi> api;
        try {
          api = IssuerApi(context, scope, scope.Config.Resolver.ResolveHost());
        } catch (const SettingsException&) {
          // An invalid host setting: nothing is revoked, the local session goes anyway.
        }
        AuthService(api, scope.Store, scope.Lock).LogoutAsync(result.cancel);
      }

      if (result.Json()) {
        result.Out() << JsonDocument(LogoutOutput{true, was_signed_in});
      } else {
        const Palette palette = context.OutputPalette();
        result.Out() << (was_signed_in ? palette.Green("Signed out.") : palette.Yellow("Not signed in.")) << '\n';
      }
      return ExitCodes::Success;
    });
  });
  return logout;
}

}  // namespace zorv::LogoutCommand
