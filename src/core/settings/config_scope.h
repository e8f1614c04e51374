// What a command opens to read or change its settings: config.json as it is
// now, a resolver over it and the environment, and the store to save it.
#pragma once

#include "core/settings/cli_config.h"
#include "core/settings/cli_config_store.h"
#include "core/settings/settings_resolver.h"

namespace zorv {

struct CliContext;

struct ConfigScope {
  CliConfig Config;
  SettingsResolver Resolver;
  CliConfigStore Store;

  // config.json of the context's configuration folder.
  static ConfigScope Open(const CliContext& context);
  static CliConfigStore StoreFor(const CliContext& context);
};

}  // namespace zorv
