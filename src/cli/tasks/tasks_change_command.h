// The subcommands of `tasks` that change tasks: create, edit and status, with
// the property options that create and edit share.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class Option;
}

namespace zorv {

class Command;
struct CliContext;

namespace TasksCommand {

// One text option per task property, in the property table's order.
std::vector<std::pair<std::string, CLI::Option*>> AddPropertyOptions(Command& command);

Command* CreateCreate(Command& group, const CliContext& context);
Command* CreateEdit(Command& group, const CliContext& context);
Command* CreateStatus(Command& group, const CliContext& context);

}  // namespace TasksCommand
}  // namespace zorv
