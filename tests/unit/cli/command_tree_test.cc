#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cli/command.h"
#include "cli/help.h"
#include "cli/runner.h"
#include "cli/skill/skill_generator.h"
#include "unit/test_context.h"

namespace zorv {
namespace {

// Help of a command and of everything below it, with the paths.
std::string HelpOfAll(const Command& command) {
  std::string all = HelpSupport::Render(command, 80);
  for (const Command* sub : command.Subcommands()) all += HelpOfAll(*sub);
  return all;
}

std::vector<std::string> Names(const Command& command) {
  std::vector<std::string> names;
  for (const Command* sub : command.Subcommands()) names.push_back(sub->get_name());
  return names;
}

// A run builds only the group its line names, and that group is the one of the whole tree.
TEST(CommandTree, AGroupNamedAloneIsBuiltAsInTheWholeTree) {
  const CliContext context = testing::TestContext();
  const auto whole = RootCommandFactory::Create(context);
  ASSERT_EQ(Names(*whole), (std::vector<std::string>{"auth", "config", "skill", "products", "tasks", "errors", "api"}));
  for (const Command* group : whole->Subcommands()) {
    const std::string name = group->get_name();
    const auto alone = RootCommandFactory::Create(context, {"--json", name, "list", "--bogus"});
    if (name == "skill") {
      EXPECT_EQ(Names(*alone), Names(*whole)) << "the skill describes every command";
      continue;
    }
    ASSERT_EQ(Names(*alone), std::vector<std::string>{name});
    EXPECT_EQ(HelpOfAll(*alone->Subcommands().front()), HelpOfAll(*group)) << name;
  }
}

// What shows or describes the root sees every group: help before the group word (also
// with --version), a usage error of the root, a line that names no group, and the skill.
TEST(CommandTree, RunsThatShowTheWholeTreeSeeAllOfIt) {
  const CliContext context = testing::TestContext();
  const auto whole = RootCommandFactory::Create(context);
  const std::string help = HelpSupport::Render(*whole, 0);
  auto run = [&](const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliRunner::Run(args, context, Invocation{&out, &err});
    return std::make_pair(out.str(), err.str());
  };
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help", "tasks"}, {"-h", "api", "GET"}, {"--json", "-?", "auth"}, {"-h"}, {"--version", "-h"}}) {
    EXPECT_EQ(run(args).first, help) << args.front() << " " << args.back();
  }
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--bogus"}, {"taks", "list"}, {"--", "tasks"}}) {
    const std::string err = run(args).second;
    EXPECT_TRUE(err.ends_with("\n\n" + help)) << args.front() << "\n" << err;
  }
  EXPECT_EQ(run({"skill", "show", "--json"}).first,
            SkillGenerator::RenderManifest(SkillGenerator::BuildManifest(*whole)));
}

}  // namespace
}  // namespace zorv
