// `zorv skill`: install, show and check the agent skill.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/skill/skill_output.h"
#include "util/palette.h"

namespace zorv {

class Command;
struct CliContext;
struct ParseResult;

namespace SkillCommand {

Command* Create(Command& parent, const CliContext& context);

// The result as JSON, or one line per folder and, when one is not up to date, a line
// that names `repair`.
void Write(const CliContext& context, const ParseResult& result, const std::vector<SkillTargetOutput>& targets,
           const std::string& title, const std::string& repair);
std::string StateColor(const std::string& state);
// "zorv skill install" with the given targets or folder, quoted for a POSIX shell.
std::string RepairCommand(const std::vector<std::string>& names, const std::optional<std::string>& folder);

}  // namespace SkillCommand
}  // namespace zorv
