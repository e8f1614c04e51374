/*
 * Runs the sign-in dialogue. The host comes from --host or the configured setting, and the
 * settings file is checked. The user name and password are gathered from options, the environment
 * or prompts, and only then does AuthService sign in, asking for a two-factor code when the first
 * step says one is needed. A host given with --host is written to the config store only after the
 * whole sign-in succeeded, and the returned state is read back from the session store.
 */
#include "cli/auth/login_flow.h"

#include "cli/auth/status_command.h"
#include "core/auth/auth_service.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings/cli_settings.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv::LoginFlow {
namespace {

// A password is one line; a longer input is refused rather than held in memory.
constexpr size_t kMaxPasswordBytes = 4096;

// Picks the password source in a fixed order: --password-stdin, then a non-empty ZORV_PASSWORD,
// then a hidden prompt; the source is named in the UTF-8 error so the user knows which input to
// correct.
std::string ReadPassword(const CliContext& context, const LoginRequest& request) {
  std::optional<std::string> password;
  std::string source;
  if (request.PasswordFromStandardInput) {
    source = "on standard input";
    // Only nullopt is treated as over the limit here; an empty result falls through to the "No
    // password given" check below.
    password = context.Input->ReadSecretLine(kMaxPasswordBytes);
    if (!password)
      throw CliException::Usage("The password on standard input is longer than " + std::to_string(kMaxPasswordBytes) +
                                " bytes.");
  } else if (auto from_env = context.Env("ZORV_PASSWORD"); from_env && !from_env->empty()) {
    source = "in ZORV_PASSWORD";
    password = from_env;  // taken as it is: spaces may belong to the password
  } else {
    source = "typed";
    // Ask gives nullopt when input is redirected or the answer is blank, which ends in the "No
    // password given" usage error below.
    password = Ask(context, "Password: ", true);
  }
  if (!password || password->empty())
    throw CliException::Usage("No password given. Use --password-stdin, set ZORV_PASSWORD, or run in a terminal.");
  // The request is JSON text: whatever stood in for such bytes would be another password.
  if (!utf8::IsValid(*password)) throw CliException::Usage("The password " + source + " is not valid UTF-8.");
  return *password;
}

// Settled before the password is sent: a sign-in never succeeds at the portal while the command
// fails, and never goes to a portal the user did not mean.
void CheckSettings(const AuthSessionScope& scope, bool host_option) {
  const CliConfigStore& store = scope.Config.Store;
  if (host_option) {
    // --host is saved after the sign-in, so the store's ability to save is checked now, before the
    // password leaves the machine.
    store.CheckCanSave();
  } else if (scope.Config.Resolver.Resolve(CliSettings::Host()).Source != "environment" && store.IsDamaged()) {
    throw CliException("Cannot tell which ZORV to sign in to: '" + store.Path() +
                           "' is not a JSON object of text values. Repair the file or remove it, or give --host.",
                       1, "error");
  }
}

}  // namespace

// Blank and whitespace-only entries are skipped and only the returned value is trimmed: {"  ", "
// bob ", "eve"} yields "bob".
std::optional<std::string> FirstNotEmpty(std::initializer_list<std::optional<std::string>> values) {
  for (const auto& value : values)
    if (value && !text::IsBlank(*value)) return std::string(text::Trim(*value));
  return std::nullopt;
}

std::optional<std::string> Ask(const CliContext& context, const std::string& prompt, bool secret) {
  if (context.Input->IsInputRedirected()) return std::nullopt;
  std::optional<std::string> answer =
      secret ? std::optional<std::string>(context.Input->ReadSecret(prompt)) : context.Input->ReadLine(prompt);
  if (!answer || text::IsBlank(*answer)) return std::nullopt;
  // A secret keeps its surrounding spaces, since they may belong to the password or code; a blank
  // one was already turned into nullopt above.
  return secret ? *answer : std::string(text::Trim(*answer));
}

// The scope is opened first because both host resolution and the final status read go through its
// config and session store.
AuthStatusOutput RunAsync(const CliContext& context, const LoginRequest& request, const CancellationToken& cancel) {
  AuthSessionScope scope = AuthSessionScope::Open(context);
  std::optional<std::string> host_option = FirstNotEmpty({request.Host});
  // ParseHost checks the --host text; otherwise the resolver supplies the setting, and an invalid
  // one surfaces as a SettingsException.
  Uri host = host_option ? AuthSessionScope::ParseHost(*host_option) : scope.Config.Resolver.ResolveHost();
  CheckSettings(scope, host_option.has_value());

  // The option wins over ZORV_USERNAME, each taken trimmed; the user is prompted only if both are
  // missing or blank.
  std::optional<std::string> username = FirstNotEmpty({request.Username, context.Env("ZORV_USERNAME")});
  if (!username) username = Ask(context, "Username: ", false);
  if (!username) throw CliException::Usage("No user name given. Use --username or set ZORV_USERNAME.");
  std::string password = ReadPassword(context, request);

  AuthService service(context.AuthApiFactory(host.ToString()), scope.Store, scope.Lock);
  // The first step either finishes the sign-in or reports that a second factor is needed, together
  // with the challenge token used below.
  LoginAttempt attempt = service.LoginAsync(*username, password, cancel);
  if (attempt.RequiresTwoFactor) {
    std::optional<std::string> code = FirstNotEmpty({request.Code});
    // The code is read without echo, like the password.
    if (!code) code = Ask(context, "Authentication code: ", true);
    // Reached when no code could be had, for example with redirected input; the message tells a
    // script to rerun with --code.
    if (!code)
      throw CliException::TwoFactorRequired(
          "This user needs a two-factor code. Run the command again with --code <code>.");
    service.CompleteTwoFactorAsync(*attempt.ChallengeToken, *code, cancel);
  }

  // Only a successful sign-in changes config.json.
  if (host_option) {
    // Stores the host in its normalized ToString form, not the raw option text.
    scope.Config.Store.Update([&](const CliConfig& now) {
      return std::optional<CliConfig>(now.With(CliSettings::Host().Key, host.ToString()));
    });
  }
  // The state is read back from the session store for the host's scheme and authority rather than
  // built from the sign-in answer.
  return StatusCommand::ToOutput(host, AuthService::GetStatus(*scope.Store, host.SchemeAndAuthority()));
}

}  // namespace zorv::LoginFlow
