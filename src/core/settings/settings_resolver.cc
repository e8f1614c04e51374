/*
 * Picks each setting's value from the environment, then config.json, then the setting's default,
 * and passes it through the setting's normaliser. The label names the chosen source, so the error
 * for a rejected value says where the value came from.
 */
#include "core/settings/settings_resolver.h"

#include "core/errors.h"
#include "util/text.h"

namespace zorv {
namespace {

bool HasText(const std::optional<std::string>& value) { return value && !text::IsBlank(*value); }

}  // namespace

SettingValue SettingsResolver::Resolve(const SettingDefinition& definition) const {
  std::optional<std::string> value;
  std::string label;
  std::string source;
  std::optional<std::string> from_env;
  if (definition.EnvironmentVariable && env_) from_env = env_(*definition.EnvironmentVariable);
  // A blank environment value or config entry counts as unset and falls through to the next
  // source.
  if (HasText(from_env)) {
    value = from_env;
    label = "The environment variable " + *definition.EnvironmentVariable;
    source = "environment";
  } else if (std::optional<std::string> from_config = config_.Get(definition.Key); HasText(from_config)) {
    value = from_config;
    label = "The setting '" + definition.Key + "' in config.json";
    source = "config";
  } else {
    value = definition.DefaultValue;
    label = "The default of '" + definition.Key + "'";
    source = "default";
  }
  return {definition, Normalize(definition, value, label), source};
}

Uri SettingsResolver::ResolveHost() const {
  // A normalised host always parses again.
  return Uri::Parse(Resolve(CliSettings::Host()).Value).value();
}

std::string SettingsResolver::Normalize(const SettingDefinition& definition, const std::optional<std::string>& value,
                                        const std::string& label) {
  // The normaliser is called without a null check, so every definition resolved here needs one.
  NormalizeResult result = definition.Normalize(value);
  if (!result.Success) throw SettingsException(label + " is invalid: " + result.Error.value_or(""));
  return result.Value;
}

}  // namespace zorv
