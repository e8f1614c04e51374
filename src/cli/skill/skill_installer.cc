/*
 * Decides which skill folders to write, renders the skill once, and writes SKILL.md plus the JSON
 * manifest into each folder; it also reports per folder whether an installed copy matches the
 * running version. ResolveTargets checks every input before any file is touched. Install calls
 * Inspect first, compares both existing files with the new texts, and rewrites them only when they
 * differ. Inspect reads the manifest's "version" string and compares it with CliVersion. The
 * states produced are missing, unreadable, current, outdated, installed, updated and unchanged;
 * IsUpToDate accepts the last three and current.
 */
#include "cli/skill/skill_installer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "cli/skill/skill_generator.h"
#include "cli/version.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/settings/cli_paths.h"
#include "util/atomic_file.h"
#include "util/json.h"
#include "util/text.h"

namespace zorv::SkillInstaller {
namespace {

namespace fs = std::filesystem;

// Avoids a double slash at the root: Join("/", "x") gives "/x", and Join("/home/a", "x") gives
// "/home/a/x".
std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

// Anything stat finds that is not a directory counts, with symlinks followed; a failing stat gives
// false.
bool IsFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// A file as UTF-8 text; a byte-order mark is skipped. None when it is missing, is no regular
// file (a FIFO would never end the read) or is longer than any skill file.
std::optional<std::string> ReadText(const std::string& path) {
  BoundedRead read = ReadFileAtMost(path, kMaxInputBytes, true);
  if (read.status != BoundedRead::Status::Read) return std::nullopt;
  // The byte-order mark is dropped before comparison, so an installed file that differs only by a
  // leading mark still compares equal in Install.
  if (read.data.starts_with("\xEF\xBB\xBF")) read.data.erase(0, 3);
  return std::move(read.data);
}

// Comma-space separated, in KnownTargets order, for the unknown-target message.
std::string KnownList() {
  std::string list;
  for (const auto& t : KnownTargets()) list += (list.empty() ? "" : ", ") + t;
  return list;
}

}  // namespace

// This order is also the install order when no target is named.
const std::vector<std::string>& KnownTargets() {
  static const std::vector<std::string> targets = {"claude", "agents", "copilot", "cursor"};
  return targets;
}

// missing, unreadable and outdated are the states not accepted here.
bool IsUpToDate(const std::string& state) {
  return state == "installed" || state == "updated" || state == "unchanged" || state == "current";
}

// A relative text is joined to current_directory and normalized lexically; links are not resolved
// and existence is not checked. Trailing slashes are stripped, but "/" stays. "../skills/" against
// "/home/a/work" gives "/home/a/skills". Results of PATH_MAX bytes or more are a usage error.
std::string FullPath(const std::string& text, const std::string& current_directory) {
  if (text::IsBlank(text)) throw CliException::Usage("--dir needs a folder.");
  fs::path path = fs::path(text).is_absolute() ? fs::path(text) : fs::path(current_directory) / text;
  std::string full = path.lexically_normal().string();
  while (full.size() > 1 && full.back() == '/') full.pop_back();
  if (full.size() >= PATH_MAX)
    throw CliException::Usage("Invalid --dir '" + text + "': " + std::strerror(ENAMETOOLONG));
  return full;
}

// With a folder, the result is a single ("dir", folder/zorv) pair. Otherwise names are lowercased
// and duplicates dropped, keeping the first, and all of them are validated before the home folder
// is checked; {"Agents", "agents"} gives one pair ("agents", home/.agents/skills/zorv).
std::vector<std::pair<std::string, std::string>> ResolveTargets(const CliContext& context,
                                                                const std::vector<std::string>& names,
                                                                const std::optional<std::string>& folder) {
  if (folder) {
    if (!names.empty()) throw CliException::Usage("Use either --target or --dir, not both.");
    return {{"dir", Join(FullPath(*folder, context.CurrentDirectory), "zorv")}};
  }
  std::vector<std::string> chosen;
  for (const auto& name : names.empty() ? KnownTargets() : names) {
    std::string lower = text::AsciiLower(name);
    if (std::find(chosen.begin(), chosen.end(), lower) == chosen.end()) chosen.push_back(lower);
  }
  for (const auto& name : chosen) {
    if (std::find(KnownTargets().begin(), KnownTargets().end(), name) == KnownTargets().end())
      throw CliException::Usage("Unknown target '" + name + "'. Known targets: " + KnownList() + ".");
  }
  const std::string& home = context.HomeDirectory;
  CliPaths::RequireHomeFolder(home, "Set HOME, or use --dir.");
  std::vector<std::pair<std::string, std::string>> targets;
  for (const auto& name : chosen) targets.emplace_back(name, Join(Join(Join(home, "." + name), "skills"), "zorv"));
  return targets;
}

// Any exception thrown while reading or parsing is turned into none, as is a non-object document
// or a non-string "version".
std::optional<std::string> ReadInstalledVersion(const std::string& path) {
  try {
    std::optional<std::string> text = ReadText(path);
    if (!text) return std::nullopt;
    std::optional<Json> document = json::TryParse(*text);
    if (!document || !document->is_object()) return std::nullopt;
    auto version = document->find("version");
    if (version == document->end() || !version->is_string()) return std::nullopt;
    return version->get<std::string>();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Both files must exist, or the folder is missing. Versions are compared as exact strings, so any
// difference at all reads as outdated.
SkillTargetOutput Inspect(const std::string& target, const std::string& folder) {
  const std::string manifest = Join(folder, kManifestFile);
  if (!IsFile(manifest) || !IsFile(Join(folder, kSkillFile))) return {target, folder, "missing", std::nullopt};
  std::optional<std::string> version = ReadInstalledVersion(manifest);
  if (!version) return {target, folder, "unreadable", std::nullopt};
  return {target, folder, *version == CliVersion::Value() ? "current" : "outdated", version};
}

SkillTargetOutput Install(const std::string& target, const std::string& folder, const std::string& skill,
                          const std::string& manifest) {
  SkillTargetOutput result = Inspect(target, folder);
  const std::string skill_file = Join(folder, kSkillFile);
  const std::string manifest_file = Join(folder, kManifestFile);
  const bool missing = result.State == "missing";
  // unchanged needs both files to match byte for byte after the mark is stripped. Every other
  // existing state, including current with different text, becomes updated.
  if (!missing && ReadText(skill_file) == skill && ReadText(manifest_file) == manifest) {
    result.State = "unchanged";
    return result;
  }
  // Each file is renamed into place whole: an agent never reads half a skill, and two
  // installs at once cannot mix their writes.
  CreateDirectories(folder, 0755);
  WriteFileAtomically(skill_file, skill, 0644);
  WriteFileAtomically(manifest_file, manifest, 0644);
  result.State = missing ? "installed" : "updated";
  return result;
}

std::vector<SkillTargetOutput> InstallAll(const CliContext& context, const Command& root,
                                          const std::vector<std::string>& names,
                                          const std::optional<std::string>& folder) {
  // Targets are resolved first, so usage errors end the run before any rendering; every folder
  // then receives identical bytes.
  const auto targets = ResolveTargets(context, names, folder);
  const SkillManifest manifest = SkillGenerator::BuildManifest(root);
  const std::string skill = SkillGenerator::RenderSkill(manifest);
  const std::string manifest_text = SkillGenerator::RenderManifest(manifest);
  std::vector<SkillTargetOutput> results;
  for (const auto& [target, path] : targets) results.push_back(Install(target, path, skill, manifest_text));
  return results;
}

}  // namespace zorv::SkillInstaller
