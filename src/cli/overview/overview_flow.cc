/*
 * Builds and renders the overview that `zorv` shows when run without a command. GatherAsync first
 * resolves the host setting. With a valid host, CheckAsync sends a single probe under a time
 * limit: the signed-in user lookup when a sign-in is stored, otherwise an anonymous health check.
 * Without a valid host, DescribeStoredSession reports the stored sign-in unchecked. The host,
 * remote and session results feed BuildNextSteps, and DescribeAreas lists the visible commands.
 * Write turns the record into labelled lines, an areas table and the next steps, and AttachTo
 * installs all of this as the root action, printing JSON or text.
 */
#include "cli/overview/overview_flow.h"

#include <ostream>
#include <stdexcept>
#include <tuple>

#include "api/errors.h"
#include "api/runtime/http_client.h"
#include "api/session/zorv_raw_client.h"
#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/output/text_table.h"
#include "cli/version.h"
#include "cli/warm_up.h"
#include "core/auth/auth_service.h"
#include "core/auth/auth_session_scope.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings/config_scope.h"
#include "util/utf8.h"

namespace zorv::OverviewFlow {
namespace {

// Reported as the build in the overview; Write shows "Debug" in yellow and any other value as a
// dim "Release build".
constexpr const char* kBuild = "Release";

std::string WithoutTrailingSlashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

std::string NoAnswer(const CheckOptions& options) {
  // duration_cast truncates to whole seconds, so a 3500 ms limit reads as "3 s".
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.limit).count();
  return "No answer from the ZORV within " + std::to_string(seconds) + " s or the connection failed.";
}

int ElapsedMs(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

OverviewSession Known(const std::string& state, const AuthStatus& status, std::optional<std::string> detail) {
  // Copies the user names from the stored status; only the state and the detail differ between
  // callers.
  return {state, status.Username, status.DisplayName, std::move(detail)};
}

// "/health" without a token; only the status counts, so the answer is in with its head.
int ProbeHealth(const CliContext& context, const Uri& host, const CancellationToken& cancel) {
  RawUriResult address = ZorvRawClient::TryBuildUri(host, "/health");
  // CheckAsync catches this invalid_argument and turns it into the remote failure detail, so it
  // does not end the command.
  if (!address.Success) throw std::invalid_argument(*address.Error);
  if (!context.HttpClientFactory) throw std::logic_error("the context has no HTTP client factory");
  // Each probe gets a fresh client from the context's factory; the check above turns a missing
  // factory into a logic_error.
  std::shared_ptr<HttpClient> http = context.HttpClientFactory();
  HttpRequest request{"GET", address.Value->ToString(), {}, std::nullopt};
  request.head_only = true;
  return http->Send(request, cancel).status;
}

// Only ASCII lower-case letters count, so a digit, a hyphen or a capital letter ends a word.
bool IsCommandWord(char c) { return c >= 'a' && c <= 'z'; }

// The end of a command line starting at `at`, or `at` when none starts there:
// "zorv", then " word" once or more, then maybe " <word>".
size_t MatchCommand(std::string_view text, size_t at) {
  // Traces: "zorv auth login" matches to its end; "zorv config set host <url>" includes "<url>";
  // "zorv <area>" gives no match, because "<" is not a word letter and so no plain word follows
  // "zorv".
  if (text.substr(at, 4) != "zorv") return at;
  auto word = [&](size_t from) {
    size_t end = from;
    while (end < text.size() && IsCommandWord(text[end])) ++end;
    return end;
  };
  size_t end = at + 4;
  bool any = false;
  // Checking end + 1 < size first keeps text[end + 1] in range.
  while (end + 1 < text.size() && text[end] == ' ' && IsCommandWord(text[end + 1])) {
    end = word(end + 1);
    any = true;
  }
  // A bare "zorv" with no following word is not treated as a command.
  if (!any) return at;
  if (end + 2 < text.size() && text[end] == ' ' && text[end + 1] == '<' && IsCommandWord(text[end + 2])) {
    size_t close = word(end + 2);
    // The placeholder is taken only when it is closed by '>'; "<url" alone leaves the match ending
    // before the space.
    if (close < text.size() && text[close] == '>') end = close + 1;
  }
  return end;
}

std::string Label(const std::string& text, const Palette& palette) {
  std::string padded = text;
  // The label is padded to 9 bytes before dimming, so escape codes do not count towards the width
  // and the values line up; resize also cuts longer labels to 9.
  padded.resize(9, ' ');
  return "  " + palette.Dim(padded);
}

}  // namespace

std::optional<Uri> ResolveHost(const CliContext& context, OverviewHost& host, std::optional<std::string>& failure) {
  // `host` is always set and `failure` is cleared on success; only SettingsException is caught
  // here, so any other error leaves this function.
  try {
    ConfigScope scope = ConfigScope::Open(context);
    SettingValue value = scope.Resolver.Resolve(CliSettings::Host());
    host = {value.Value, value.Source};
    failure.reset();
    // A normalised host always parses.
    return Uri::Parse(value.Value).value();
  } catch (const SettingsException& e) {
    // Source "invalid" and no Url make DescribeHost print "invalid setting".
    host = {std::nullopt, "invalid"};
    failure = e.what();
    return std::nullopt;
  }
}

std::pair<OverviewRemote, OverviewSession> CheckAsync(const CliContext& context, const Uri& host,
                                                      const CancellationToken& cancel, const CheckOptions& options) {
  WarmUp::Start();  // with a host there is always a probe
  AuthSessionScope scope = AuthSessionScope::Open(context);
  // The status is read for this host's scheme and authority.
  const AuthStatus status = AuthService::GetStatus(*scope.Store, host.SchemeAndAuthority());

  // The latency and the limit are the portal's, not the library load's.
  WarmUp::LoadLibrary();
  TimeLimit limit(cancel, options.limit, options.limit_passed);
  const auto start = std::chrono::steady_clock::now();
  std::optional<std::string> failure;
  try {
    if (status.IsSignedIn) {
      // A renewal runs under the command's cancellation, not the limit: the portal may
      // already have spent the old refresh token, so its answer must be kept.
      auto client = scope.CreateRawClient(context, host, cancel);
      // The lookup itself runs under the limit token, while the client's renewal uses `cancel` as
      // explained above.
      RawZorvResponse answer = client->SendAsync({"GET", "/api/auth/me", std::nullopt, std::nullopt, {}}, limit.Token());
      // Any HTTP answer, even an error status, counts as reachable, and the latency is taken when
      // that answer arrives.
      OverviewRemote remote{true, true, ElapsedMs(start), std::nullopt};
      if (answer.IsSuccess()) return {remote, Known("valid", status, std::nullopt)};
      // Only 401 marks the stored sign-in invalid; any other failing status keeps it "unknown",
      // e.g. 503 gives "The ZORV answered 503.".
      if (answer.StatusCode == 401) return {remote, Known("invalid", status, "The ZORV rejected the stored sign in.")};
      return {remote, Known("unknown", status, "The ZORV answered " + std::to_string(answer.StatusCode) + ".")};
    }
    const int code = ProbeHealth(context, host, limit.Token());
    std::optional<std::string> detail;
    // Only 2xx counts as healthy; a 404 still leaves the portal reachable, but with this detail.
    if (code < 200 || code > 299) detail = "The ZORV answered " + std::to_string(code) + " for /health.";
    return {{true, true, ElapsedMs(start), detail}, NotSignedIn(status, std::nullopt)};
  } catch (const HttpRequestError&) {
    if (cancel.IsCancelled()) throw OperationCancelled();
    failure = NoAnswer(options);
  } catch (const RequestTimeout&) {
    if (cancel.IsCancelled()) throw OperationCancelled();
    failure = NoAnswer(options);
  } catch (const OperationCancelled&) {
    // Reaching this point without the command being cancelled means the limit token fired, which
    // is reported like a missing answer.
    if (cancel.IsCancelled()) throw;
    failure = NoAnswer(options);
  } catch (const ZorvApiException& e) {
    if (cancel.IsCancelled()) throw OperationCancelled();
    failure = e.what();
  } catch (const AnswerTooLarge& e) {
    if (cancel.IsCancelled()) throw OperationCancelled();
    failure = e.what();
  } catch (const std::invalid_argument& e) {
    if (cancel.IsCancelled()) throw OperationCancelled();
    failure = e.what();
  }
  // Checked but not reachable, with no latency.
  OverviewRemote remote{true, false, std::nullopt, failure};
  if (status.IsSignedIn)
    return {remote, Known("unknown", status, "A sign in is stored, but the ZORV could not be asked.")};
  return {remote, NotSignedIn(status, std::nullopt)};
}

OverviewSession DescribeStoredSession(const CliContext& context) {
  AuthSessionScope scope = AuthSessionScope::Open(context);
  // Without a host, the status is read from the store with no host argument.
  const AuthStatus status = AuthService::GetStatus(*scope.Store);
  if (status.IsSignedIn) return Known("unknown", status, "It cannot be checked without a valid host.");
  return NotSignedIn(status, std::nullopt);
}

OverviewSession NotSignedIn(const std::optional<AuthStatus>& status, std::optional<std::string> detail) {
  // User names are copied when a status is given, even though the state is "none".
  OverviewSession session{"none", std::nullopt, std::nullopt, std::move(detail)};
  if (status) {
    session.Username = status->Username;
    session.DisplayName = status->DisplayName;
  }
  return session;
}

std::vector<OverviewArea> DescribeAreas(const Command& root) {
  // A group lists its visible subcommands, e.g. "list, use, unset"; a command without subcommands
  // gets a usage line such as "zorv use <name>".
  std::vector<OverviewArea> areas;
  for (const Command* command : root.Subcommands()) {
    if (command->IsHidden()) continue;
    std::string commands;
    for (const Command* sub : command->Subcommands()) {
      if (sub->IsHidden()) continue;
      commands += (commands.empty() ? "" : ", ") + sub->get_name();
    }
    // This tests all subcommands, hidden ones included, so a group whose subcommands are all
    // hidden keeps an empty list.
    if (command->Subcommands().empty()) {
      commands = "zorv " + command->get_name();
      for (const CLI::Option* argument : command->Arguments()) commands += " <" + argument->get_name() + ">";
      while (!commands.empty() && commands.back() == ' ') commands.pop_back();
    }
    areas.push_back({command->get_name(), command->get_description(), commands});
  }
  return areas;
}

std::vector<std::string> BuildNextSteps(const std::optional<Uri>& host, const OverviewRemote& remote,
                                        const OverviewSession& session) {
  std::vector<std::string> steps;
  // A missing host takes the place of the reachability step. The session step is added
  // independently, so an unreachable host with no sign-in gives two steps; "valid" and "unknown"
  // add none.
  if (!host) {
    steps.push_back("Fix the host setting: zorv config set host <url>  (or zorv config unset host)");
  } else if (!remote.Reachable) {
    steps.push_back(WithoutTrailingSlashes(host->ToString()) +
                    " cannot be reached. Check the host with 'zorv config get host' and change it with "
                    "'zorv config set host <url>'.");
  }
  if (session.State == "none") steps.push_back("Sign in: zorv auth login");
  if (session.State == "invalid") steps.push_back("Your sign in is no longer valid. Sign in again: zorv auth login");
  return steps;
}

OverviewOutput GatherAsync(const CliContext& context, const Command& root, const CancellationToken& cancel,
                           const CheckOptions& options) {
  OverviewHost host;
  std::optional<std::string> failure;
  std::optional<Uri> address = ResolveHost(context, host, failure);
  OverviewRemote remote;
  OverviewSession session;
  if (address) {
    std::tie(remote, session) = CheckAsync(context, *address, cancel, options);
  } else {
    remote = {false, false, std::nullopt, failure};
    session = DescribeStoredSession(context);
  }
  // An empty list makes Write print "Everything is ready." instead of a next-steps section.
  std::vector<std::string> steps = BuildNextSteps(address, remote, session);
  return {CliVersion::Value(), kBuild, std::move(host), std::move(remote), std::move(session), DescribeAreas(root),
          std::move(steps)};
}

std::string DescribeHost(const OverviewHost& host, const Palette& palette) {
  if (!host.Url) return palette.Wrap("1;31", "invalid setting");
  // The URL comes from the environment or the config file, so it is passed through ForTerminal
  // before it is coloured.
  return palette.Cyan(utf8::ForTerminal(*host.Url)) + " " + palette.Dim("(" + host.Source + ")");
}

std::string DescribeRemote(const OverviewRemote& remote, const Palette& palette) {
  const std::string detail = utf8::ForTerminal(remote.Detail.value_or(""));
  if (!remote.Checked) return palette.Yellow("not checked") + " - " + detail;
  if (remote.Reachable) {
    std::string text =
        palette.Green("reachable") + " " + palette.Dim("(" + std::to_string(remote.LatencyMs.value_or(0)) + " ms)");
    if (remote.Detail) text += " - " + palette.Yellow(detail);
    return text;
  }
  return palette.Wrap("1;31", "NOT reachable") + " - " + detail;
}

std::string DescribeSession(const OverviewSession& session, const Palette& palette) {
  std::string user;
  // Both names are shown only when they differ ("Display (user)"); otherwise the display name is
  // used, then the username, then "an unknown user".
  if (session.DisplayName && session.Username && *session.DisplayName != *session.Username)
    user = *session.DisplayName + " (" + *session.Username + ")";
  else
    user = session.DisplayName.value_or(session.Username.value_or("an unknown user"));
  const std::string signed_in = "signed in as " + palette.Cyan(utf8::ForTerminal(user)) + " - ";
  const std::string detail = utf8::ForTerminal(session.Detail.value_or(""));
  if (session.State == "valid") return signed_in + palette.Green("valid");
  if (session.State == "invalid") return signed_in + palette.Wrap("1;31", "NO LONGER VALID");
  if (session.State == "unknown") return signed_in + palette.Yellow("not checked (" + detail + ")");
  // "none" and any state not matched above are shown as not signed in.
  return palette.Yellow(session.Detail ? "not signed in (" + detail + ")" : "not signed in");
}

std::string HighlightCommands(std::string_view text, const Palette& palette) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // Each position is tried as the start of a command line; a match is coloured as a whole and
    // skipped, so "Sign in: zorv auth login" colours only "zorv auth login".
    const size_t end = MatchCommand(text, i);
    if (end > i) {
      out += palette.Cyan(text.substr(i, end - i));
      i = end;
    } else {
      // Copying byte by byte keeps UTF-8 intact, because the bytes of a multi-byte character are
      // all above 0x7F and can never start a "zorv" match.
      out += text[i++];
    }
  }
  return out;
}

void Write(std::ostream& writer, const OverviewOutput& overview, const Palette& palette) {
  const std::string build =
      overview.Build == "Debug" ? palette.Yellow("Debug build") : palette.Dim("Release build");
  writer << palette.Wrap("1;36", "Orvane Calveen CLI") << ' ' << palette.Dim(overview.Version) << " (" << build
         << ")\n\n";
  writer << Label("Host", palette) << DescribeHost(overview.Host, palette) << '\n';
  writer << Label("Remote", palette) << DescribeRemote(overview.Remote, palette) << '\n';
  writer << Label("Session", palette) << DescribeSession(overview.Session, palette) << "\n\n";
  writer << palette.Bold("Areas") << '\n';
  std::vector<std::vector<std::string>> rows;
  // The rows follow the header order below: name, description, commands.
  for (const auto& area : overview.Areas) rows.push_back({area.Name, area.Description, area.Commands});
  // One style per column: the name in cyan, the description left as it is by the empty function,
  // and the commands dim.
  const std::vector<TextTable::ColumnStyle> styles = {
      [&](const std::string& cell) { return palette.Cyan(cell); },
      {},
      [&](const std::string& cell) { return palette.Dim(cell); },
  };
  // The "  " indent lines the table up with the labelled lines above it.
  TextTable::Write(writer, {"Area", "What it is for", "Commands"}, rows, &palette, styles, "  ");
  writer << '\n';
  if (overview.NextSteps.empty()) {
    writer << palette.Green("Everything is ready.") << ' '
           << HighlightCommands("'zorv <area> --help' shows what an area can do.", palette) << '\n';
    return;
  }
  writer << palette.Bold("Next steps") << '\n';
  for (const auto& step : overview.NextSteps)
    writer << "  " << palette.Yellow("-") << ' ' << HighlightCommands(utf8::ForTerminal(step), palette) << '\n';
}

void AttachTo(Command& root, const CliContext& context) {
  // `context` is captured by value but `root` by reference, so the root command must outlive its
  // action.
  root.SetAction([&root, context](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // No options are passed, so the probe runs with the default 3 s limit.
      OverviewOutput overview = GatherAsync(context, root, result.cancel);
      if (json)
        result.Out() << JsonDocument(overview);
      else
        Write(result.Out(), overview, context.OutputPalette());
      return ExitCodes::Success;
    });
  });
}

}  // namespace zorv::OverviewFlow
