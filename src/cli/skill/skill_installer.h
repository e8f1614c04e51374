// Writes the agent skill (SKILL.md and zorv-skill.json) into the "zorv" folder
// of each agent's skills folder, or of a folder the user names, and tells per
// folder whether the installed skill matches the running version.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/skill/skill_output.h"

namespace zorv {

class Command;
struct CliContext;

namespace SkillInstaller {

inline constexpr const char* kSkillFile = "SKILL.md";
inline constexpr const char* kManifestFile = "zorv-skill.json";

// In their order: claude, agents, copilot, cursor.
const std::vector<std::string>& KnownTargets();

// States a folder is up to date in: installed, updated, unchanged, current.
bool IsUpToDate(const std::string& state);

// (target, skill folder) pairs. Usage failures, all before any file is touched: both
// targets and a folder; a blank or invalid folder; an unknown target; without a folder,
// a home folder that is not an absolute path of an existing folder.
std::vector<std::pair<std::string, std::string>> ResolveTargets(const CliContext& context,
                                                                const std::vector<std::string>& names,
                                                                const std::optional<std::string>& folder);

// Builds and renders the skill once and installs it into every resolved folder in order;
// a failing folder ends the run (the ones before it stay written).
std::vector<SkillTargetOutput> InstallAll(const CliContext& context, const Command& root,
                                          const std::vector<std::string>& names,
                                          const std::optional<std::string>& folder);

// missing, unreadable, current or outdated; never fails.
SkillTargetOutput Inspect(const std::string& target, const std::string& folder);
// Writes both files (each through a temporary file in the folder, then renamed) unless
// both already hold these texts: installed, updated or unchanged.
SkillTargetOutput Install(const std::string& target, const std::string& folder, const std::string& skill,
                          const std::string& manifest);

// The --dir text as an absolute folder against `current_directory`.
std::string FullPath(const std::string& text, const std::string& current_directory);
// The "version" text of a manifest file; none when it cannot be read or has none.
std::optional<std::string> ReadInstalledVersion(const std::string& path);

}  // namespace SkillInstaller
}  // namespace zorv
