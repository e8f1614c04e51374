// `zorv tasks`: the group and its subcommands with their options. Each action
// reads its values, checks what needs no portal and hands them to its flow.
#pragma once

#include <optional>
#include <string>

#include "api/generated/enums.h"

namespace zorv {

class Command;
struct CliContext;

namespace TasksCommand {

Command* Create(Command& parent, const CliContext& context);
Command* CreateList(Command& group, const CliContext& context);
Command* CreateView(Command& group, const CliContext& context);

// "mine", "all", "assigned-to-me"; any other text is "unassigned" (the parser lets only
// the four through).
std::optional<models::TasksListingType> ParseScope(const std::optional<std::string>& text);

// The help of --max-lines and the field keys of the commands that show a task.
extern const char* const kMaxLinesHelp;
std::string FieldKeys();

}  // namespace TasksCommand
}  // namespace zorv
