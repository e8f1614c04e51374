#include "cli/commands.h"

#include "cli/command.h"
#include "core/context.h"

namespace zorv {

void AddCommandGroups(Command& root, const CliContext& context) {
  (void)root;
  (void)context;
}

}  // namespace zorv
