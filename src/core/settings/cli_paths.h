// Where zorv keeps its files.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorv::CliPaths {

using EnvReader = std::function<std::optional<std::string>(std::string_view)>;

// ZORV_CLI_CONFIG_DIR when set and not blank (relative to `current_directory`
// when relative); else "Orvane/CalveenCli" under $XDG_CONFIG_HOME, else under ~/.config.
std::string ConfigDirectory(const EnvReader& env, const std::string& current_directory, const std::string& home);

// $HOME, else the password database's home folder.
std::string HomeDirectory(const EnvReader& env);

// Throws CliException::Usage, ending with `advice`, unless `home` is an absolute path of an existing
// folder: nothing is written relative to wherever zorv happens to run.
void RequireHomeFolder(const std::string& home, const std::string& advice);

// `path` joined to `base` unless it is absolute.
std::string Absolute(const std::string& path, const std::string& base);

}  // namespace zorv::CliPaths
