// Effective settings: the environment variable, else config.json, else the
// default; each value passes its setting's normaliser.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/cli_config.h"
#include "core/settings/cli_settings.h"
#include "util/uri.h"

namespace zorv {

struct SettingValue {
  SettingDefinition Definition;
  std::string Value;   // normalised
  std::string Source;  // "environment", "config" or "default"

  bool operator==(const SettingValue&) const = default;
};

class SettingsResolver {
 public:
  using EnvReader = std::function<std::optional<std::string>(std::string_view)>;

  SettingsResolver(CliConfig config, EnvReader env) : config_(std::move(config)), env_(std::move(env)) {}

  // Throws SettingsException when the value in effect is invalid; an invalid environment
  // value does not fall back to the file or the default.
  SettingValue Resolve(const SettingDefinition& definition) const;
  // The "host" setting as an address.
  Uri ResolveHost() const;

  // The normalised value, or SettingsException "<label> is invalid: <error>".
  static std::string Normalize(const SettingDefinition& definition, const std::optional<std::string>& value,
                               const std::string& label);

 private:
  CliConfig config_;
  EnvReader env_;
};

}  // namespace zorv
