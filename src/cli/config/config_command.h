// `zorv config`: show, list, store and remove settings.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "cli/config/config_output.h"
#include "core/settings/config_scope.h"
#include "util/palette.h"

namespace zorv {

class Command;
struct CliContext;
struct ParseResult;

namespace ConfigCommand {

Command* Create(Command& parent, const CliContext& context);

// The table's row for `key` (any case), or a usage failure naming the known keys.
const SettingDefinition& FindSetting(std::string_view key);

// Opens the settings and runs `action` inside the command wrapper; exit code 0 when it returns.
int Run(const CliContext& context, const ParseResult& result, const std::function<void(ConfigScope&)>& action);

SettingOutput ToOutput(const SettingValue& value);
// "key = value (source)", or "(not set)" for an empty value.
std::string Line(const SettingValue& value, const Palette& palette);
// One line on standard output: the SettingOutput document with --json, else `text`.
void Write(const ParseResult& result, const SettingValue& value, const std::string& text);

}  // namespace ConfigCommand
}  // namespace zorv
