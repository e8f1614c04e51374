// JSON results of the config commands.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "util/record.h"

namespace zorv {

// One setting as written by get, set and unset, and as each row of list; DefaultValue is optional
// because a setting may have none.
struct SettingOutput {
  std::string Key;
  std::string Value;
  std::string Source;
  std::optional<std::string> DefaultValue;
  std::string Description;

  bool operator==(const SettingOutput&) const = default;
};

// The `config list` document, where File is the settings file path.
struct SettingsListOutput {
  std::string File;
  std::vector<SettingOutput> Settings;

  bool operator==(const SettingsListOutput&) const = default;
};

}  // namespace zorv

ZORV_RECORD(zorv::SettingOutput, Key, Value, Source, DefaultValue, Description);
ZORV_RECORD(zorv::SettingsListOutput, File, Settings);
