#include "core/settings/config_scope.h"

#include "core/context.h"
#include "core/settings/cli_paths.h"

namespace zorv {

ConfigScope ConfigScope::Open(const CliContext& context) {
  CliConfigStore store(CliPaths::Absolute("config.json", context.ConfigDirectory));
  CliConfig config = store.Load();
  return {config, SettingsResolver(config, context.GetEnvironmentVariable), std::move(store)};
}

}  // namespace zorv
