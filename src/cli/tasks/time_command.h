// `zorv tasks time`: the group, its eight subcommands and their options. Each
// action reads its values and hands them to TasksTimeFlow.
#pragma once

namespace CLI {
class Option;
}

namespace zorv {

class Command;
struct CliContext;

namespace TasksTimeCommand {

Command* Create(Command& parent, const CliContext& context);
Command* CreateList(Command& group, const CliContext& context);
Command* CreateActive(Command& group, const CliContext& context);
Command* CreateStart(Command& group, const CliContext& context);
Command* CreateStop(Command& group, const CliContext& context);
Command* CreateAdd(Command& group, const CliContext& context);
Command* CreateEdit(Command& group, const CliContext& context);
Command* CreateDelete(Command& group, const CliContext& context);
Command* CreateConvert(Command& group, const CliContext& context);

// A single text option with that name and no alias.
CLI::Option* One(Command& command, const char* name, const char* description);
CLI::Option* DryRun(Command& command);
CLI::Option* Product(Command& command);

}  // namespace TasksTimeCommand
}  // namespace zorv
