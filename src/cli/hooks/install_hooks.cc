/*
 * Runs the installer hooks and keeps the PATH block of ~/.profile. Run recognises the hook
 * argument, builds a default context and requires a home folder. It then either takes the install
 * folder off PATH, or puts it on and installs the agent skill. Any exception becomes an error
 * message and exit code. EditUserPath reads the profile's block, lets an editor function compute
 * the new PATH value, and rewrites or removes the file only when that value changes.
 */
#include "cli/hooks/install_hooks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>

#include "cli/command_support.h"
#include "cli/console.h"
#include "cli/hooks/profile_path_block.h"
#include "cli/hooks/user_path_editor.h"
#include "cli/runner.h"
#include "cli/skill/skill_installer.h"
#include "core/settings/cli_paths.h"
#include "util/atomic_file.h"

namespace zorv::InstallHooks {
namespace {

// Keeps all permission bits of an existing file (07777 includes setuid, setgid and sticky) across
// the rewrite. When stat fails, for instance because there is no file yet, the fallback applies.
mode_t ModeOf(const std::string& file, mode_t fallback) {
  struct stat st {};
  return stat(file.c_str(), &st) == 0 ? (st.st_mode & 07777) : fallback;
}

// PATH is edited first; skill failures are swallowed inside InstallAgentSkill, so they never undo
// it.
void AfterInstall(const CliContext& context) {
  AddInstallDirectoryToPath(context.HomeDirectory, InstallDirectory());
  InstallAgentSkill(context);
}

}  // namespace

bool IsHookCall(const std::vector<std::string>& arguments) {
  return !arguments.empty() && arguments.front().starts_with(kPrefix);
}

std::optional<int> Run(const std::vector<std::string>& arguments) {
  if (!IsHookCall(arguments)) return std::nullopt;
  const std::string& hook = arguments.front();
  try {
    // The first-run hook does nothing and succeeds. Any other argument with the prefix returns
    // nullopt, so the normal command run handles it.
    if (hook == kAfterInstall || hook == kAfterUpdate || hook == kBeforeUninstall) {
      CliContext context = CreateDefaultContext();
      CliPaths::RequireHomeFolder(context.HomeDirectory, "Set HOME.");
      if (hook == kBeforeUninstall)
        RemoveInstallDirectoryFromPath(context.HomeDirectory, InstallDirectory());
      else
        AfterInstall(context);
    } else if (hook != kFirstRun) {
      return std::nullopt;
    }
  } catch (const std::exception& e) {
    // No context may exist when the failure happens, so the palette is built directly for the
    // error stream.
    const Palette palette(ConsoleColors::IsSupported(true));
    return CommandSupport::WriteError(std::cerr, false, "error", e.what(), ExitCodes::Error, &palette);
  }
  return ExitCodes::Success;
}

void EditUserPath(const PathEdit& edit, const std::string& home, const std::string& folder) {
  // A linked profile (a dotfiles checkout, say) stays a link: the atomic write replaces what it names.
  const std::string file = (std::filesystem::path(home) / ".profile").string();
  const std::optional<std::string> profile = ReadFileIfExists(file);
  const std::optional<std::string> current = ProfilePathBlock::Read(profile.value_or(""), file);
  const std::string updated = edit(current, folder);
  // When the value is unchanged, the file is left alone; adding a folder already on PATH writes
  // nothing.
  if (updated == current.value_or("")) return;
  const std::optional<std::string> content = ProfilePathBlock::Write(profile, updated, file);
  // Write gives nullopt only when removing the block would leave empty a file the installer
  // created.
  if (content)
    WriteFileAtomically(file, *content, ModeOf(file, 0644));
  else
    std::filesystem::remove(FollowLinks(file));  // what the install created; a link stays as it was before
}

void AddInstallDirectoryToPath(const std::string& home, const std::string& folder) {
  // ":" splits PATH entries and the block is one line, so such a folder cannot be added.
  if (folder.find_first_of(":\n\r") != std::string::npos)
    throw std::runtime_error("Cannot put '" + folder + "' on the PATH: the folder name holds ':' or a line break.");
  EditUserPath(&UserPathEditor::Add, home, folder);
}

void RemoveInstallDirectoryFromPath(const std::string& home, const std::string& folder) {
  EditUserPath(&UserPathEditor::Remove, home, folder);
}

void InstallAgentSkill(const CliContext& context) {
  // The program is installed whatever happens to the skill: `zorv skill install` can repair it later.
  try {
    std::unique_ptr<Command> root = RootCommandFactory::Create(context);
    SkillInstaller::InstallAll(context, *root, {}, std::nullopt);
  } catch (const std::exception&) {
  }
}

std::string InstallDirectory() {
  std::error_code ec;
  // Reads the Linux /proc link of the running process; where it is missing, the hook fails with
  // this error.
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) throw std::system_error(ec, "Cannot find the folder of the zorv executable");
  return exe.parent_path().string();
}

}  // namespace zorv::InstallHooks
