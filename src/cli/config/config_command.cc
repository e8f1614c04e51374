/*
 * Builds the `config` group with its get, list, set and unset subcommands. Each one runs through
 * Run, which opens a ConfigScope inside CommandSupport::ExecuteAsync and gives exit code 0 when
 * the action returns. Reads resolve through scope.Resolver. Writes go through SaveAndReport, which
 * edits the stored file inside scope.Store.Update and then resolves again from a fresh Load.
 * FindSetting turns a typed key into its definition or into a usage failure, and Write chooses
 * between JSON and text output according to --json.
 */
#include "cli/config/config_command.h"

#include <ostream>

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/help.h"
#include "core/context.h"
#include "core/errors.h"
#include "util/utf8.h"

namespace zorv::ConfigCommand {
namespace {

constexpr const char* kKeyDescription = "Name of the setting.";

// The change applies to the file as it is when saved, so other settings saved meanwhile stay.
// Resolving before saving keeps the file as it was when the value in effect is invalid
// (for example a bad ZORV_HOST): a failed command changes nothing.
void SaveAndReport(const CliContext& context, const ParseResult& result, ConfigScope& scope,
                   const SettingDefinition& definition, const std::function<CliConfig(const CliConfig&)>& change) {
  // The lambda receives the stored config as it is at update time and returns the changed copy; if
  // Resolve throws, nothing is returned for storing.
  scope.Store.Update([&](const CliConfig& now) {
    CliConfig changed = change(now);
    // The resolved value is discarded; the call is there only so that an invalid value in effect
    // throws before the change is handed back.
    SettingsResolver(changed, context.GetEnvironmentVariable).Resolve(definition);
    return std::optional<CliConfig>(changed);
  });
  // The value is resolved from a fresh Load rather than from the changed copy, so the report shows
  // what the file holds after the update, still seen through the environment reader.
  SettingValue value = SettingsResolver(scope.Store.Load(), context.GetEnvironmentVariable).Resolve(definition);
  Write(result, value, Line(value, context.OutputPalette()));
}

void AddGet(Command& group, const CliContext& context) {
  Command* get = group.AddCommand("get", "Print the effective value of a setting (value only, for scripts).");
  CLI::Option* key = get->AddArgument("key", kKeyDescription);
  // The context is copied into the action, which runs after AddGet has returned.
  get->SetAction([context, key](const ParseResult& result) {
    return Run(context, result, [&](ConfigScope& scope) {
      // An unknown key throws a usage failure inside FindSetting, so Resolve only ever sees a
      // known definition.
      SettingValue value = scope.Resolver.Resolve(FindSetting(*ParseResult::Text(key)));
      // Text output is the bare value for scripts, with no key or source, and an empty value
      // prints as an empty line rather than Line's "(not set)".
      Write(result, value, utf8::ForTerminal(value.Value));
    });
  });
}

void AddList(Command& group, const CliContext& context) {
  Command* list = group.AddCommand("list", "List all settings with their effective value and where it comes from.");
  list->SetAction([context](const ParseResult& result) {
    return Run(context, result, [&](ConfigScope& scope) {
      std::vector<SettingValue> values;
      // Every setting is resolved before anything is written, so a failing Resolve leaves standard
      // output empty.
      for (const auto& definition : CliSettings::All()) values.push_back(scope.Resolver.Resolve(definition));
      if (result.Json()) {
        // The JSON document pairs the settings file path with one SettingOutput per setting, in
        // the order of CliSettings::All.
        SettingsListOutput output{scope.Store.Path(), {}};
        for (const auto& value : values) output.Settings.push_back(ToOutput(value));
        result.Out() << JsonDocument(output);
        return;
      }
      const Palette palette = context.OutputPalette();
      result.Out() << palette.Dim("Settings file:") << ' ' << utf8::ForTerminal(scope.Store.Path()) << '\n';
      for (const auto& value : values) result.Out() << Line(value, palette) << '\n';
    });
  });
}

void AddSet(Command& group, const CliContext& context) {
  Command* set = group.AddCommand("set", "Store a setting in config.json.");
  CLI::Option* key = set->AddArgument("key", kKeyDescription);
  CLI::Option* new_value = set->AddArgument("value", "New value.");
  set->SetAction([context, key, new_value](const ParseResult& result) {
    return Run(context, result, [&](ConfigScope& scope) {
      const SettingDefinition& definition = FindSetting(*ParseResult::Text(key));
      NormalizeResult normalized = definition.Normalize(ParseResult::Text(new_value));
      // The message uses definition.Key, the table's spelling, even when the user typed the key in
      // another case; with no error text it ends in ": ".
      if (!normalized.Success)
        throw CliException::Usage("Invalid value for '" + definition.Key + "': " + normalized.Error.value_or(""));
      SaveAndReport(context, result, scope, definition,
                    [&](const CliConfig& now) { return now.With(definition.Key, normalized.Value); });
    });
  });
}

void AddUnset(Command& group, const CliContext& context) {
  Command* unset = group.AddCommand("unset", "Remove a setting from config.json, so the default applies again.");
  CLI::Option* key = unset->AddArgument("key", kKeyDescription);
  unset->SetAction([context, key](const ParseResult& result) {
    return Run(context, result, [&](ConfigScope& scope) {
      const SettingDefinition& definition = FindSetting(*ParseResult::Text(key));
      // After removal, the report shows whatever the resolver now gives for the key, such as its
      // default.
      SaveAndReport(context, result, scope, definition,
                    [&](const CliConfig& now) { return now.Without(definition.Key); });
    });
  });
}

}  // namespace

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("config", "Show and change the CLI settings.");
  AddGet(*group, context);
  AddList(*group, context);
  AddSet(*group, context);
  AddUnset(*group, context);
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

const SettingDefinition& FindSetting(std::string_view key) {
  if (const SettingDefinition* definition = CliSettings::Find(key)) return *definition;
  std::string known;
  // Joins every known key with ", ", so keys a and b produce "a, b".
  for (const auto& definition : CliSettings::All()) known += (known.empty() ? "" : ", ") + definition.Key;
  throw CliException::Usage("Unknown setting '" + std::string(key) + "'. Known settings: " + known + ".");
}

int Run(const CliContext& context, const ParseResult& result, const std::function<void(ConfigScope&)>& action) {
  // The scope is opened inside the body, so a failure to read the settings comes out through the
  // wrapper's error output and exit codes.
  return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
    ConfigScope scope = ConfigScope::Open(context);
    action(scope);
    return ExitCodes::Success;
  });
}

SettingOutput ToOutput(const SettingValue& value) {
  const SettingDefinition& d = value.Definition;
  // The fields are given in SettingOutput's declared order: Key, Value, Source, DefaultValue,
  // Description.
  return {d.Key, value.Value, value.Source, d.DefaultValue, d.Description};
}

std::string Line(const SettingValue& value, const Palette& palette) {
  std::string shown = value.Value.empty() ? "(not set)" : utf8::ForTerminal(value.Value);
  return palette.Cyan(value.Definition.Key) + " = " + palette.Bold(shown) + " " +
         palette.Dim("(" + value.Source + ")");
}

void Write(const ParseResult& result, const SettingValue& value, const std::string& text) {
  // In JSON mode `text` is ignored and the whole SettingOutput document is written.
  if (result.Json()) {
    result.Out() << JsonDocument(ToOutput(value));
  } else {
    result.Out() << text << '\n';
  }
}

}  // namespace zorv::ConfigCommand
