// config.json on disk: loading it leniently and replacing it atomically.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/settings/cli_config.h"

namespace zorv {

class CliConfigStore {
 public:
  explicit CliConfigStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // A missing file, or one that is not a JSON object of text values, gives the empty
  // configuration. File-system failures throw std::system_error.
  CliConfig Load() const;

  // Replaces the file (folder 0700, file 0600). A file that exists but cannot be read as
  // settings is never overwritten: that fails with CliException (exit code 1).
  void Save(const CliConfig& config) const;

  // The settings of a config.json text: members with null, empty or blank values are dropped;
  // blank text and JSON null hold none. Nullopt when the text is anything else.
  static std::optional<CliConfig> Parse(std::string_view text);
  // Keys sorted ignoring case, two-space indent, no final line break; "{}" when empty.
  static std::string Serialize(const CliConfig& config);

 private:
  std::string path_;
};

}  // namespace zorv
