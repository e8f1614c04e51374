/*
 * Runs each command's body under one error policy. ExecuteAsync first warns about an unreadable
 * settings file and tightens the session folder, then runs the body and maps each known exception
 * type to an error code, message and exit code. WriteError prints either a JSON error document or
 * a red "Error:" line on the error stream, and text-mode usage failures are followed by the
 * command's help. MakeSessionPrivate is also called directly by login.
 */
#include "cli/command_support.h"

#include <cxxabi.h>

#include <cstdio>
#include <ios>
#include <ostream>
#include <system_error>

#include "api/errors.h"
#include "cli/command.h"
#include "cli/help.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/session/secret_protector.h"
#include "core/session/session_folder.h"
#include "core/settings/config_scope.h"
#include "util/cancellation.h"
#include "util/utf8.h"

namespace zorv::CommandSupport {

// Returns exit_code so callers can return the call directly; a null palette means no colour.
int WriteError(std::ostream& writer, bool json, const std::string& code, const std::string& message, int exit_code,
               const Palette* palette) {
  if (json) {
    writer << JsonDocument(ErrorOutput{ErrorBody{code, message, exit_code}}) << std::flush;
  } else {
    const Palette& p = palette ? *palette : Palette::Disabled();
    // "1;31" is the ANSI code for bold red, and the message passes through ForTerminal before it
    // is written.
    writer << p.Wrap("1;31", "Error:") << ' ' << utf8::ForTerminal(message) << '\n' << std::flush;
  }
  return exit_code;
}

int WriteFailure(const CliContext& context, const ParseResult& result, bool json, const CliException& failure,
                 const Palette& palette) {
  int code = WriteError(result.Err(), json, failure.Code(), failure.what(), failure.ExitCode(), &palette);
  // Help follows only in text mode and only when a command was parsed, so JSON output stays a
  // single error document.
  if (!json && failure.Code() == "usage" && result.command) {
    result.Err() << '\n';
    HelpSupport::Write(*result.command, result.Err(), palette, HelpSupport::WidthFor(context, true));
    result.Err() << std::flush;
  }
  return code;
}

std::pair<std::string, int> Classify(const ZorvApiException& failure) {
  // A 401 counts as authRequired even when the exception does not flag a login; no status code
  // together with an unanswered inner request means the host was not reached.
  if (failure.RequiresLogin() || failure.StatusCode() == 401) return {"authRequired", ExitCodes::AuthRequired};
  if (!failure.StatusCode() && failure.InnerIsNoAnswer()) return {"unreachable", ExitCodes::Unreachable};
  return {"error", ExitCodes::Error};
}

int WriteUnhandled(std::ostream& writer, const std::exception& failure) {
  int status = 0;
  // typeid gives the dynamic type of the caught exception; if demangling fails, the mangled name
  // is printed, and freeing a null result does nothing.
  const char* mangled = typeid(failure).name();
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string type = status == 0 && demangled ? demangled : mangled;
  std::free(demangled);
  writer << "Unhandled exception: " << type << ": " << utf8::ForTerminal(failure.what()) << '\n' << std::flush;
  return ExitCodes::Error;
}

namespace {

void WarnAboutDamagedSettings(const CliContext& context, std::ostream& err, bool json, const Palette& palette) {
  // Nothing is printed with --json or without a config directory.
  if (json || context.ConfigDirectory.empty()) return;
  const CliConfigStore store = ConfigScope::StoreFor(context);
  if (!store.IsDamaged()) return;
  err << palette.Yellow("Warning:") << " '" << utf8::ForTerminal(store.Path())
      << "' is not a JSON object of text values, so its settings are not used. Repair the file or remove it.\n"
      << std::flush;
}

std::string Octal(unsigned mode) {
  char text[8];
  // Keeps only the permission and special bits, so 0755 prints as "0755"; eight bytes hold the
  // four digits and the terminator.
  std::snprintf(text, sizeof text, "%04o", mode & 07777);
  return text;
}

}  // namespace

void MakeSessionPrivate(const CliContext& context, std::ostream& err, bool json, bool creating) {
  if (context.ConfigDirectory.empty()) return;
  // ExecuteAsync passes creating as false before every command, and login passes true after a
  // sign-in.
  const std::vector<SessionFolder::ModeChange> changes = SessionFolder::MakePrivate(context.ConfigDirectory, creating);
  if (changes.empty() || json) return;
  std::string list;
  // Builds text such as "'dir' from 0755 to 0700, 'dir/file' from 0644 to 0600" for the warning.
  for (const auto& change : changes)
    list += (list.empty() ? "'" : ", '") + change.Path + "' from " + Octal(change.From) + " to " + Octal(change.To);
  err << context.ErrorPalette().Yellow("Warning:") << ' '
      << utf8::ForTerminal("Other users could reach the session, so zorv changed the permissions of " + list + ".")
      << '\n'
      << std::flush;
}

int ExecuteAsync(const CliContext& context, const ParseResult& result, bool json, const std::function<int()>& body) {
  std::ostream& err = result.Err();
  const Palette palette = context.ErrorPalette();
  // The warning comes before the body, so it precedes anything the command writes to the error
  // stream.
  WarnAboutDamagedSettings(context, err, json, palette);
  try {
    // Inside the try, so a failing permission change is reported like any command failure and the
    // body does not run.
    MakeSessionPrivate(context, err, json, false);
    return body();
  } catch (const CliException& e) {
    return WriteFailure(context, result, json, e, palette);
  } catch (const QueryException& e) {
    // A QueryException is treated as a usage failure, so in text mode it is also followed by the
    // command's help.
    return WriteFailure(context, result, json, CliException::Usage(e.what()), palette);
  } catch (const SettingsException& e) {
    // Settings errors get the usage code and exit code but, unlike CliException usage failures, no
    // help text.
    return WriteError(err, json, "usage", e.what(), ExitCodes::Usage, &palette);
  } catch (const ZorvApiException& e) {
    auto [code, exit_code] = Classify(e);
    return WriteError(err, json, code, e.what(), exit_code, &palette);
  } catch (const OperationCancelled&) {
    return WriteError(err, json, "cancelled", "Cancelled.", ExitCodes::Cancelled, &palette);
  } catch (const HttpLibraryMissing& e) {
    return WriteError(err, json, "error", e.what(), ExitCodes::Error, &palette);
  } catch (const AnswerTooLarge& e) {
    return WriteError(err, json, "error", e.what(), ExitCodes::Error, &palette);
  } catch (const RequestTimeout& e) {
    return WriteError(err, json, "error", e.what(), ExitCodes::Error, &palette);
  } catch (const TimeoutError& e) {
    return WriteError(err, json, "error", e.what(), ExitCodes::Error, &palette);
  } catch (const CryptographicException& e) {
    return WriteError(err, json, "error", e.what(), ExitCodes::Error, &palette);
  } catch (const std::system_error& e) {
    // File-system and I/O failures (std::filesystem_error and ios_base::failure derive from it).
    return WriteError(err, json, "error", e.what(), ExitCodes::Error, &palette);
  }
}

}  // namespace zorv::CommandSupport
