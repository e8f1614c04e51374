#include "cli/commands.h"

#include <algorithm>
#include <string_view>

#include "cli/api/api_command.h"
#include "cli/auth/auth_command.h"
#include "cli/command.h"
#include "cli/config/config_command.h"
#include "cli/errors/errors_command.h"
#include "cli/help.h"
#include "cli/products/products_command.h"
#include "cli/skill/skill_command.h"
#include "cli/tasks/tasks_command.h"
#include "core/context.h"

namespace zorv {
namespace {

struct Group {
  std::string_view name;
  Command* (*create)(Command& parent, const CliContext& context);
  // The skill describes every command, so it needs the whole tree.
  bool alone;
};

constexpr Group kGroups[] = {
    {"auth", &AuthCommand::Create, true},         {"config", &ConfigCommand::Create, true},
    {"skill", &SkillCommand::Create, false},      {"products", &ProductsCommand::Create, true},
    {"tasks", &TasksCommand::Create, true},       {"errors", &ErrorsCommand::Create, true},
    {"api", &ApiCommand::Create, true},
};

// The options of the root are flags, so its first word is the group. Help before that
// word, a line without a group (the overview, or a usage error that shows the root's
// help) and an unknown word all show or describe the whole tree.
const Group* OnlyGroup(const std::vector<std::string>& arguments) {
  for (const std::string& token : arguments) {
    if (token == "--" || HelpSupport::IsHelpToken(token)) return nullptr;
    if (token.starts_with('-')) continue;
    for (const Group& group : kGroups)
      if (group.name == token) return group.alone ? &group : nullptr;
    return nullptr;
  }
  return nullptr;
}

// "--version", maybe with "--json": the run shows the version and nothing of the tree.
bool OnlyVersion(const std::vector<std::string>& arguments) {
  return std::ranges::find(arguments, "--version") != arguments.end() &&
         std::ranges::all_of(arguments, [](const std::string& token) {
           return token == "--version" || token == "--json";
         });
}

}  // namespace

void AddCommandGroups(Command& root, const CliContext& context) {
  for (const Group& group : kGroups) group.create(root, context);
}

void AddCommandGroupsFor(Command& root, const CliContext& context, const std::vector<std::string>& arguments) {
  if (OnlyVersion(arguments)) return;
  if (const Group* group = OnlyGroup(arguments)) {
    group->create(root, context);
    return;
  }
  AddCommandGroups(root, context);
}

}  // namespace zorv
