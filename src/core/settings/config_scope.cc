/*
 * Loads config.json from the context's configuration folder once and builds the resolver over that
 * same copy, so the scope's config and its resolver see the same state.
 */
#include "core/settings/config_scope.h"

#include "core/context.h"
#include "core/settings/cli_paths.h"

namespace zorv {

CliConfigStore ConfigScope::StoreFor(const CliContext& context) {
  return CliConfigStore(CliPaths::Absolute("config.json", context.ConfigDirectory));
}

ConfigScope ConfigScope::Open(const CliContext& context) {
  CliConfigStore store = StoreFor(context);
  CliConfig config = store.Load();
  return {config, SettingsResolver(config, context.GetEnvironmentVariable), std::move(store)};
}

}  // namespace zorv
