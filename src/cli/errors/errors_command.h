// The `errors` group and its commands.
#pragma once

#include <optional>
#include <string>

#include "api/generated/enums.h"

namespace zorv {

class Command;
struct CliContext;

namespace ErrorsCommand {

// The group, sixth on the root; without a subcommand it shows its help.
Command* Create(Command& parent, const CliContext& context);
Command* CreateList(Command& group, const CliContext& context);
Command* CreateView(Command& group, const CliContext& context);
// errors_edit_command.cc
Command* CreateEdit(Command& group, const CliContext& context);
Command* CreateComment(Command& group, const CliContext& context);
Command* CreateMerge(Command& group, const CliContext& context);

// "all", "mine", "assigned-to-me"; any other text is "unassigned" (the parser lets only
// these four through). None for none.
std::optional<models::ApplicationErrorsListingType> ParseScope(const std::optional<std::string>& text);

}  // namespace ErrorsCommand
}  // namespace zorv
