// The `errors reports` group: list, view and download of error reports.
#pragma once

#include <optional>
#include <string>

#include "api/generated/enums.h"

namespace zorv {

class Command;
struct CliContext;

namespace ErrorsReportsCommand {

// The group, last under `errors`; without a subcommand it shows its help.
Command* Create(Command& parent, const CliContext& context);
Command* CreateList(Command& group, const CliContext& context);
Command* CreateView(Command& group, const CliContext& context);
Command* CreateDownload(Command& group, const CliContext& context);

// "all", "mine", "assigned-to-me"; any other text is "unassigned" (the parser lets only
// these four through). None for none.
std::optional<models::ReportListingType> ParseScope(const std::optional<std::string>& text);

}  // namespace ErrorsReportsCommand
}  // namespace zorv
