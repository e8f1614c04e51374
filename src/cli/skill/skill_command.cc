/*
 * Builds the `zorv skill` group with install, show and status. install and status each get their
 * own -t/--target and --dir options. install writes the skill through SkillInstaller, and status
 * inspects each resolved folder; both report through Write. show renders the skill or its manifest
 * from the run's root command. Write prints JSON with the CLI version and an overall up-to-date
 * flag, or it prints an aligned table that ends with a repair command when a folder is behind.
 */
#include "cli/skill/skill_command.h"

#include <algorithm>
#include <ostream>

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/help.h"
#include "cli/list/list_options.h"
#include "cli/skill/skill_generator.h"
#include "cli/skill/skill_installer.h"
#include "cli/version.h"
#include "core/context.h"
#include "util/utf8.h"

namespace zorv::SkillCommand {
namespace {

// The option pointers are copied into each action and are read only when that action runs.
struct TargetOptions {
  CLI::Option* target;
  CLI::Option* dir;

  std::vector<std::string> Names() const { return ParseResult::Texts(target); }
  std::optional<std::string> Folder() const { return ParseResult::Text(dir); }
};

TargetOptions CreateTargetOptions(Command& command) {
  return {command.AddTexts("-t,--target",
                           "Skills folder of an agent: claude (~/.claude/skills), agents (~/.agents/skills, read by "
                           "Codex), copilot (~/.copilot/skills) or cursor (~/.cursor/skills). Can be repeated. "
                           "Default: all."),
          command.AddText("--dir", "Skills folder to use instead of the targets. The skill goes into its 'zorv' "
                                   "subfolder.")};
}

// Every skill action returns success unless its body throws, in which case ExecuteAsync handles
// the exception.
int Run(const CliContext& context, const ParseResult& result, const std::function<void()>& body) {
  return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
    body();
    return ExitCodes::Success;
  });
}

void CreateInstall(Command& group, const CliContext& context) {
  Command* install = group.AddCommand("install", "Write the skill of this version to the folders agents read skills from.");
  TargetOptions options = CreateTargetOptions(*install);
  install->SetAction([context, options](const ParseResult& result) {
    return Run(context, result, [&] {
      auto targets = SkillInstaller::InstallAll(context, *result.root, options.Names(), options.Folder());
      // The repair hint here is the plain install command.
      Write(context, result, targets, "Installed the zorv skill", "zorv skill install");
    });
  });
}

void CreateShow(Command& group, const CliContext& context) {
  Command* show = group.AddCommand("show", "Print the skill of this version (SKILL.md, or the manifest with --json).");
  show->SetAction([context](const ParseResult& result) {
    return Run(context, result, [&] {
      // The manifest is built from the whole parsed root, not just this group.
      const SkillManifest manifest = SkillGenerator::BuildManifest(*result.root);
      result.Out() << (result.Json() ? SkillGenerator::RenderManifest(manifest) : SkillGenerator::RenderSkill(manifest));
    });
  });
}

void CreateStatus(Command& group, const CliContext& context) {
  Command* status = group.AddCommand("status", "Check whether the installed skill matches this version.");
  TargetOptions options = CreateTargetOptions(*status);
  status->SetAction([context, options](const ParseResult& result) {
    return Run(context, result, [&] {
      std::vector<SkillTargetOutput> targets;
      // ResolveTargets yields target and path pairs, and each pair is inspected in turn.
      for (const auto& [target, path] : SkillInstaller::ResolveTargets(context, options.Names(), options.Folder()))
        targets.push_back(SkillInstaller::Inspect(target, path));
      Write(context, result, targets, "The zorv skill", RepairCommand(options.Names(), options.Folder()));
    });
  });
}

}  // namespace

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("skill", "Install and check the skill for AI agents.");
  CreateInstall(*group, context);
  CreateShow(*group, context);
  CreateStatus(*group, context);
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

std::string StateColor(const std::string& state) {
  // ANSI color codes: 32 green for an up-to-date skill, 1;31 bold red for an unreadable one, 33
  // yellow for any other state.
  if (SkillInstaller::IsUpToDate(state)) return "32";
  if (state == "unreadable") return "1;31";
  return "33";
}

std::string RepairCommand(const std::vector<std::string>& names, const std::optional<std::string>& folder) {
  std::vector<std::string> words = {"zorv", "skill", "install"};
  // --dir wins and the target names are dropped; names {"claude", "cursor"} with no folder give
  // "zorv skill install --target claude --target cursor", and no names give the bare install.
  if (folder)
    words.insert(words.end(), {"--dir", *folder});
  else
    for (const auto& name : names) words.insert(words.end(), {"--target", name});
  return ListOptions::CommandLine(words);
}

void Write(const CliContext& context, const ParseResult& result, const std::vector<SkillTargetOutput>& targets,
           const std::string& title, const std::string& repair) {
  // std::all_of is true on an empty list, so no folders counts as up to date and prints no hint.
  const bool up_to_date = std::all_of(targets.begin(), targets.end(),
                                      [](const auto& t) { return SkillInstaller::IsUpToDate(t.State); });
  if (result.Json()) {
    result.Out() << JsonDocument(SkillTargetsOutput{CliVersion::Value(), up_to_date, targets});
    return;
  }
  const Palette palette = context.OutputPalette();
  const std::string& version = CliVersion::Value();
  // The widths of the longest target and the longest state align the columns.
  size_t target_width = 0, state_width = 0;
  for (const auto& t : targets) {
    target_width = std::max(target_width, t.Target.size());
    state_width = std::max(state_width, t.State.size());
  }
  std::ostream& out = result.Out();
  out << palette.Bold(title) << ' ' << palette.Dim(version) << '\n';
  for (const auto& t : targets) {
    std::string name = t.Target;
    // Only pads, since target_width is at least the size of every target.
    name.resize(target_width, ' ');
    out << "  " << palette.Cyan(name) << "  " << palette.Wrap(StateColor(t.State), t.State)
        << std::string(state_width - t.State.size(), ' ') << "  " << utf8::ForTerminal(t.Path);
    // The previous version is shown only when it differs from this one.
    if (t.InstalledVersion && *t.InstalledVersion != version)
      out << ' ' << palette.Dim("(was " + utf8::ForTerminal(*t.InstalledVersion) + ")");
    out << '\n';
  }
  if (!up_to_date)
    out << palette.Yellow("Not up to date.") << " Run " << palette.Cyan(utf8::ForTerminal(repair)) << " to update it.\n";
}

}  // namespace zorv::SkillCommand
