// The start of every run: the root command, parsing, parse errors and the
// invocation of the chosen command.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "core/context.h"

namespace zorv {

namespace RootCommandFactory {
constexpr const char* kJsonDescription =
    "Write machine-readable JSON: results to standard output, errors to standard error.";
// The whole tree.
std::unique_ptr<Command> Create(const CliContext& context);
// The tree as far as a run with these arguments can reach it (AddCommandGroupsFor).
std::unique_ptr<Command> Create(const CliContext& context, const std::vector<std::string>& arguments);
}  // namespace RootCommandFactory

namespace CliRunner {

int Run(const std::vector<std::string>& arguments, const CliContext& context,
        std::optional<Invocation> invocation = std::nullopt, CancellationToken cancel = {});

// The deepest command named by the words before `end` (subcommand names only).
Command* DeepestNamed(Command& root, const std::vector<std::string>& tokens, size_t end);

}  // namespace CliRunner

// The context of a real run: process environment, terminal, default services.
CliContext CreateDefaultContext();

}  // namespace zorv
