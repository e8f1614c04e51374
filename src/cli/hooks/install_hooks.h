// Installer hooks: the install scripts start zorv with one of the hook
// arguments below after installing or updating it and before removing it.
// A hook puts the install folder on the user's PATH (and installs the agent skill) or takes it off again.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

struct CliContext;

namespace InstallHooks {

// Every hook argument begins with these ten characters.
inline constexpr std::string_view kPrefix = "--zorvhook";
inline constexpr std::string_view kAfterInstall = "--zorvhook-after-install";
inline constexpr std::string_view kAfterUpdate = "--zorvhook-after-update";
inline constexpr std::string_view kBeforeUninstall = "--zorvhook-before-uninstall";
inline constexpr std::string_view kFirstRun = "--zorvhook-first-run";

// The first argument begins with the hook prefix.
bool IsHookCall(const std::vector<std::string>& arguments);

// Runs the hook that the first argument names and gives the process exit code (0, or 1 after
// writing the failure to standard error); nullopt when it names no hook, so the normal run follows.
std::optional<int> Run(const std::vector<std::string>& arguments);

// (current PATH value or none, folder) -> new PATH value.
using PathEdit = std::function<std::string(const std::optional<std::string>&, const std::string&)>;

// Applies `edit` to the PATH block of `home`/.profile; the file is replaced only when the value changes.
void EditUserPath(const PathEdit& edit, const std::string& home, const std::string& folder);
void AddInstallDirectoryToPath(const std::string& home, const std::string& folder);
void RemoveInstallDirectoryFromPath(const std::string& home, const std::string& folder);

// Installs the agent skill for all agent targets after an install or update; a failure
// there is swallowed and never fails the hook.
void InstallAgentSkill(const CliContext& context);

// The folder of the running executable.
std::string InstallDirectory();

}  // namespace InstallHooks
}  // namespace zorv
