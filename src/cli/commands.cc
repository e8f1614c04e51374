#include "cli/commands.h"

#include "cli/api/api_command.h"
#include "cli/auth/auth_command.h"
#include "cli/command.h"
#include "cli/config/config_command.h"
#include "cli/errors/errors_command.h"
#include "cli/products/products_command.h"
#include "cli/skill/skill_command.h"
#include "cli/tasks/tasks_command.h"
#include "core/context.h"

namespace zorv {

void AddCommandGroups(Command& root, const CliContext& context) {
  AuthCommand::Create(root, context);
  ConfigCommand::Create(root, context);
  SkillCommand::Create(root, context);
  ProductsCommand::Create(root, context);
  TasksCommand::Create(root, context);
  ErrorsCommand::Create(root, context);
  ApiCommand::Create(root, context);
}

}  // namespace zorv
