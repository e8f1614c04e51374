// The known settings: key, description, environment variable, default and
// the normaliser that checks a value and gives its stored form.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

struct NormalizeResult {
  bool Success = false;
  std::string Value;
  std::optional<std::string> Error;
};

using SettingNormalizer = NormalizeResult (*)(const std::optional<std::string>& value);

struct SettingDefinition {
  std::string Key;
  std::string Description;
  std::optional<std::string> EnvironmentVariable;
  std::optional<std::string> DefaultValue;
  SettingNormalizer Normalize = nullptr;

  bool operator==(const SettingDefinition&) const = default;
};

namespace CliSettings {

// The maker's production portal.
inline constexpr std::string_view kDefaultHost = "https://zorv.orvane.com";

// In table order: host, product.
const std::vector<SettingDefinition>& All();
const SettingDefinition& Host();
const SettingDefinition& Product();
// The row whose key equals `key` ignoring case; nullptr when none.
const SettingDefinition* Find(std::string_view key);

NormalizeResult NormalizeHost(const std::optional<std::string>& value);
NormalizeResult NormalizeProduct(const std::optional<std::string>& value);

}  // namespace CliSettings
}  // namespace zorv
