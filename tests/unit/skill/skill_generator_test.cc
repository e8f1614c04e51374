/*
 * Tests the skill manifest built from a command tree and its two renderings, the Markdown skill
 * and the JSON manifest. The RealTree tests walk the full command tree, so they also cover
 * commands added later. They check that each listed command answers --help and that each listed
 * option and alias parses on its command. They also check that each named output record is
 * described once and that rendering twice gives identical text. The SkillManifest tests build a
 * small tree by hand to fix which commands are collected, the option types and the exact Markdown
 * wording, and to check the record depth limit and the path tables.
 */
#include "cli/skill/skill_generator.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "cli/command.h"
#include "cli/runner.h"
#include "unit/test_context.h"

namespace zorv::testing {
// A record that holds a vector of itself, so describing it would never end without a depth limit;
// DescribesRecordsToDepthThree uses it to see where description stops.
struct Nest {
  std::string Name;
  std::vector<Nest> Children;
  double Ratio = 0;
  std::optional<bool> Flag;
};
}  // namespace zorv::testing

// The field order here is the order Describe returns: name at index 0, children at 1, ratio at 2,
// flag at 3, as the depth test indexes them.
ZORV_RECORD(zorv::testing::Nest, Name, Children, Ratio, Flag);

namespace zorv {
namespace {

// A fresh tree is built each time because parsing leaves counts and results on the apps; the
// option test builds one per parse for this reason.
std::unique_ptr<Command> RealTree() { return RootCommandFactory::Create(testing::TestContext()); }

// Splits a command path on whitespace, so "things time add" gives {"things", "time", "add"} and
// the root's empty path gives no words.
std::vector<std::string> Words(const std::string& path) {
  std::vector<std::string> words;
  std::istringstream in(path);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The generic checks hold for every command the tree has, also those added later.
TEST(SkillManifestOfTheRealTree, EveryCommandAnswersHelp) {
  const SkillManifest manifest = SkillGenerator::BuildManifest(*RealTree());
  ASSERT_FALSE(manifest.Commands.empty());
  // The root is listed first, under the empty path.
  EXPECT_EQ(manifest.Commands.front().Path, "");
  for (const auto& command : manifest.Commands) {
    std::vector<std::string> args = Words(command.Path);
    args.push_back("--help");
    std::ostringstream out, err;
    EXPECT_EQ(CliRunner::Run(args, testing::TestContext(), Invocation{&out, &err}), 0) << command.Path;
    // For the path "auth status" this expects "Usage:\n  zorv auth status"; for the root it
    // expects only "Usage:\n  zorv".
    std::string usage = "Usage:\n  zorv" + (command.Path.empty() ? "" : " " + command.Path);
    EXPECT_NE(out.str().find(usage), std::string::npos) << command.Path << "\n" << out.str();
    if (!command.Description.empty()) {
      // Only the text before the first line feed is looked for, or the whole description if it has
      // none.
      const std::string first_line = command.Description.substr(0, command.Description.find('\n'));
      EXPECT_NE(out.str().find("Description:\n  " + first_line), std::string::npos) << command.Path;
    }
  }
}

TEST(SkillManifestOfTheRealTree, EveryListedOptionIsAcceptedByItsCommand) {
  const SkillManifest manifest = SkillGenerator::BuildManifest(*RealTree());
  // Flags take no value and integers get "1"; every other type gets "x", which an option with an
  // accepted list rejects, and the ValidationError branch below handles that.
  auto value_for = [](const std::string& type) -> std::vector<std::string> {
    if (type == "flag") return {};
    return {type == "integer" ? "1" : "x"};
  };
  size_t checked = 0;
  for (const auto& command : manifest.Commands) {
    // Base arguments hold the command's words, a "1" for each required argument and each required
    // option with a value, so a parse fails only on the option under test.
    std::vector<std::string> base = Words(command.Path);
    for (const auto& argument : command.Arguments)
      if (argument.Required) base.push_back("1");
    for (const auto& option : command.Options) {
      if (!option.Required) continue;
      base.push_back(option.Name);
      for (auto& v : value_for(option.Type)) base.push_back(v);
    }
    std::vector<ManifestOption> options = command.Options;
    // Global options such as --json are tried on every command as well as its own options.
    options.insert(options.end(), manifest.GlobalOptions.begin(), manifest.GlobalOptions.end());
    for (const auto& option : options) {
      std::vector<std::string> names = option.Aliases;
      // The primary name is tried first, then each alias.
      names.insert(names.begin(), option.Name);
      for (const auto& name : names) {
        auto tree = RealTree();
        std::vector<std::string> args = base;
        args.push_back(name);
        for (auto& v : value_for(option.Type)) args.push_back(v);
        // CLI11's vector overload of parse takes the arguments in reverse order, last one first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        try {
          tree->parse(reversed);
        } catch (const CLI::ValidationError& e) {
          // A value outside the option's accepted list: the option itself was taken.
          EXPECT_TRUE(std::string(e.what()).starts_with(name + ":") ||
                      std::string(e.what()).starts_with(option.Name + ":"))
              << command.Path << " " << name << ": " << e.what();
          ++checked;
          continue;
        }
        // The deepest subcommand the arguments reached must be the command whose path is listed.
        Command* chosen = CliRunner::DeepestNamed(*tree, args, args.size());
        EXPECT_EQ(chosen->Path(), Words(command.Path));
        // Follows the chain of parsed subcommands from the root, taking the first at each level,
        // and requires that no app kept unmatched arguments.
        for (const CLI::App* app = tree.get(); app;) {
          EXPECT_TRUE(app->remaining(false).empty()) << command.Path << " " << name;
          auto subs = app->get_subcommands();
          app = subs.empty() ? nullptr : subs.front();
        }
        // The option is looked up by the exact name used, alias or primary, and must have been
        // seen exactly once.
        const CLI::Option* parsed = chosen->get_option_no_throw(name);
        ASSERT_NE(parsed, nullptr) << command.Path << " " << name;
        EXPECT_EQ(parsed->count(), 1u) << command.Path << " " << name;
        ++checked;
      }
    }
  }
  // --json alone gives one check per command, so a strict excess proves that at least one more
  // name was tried somewhere.
  EXPECT_GT(checked, manifest.Commands.size());
}

TEST(SkillManifestOfTheRealTree, OutputsAreTheRecordsTheCommandsName) {
  const SkillManifest manifest = SkillGenerator::BuildManifest(*RealTree());
  std::set<std::string> outputs;
  for (const auto& output : manifest.Outputs) {
    // insert returns false in second for a name already present, which flags a record described
    // twice.
    EXPECT_TRUE(outputs.insert(output.Name).second) << "described once: " << output.Name;
    EXPECT_FALSE(output.Properties.empty()) << output.Name;
  }
  std::set<std::string> named;
  for (const auto& command : manifest.Commands) {
    // A command names either an output record or a free-form result, never both.
    EXPECT_FALSE(command.Output && command.Result) << command.Path;
    if (command.Output) named.insert(*command.Output);
  }
  // Described outputs and outputs named by commands must match exactly: no record is unused and
  // none is missing.
  EXPECT_EQ(named, outputs);
  EXPECT_EQ(manifest.Outputs.front().Name, "OverviewOutput");
  EXPECT_EQ(manifest.GlobalOptions.size(), 1u);
  EXPECT_EQ(manifest.GlobalOptions.at(0).Name, "--json");
  EXPECT_EQ(manifest.GlobalOptions.at(0).Type, "flag");
}

TEST(SkillManifestOfTheRealTree, RenderingIsRepeatableWithLineFeedsOnly) {
  // Each text is rendered from a fresh tree and manifest twice, and both renderings must be
  // byte-equal.
  const std::string skill = SkillGenerator::RenderSkill(SkillGenerator::BuildManifest(*RealTree()));
  const std::string manifest = SkillGenerator::RenderManifest(SkillGenerator::BuildManifest(*RealTree()));
  EXPECT_EQ(SkillGenerator::RenderSkill(SkillGenerator::BuildManifest(*RealTree())), skill);
  EXPECT_EQ(SkillGenerator::RenderManifest(SkillGenerator::BuildManifest(*RealTree())), manifest);
  // Each text ends with exactly one line feed: the last character is '\n' and the one before it is
  // not.
  for (const std::string* text : {&skill, &manifest}) {
    EXPECT_EQ(text->find('\r'), std::string::npos);
    ASSERT_GE(text->size(), 2u);
    EXPECT_EQ(text->back(), '\n');
    EXPECT_NE((*text)[text->size() - 2], '\n');
  }
  EXPECT_EQ(manifest.find('\''), std::string::npos) << "HTML-sensitive characters are escaped";
  EXPECT_NE(manifest.find("\\u0027"), std::string::npos);
}

TEST(SkillManifest, CollectsLeavesAndTheRootWithTheirOwnListedOptions) {
  Command root("zorv", "Root.");
  root.AddGlobalFlag("--json", "JSON.");
  root.set_version_flag("--version", "1");
  Command* group = root.AddCommand("things", "Things.");
  Command* list = group->AddCommand("list", "List.");
  list->AddInt("--limit", "Rows.");
  list->AddFlag("--all", "All.");
  // group("") hides an option, so --secret is absent from the expected options of "things list".
  list->AddText("--secret", "Hidden.")->group("");
  Command* time = group->AddCommand("time", "");
  Command* add = time->AddCommand("add", "Add.\r\nMore.");
  add->AddArgument("task", "Task.");
  add->AddArgument("note", "", false);
  add->AddTexts("-t,--target", "Targets.")->required();
  add->AddText("--when", "When.");
  // A hidden command is not collected, and neither are the groups "things" and "things time",
  // which only hold subcommands.
  root.AddCommand("hidden", "")->group("");

  const SkillManifest m = SkillGenerator::BuildManifest(root);
  std::vector<std::string> paths;
  for (const auto& c : m.Commands) paths.push_back(c.Path);
  EXPECT_EQ(paths, (std::vector<std::string>{"", "things list", "things time add"}));
  // The root's --json goes to GlobalOptions and its version flag is not listed, so its own options
  // are empty.
  EXPECT_TRUE(m.Commands[0].Options.empty());
  EXPECT_EQ(m.Commands[0].Output, "OverviewOutput");
  EXPECT_EQ(m.GlobalOptions, (std::vector<ManifestOption>{{"--json", {}, "flag", "JSON.", false}}));
  EXPECT_EQ(m.Commands[1].Options, (std::vector<ManifestOption>{{"--limit", {}, "integer", "Rows.", false},
                                                                  {"--all", {}, "flag", "All.", false}}));
  EXPECT_EQ(m.Commands[1].Output, std::nullopt);
  EXPECT_EQ(m.Commands[1].Result, std::nullopt);
  EXPECT_EQ(m.Commands[2].Arguments,
            (std::vector<ManifestArgument>{{"task", "Task.", true}, {"note", "", false}}));
  // "-t,--target" becomes the name --target with the alias -t, AddTexts gives "string[]", and
  // required() sets Required.
  EXPECT_EQ(m.Commands[2].Options, (std::vector<ManifestOption>{{"--target", {"-t"}, "string[]", "Targets.", true},
                                                                  {"--when", {}, "string", "When.", false}}));

  const std::string skill = SkillGenerator::RenderSkill(m);
  // A command with neither Output nor Result gets the "no fixed `--json` shape" line, and a flag
  // is shown without a type.
  EXPECT_NE(skill.find("### `zorv things list [options]`\n\nList.\n\n- `--limit` `<integer>`: Rows.\n- `--all`: All.\n\n"
                       "Result: no fixed `--json` shape (bare value, response body or document, see the rules "
                       "above).\n\n"),
            std::string::npos)
      << skill;
  // The "\r\n" in the description comes out as "\n". Required arguments appear in angle brackets
  // and optional ones in square brackets, and an empty description leaves nothing after ": ".
  EXPECT_NE(skill.find("### `zorv things time add <task> [note] [options]`\n\nAdd.\nMore.\n\n- `<task>`: Task.\n"
                       "- `<note>` (optional): \n- `--target`, `-t` `<string[]>` (required): Targets.\n"
                       "- `--when` `<string>`: When.\n\n"),
            std::string::npos)
      << skill;
  EXPECT_NE(skill.find("### `zorv`\n\nRoot.\n\nResult with `--json`: [OverviewOutput](#overviewoutput).\n\n"),
            std::string::npos);
  EXPECT_NE(skill.find("| Exit code | Name | `error.code` | Meaning |\n| --- | --- | --- | --- |\n"
                       "| 0 | Success |  | The command succeeded. |\n| 1 | Error | `error` | "),
            std::string::npos);
  // The skill ends with the last exit-code row, 130, with no blank line after it.
  EXPECT_TRUE(skill.ends_with("| 130 | Cancelled | `cancelled` | The command was cancelled. |\n"));
  // Nested record fields are indented by two spaces under their parent.
  EXPECT_NE(skill.find("### OverviewOutput\n\n- `version`: string\n- `build`: string\n- `host`: object\n"
                       "  - `url`: string\n  - `source`: string\n"),
            std::string::npos);
  EXPECT_NE(skill.find("- `latencyMs`: integer?\n"), std::string::npos);
  EXPECT_NE(skill.find("- `nextSteps`: array of string\n\n## Exit codes"), std::string::npos);
}

TEST(SkillManifest, DescribesRecordsToDepthThree) {
  // Depth starts at 0; the loop below follows the children field three levels down.
  const auto props = SkillGenerator::Describe(meta::RecordTraits<testing::Nest>::Info(), 0);
  ASSERT_EQ(props.size(), 4u);
  EXPECT_EQ(props[0], (ManifestProperty{"name", "string", std::nullopt}));
  // The test expects the double Ratio to be described as "object".
  EXPECT_EQ(props[2], (ManifestProperty{"ratio", "object", std::nullopt}));
  EXPECT_EQ(props[3], (ManifestProperty{"flag", "boolean?", std::nullopt}));
  const ManifestProperty* children = &props[1];
  for (int depth = 0; depth < 3; ++depth) {
    EXPECT_EQ(children->Type, "array of objects");
    ASSERT_TRUE(children->Properties) << depth;
    children = &children->Properties->at(1);
  }
  // At the fourth level the children field is still named and typed, but its Properties are no
  // longer expanded.
  EXPECT_EQ(*children, (ManifestProperty{"children", "array of objects", std::nullopt}));
}

TEST(SkillManifest, ResultTablesByPath) {
  EXPECT_EQ(SkillGenerator::OutputOf("auth status")->name, "AuthStatusOutput");
  // A path with no entry in the table gives nullptr.
  EXPECT_EQ(SkillGenerator::OutputOf("api"), nullptr);
  EXPECT_EQ(SkillGenerator::OutputOf("skill show"), nullptr);
  ASSERT_NE(SkillGenerator::ResultOf("tasks list"), nullptr);
  // "tasks list" and "errors list" share the same result description.
  EXPECT_EQ(*SkillGenerator::ResultOf("tasks list"), *SkillGenerator::ResultOf("errors list"));
  // A group path such as "tasks" has no result of its own.
  EXPECT_EQ(SkillGenerator::ResultOf("tasks"), nullptr);
  const auto& codes = SkillGenerator::ExitCodes();
  std::vector<int> numbers;
  for (const auto& c : codes) numbers.push_back(c.Code);
  // Exit codes are listed in ascending order, and code 0 has no error.code.
  EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 3, 4, 5, 130}));
  EXPECT_EQ(codes.front().ErrorCode, std::nullopt);
}

}  // namespace
}  // namespace zorv
