#include "cli/commands.h"

#include "cli/command.h"
#include "cli/config/config_command.h"
#include "core/context.h"

namespace zorv {

void AddCommandGroups(Command& root, const CliContext& context) {
  ConfigCommand::Create(root, context);
}

}  // namespace zorv
