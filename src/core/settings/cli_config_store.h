// config.json on disk: loading it leniently and changing it atomically, under
// its own lock so that no process drops a change another one saved meanwhile.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/cli_config.h"

namespace zorv {

class CliConfigStore {
 public:
  // Beside config.json, or the file it links to; taken only while the file is read and replaced.
  static constexpr const char* kLockFileName = "config.lock";

  explicit CliConfigStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // A missing file, or one that is not a JSON object of text values, gives the empty
  // configuration. File-system failures throw std::system_error.
  CliConfig Load() const;

  // Under the lock: reads the file as it is now, gives it to `change` and saves what that returns
  // (folder 0700, file 0600); nullopt leaves the file as it is. Returns the settings the file then
  // holds. A file that exists but cannot be read as settings is never overwritten: that fails
  // with CliException (exit code 1).
  CliConfig Update(const std::function<std::optional<CliConfig>(const CliConfig&)>& change) const;
  // Replaces the whole file, as Update.
  void Save(const CliConfig& config) const;
  // Everything Update needs, without changing the file: the lock, a file readable as settings and
  // room for the replacement beside it. Fails as Update would.
  void CheckCanSave() const;
  // The file exists and can be read, but holds no settings (Load reads it as none).
  bool IsDamaged() const;

  // The settings of a config.json text: members with null, empty or blank values are dropped;
  // blank text and JSON null hold none. Nullopt when the text is anything else.
  static std::optional<CliConfig> Parse(std::string_view text);
  // Keys sorted ignoring case, two-space indent, no final line break; "{}" when empty.
  static std::string Serialize(const CliConfig& config);

 private:
  std::string path_;
};

}  // namespace zorv
