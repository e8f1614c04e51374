// `zorv` without a command: gathers the overview (never failing because of the
// portal, the host setting or the sign-in) and writes it as coloured text.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/overview/overview_output.h"
#include "util/cancellation.h"
#include "util/palette.h"
#include "util/uri.h"

namespace zorv {

class Command;
struct CliContext;
struct AuthStatus;

namespace OverviewFlow {

// How long the one probe request may take, a token renewal due before it included.
inline constexpr std::chrono::seconds kCheckLimit{3};

struct CheckOptions {
  std::chrono::milliseconds limit = kCheckLimit;
  // Runs when the limit has cut the probe short (tests wait for it).
  std::function<void()> limit_passed;
};

OverviewOutput GatherAsync(const CliContext& context, const Command& root, const CancellationToken& cancel,
                           const CheckOptions& options = {});

// The host as an address, or none when the setting is invalid; then `failure` holds why.
std::optional<Uri> ResolveHost(const CliContext& context, OverviewHost& host, std::optional<std::string>& failure);

// One probe: "/api/auth/me" with the stored sign-in, else "/health" without a token.
std::pair<OverviewRemote, OverviewSession> CheckAsync(const CliContext& context, const Uri& host,
                                                      const CancellationToken& cancel, const CheckOptions& options = {});

// The stored sign-in when there is no valid host to ask.
OverviewSession DescribeStoredSession(const CliContext& context);
OverviewSession NotSignedIn(const std::optional<AuthStatus>& status, std::optional<std::string> detail);

// The visible top-level commands with their subcommands or usage line.
std::vector<OverviewArea> DescribeAreas(const Command& root);
std::vector<std::string> BuildNextSteps(const std::optional<Uri>& host, const OverviewRemote& remote,
                                        const OverviewSession& session);

void Write(std::ostream& writer, const OverviewOutput& overview, const Palette& palette);
std::string DescribeHost(const OverviewHost& host, const Palette& palette);
std::string DescribeRemote(const OverviewRemote& remote, const Palette& palette);
std::string DescribeSession(const OverviewSession& session, const Palette& palette);
// Every command line in `text` ("zorv" and lower-case words, maybe one "<word>") in cyan.
std::string HighlightCommands(std::string_view text, const Palette& palette);

// Gives the root command the overview as its own action.
void AttachTo(Command& root, const CliContext& context);

}  // namespace OverviewFlow
}  // namespace zorv
