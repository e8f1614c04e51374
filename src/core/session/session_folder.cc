/*
 * Tightens the modes of the settings folder, its key file and its session file, and reports each
 * change. MakePrivate builds the two file paths from the folder and does nothing when neither file
 * exists, unless a session is being created. It then runs TakeOthersRights on the folder, the key
 * and the file, in that order.
 */
#include "core/session/session_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "core/session/file_session_store.h"
#include "core/session/secret_protector.h"
#include "core/settings/cli_paths.h"

namespace zorv::SessionFolder {
namespace {

// Any right of others goes: with it, whoever can read the key and the file can open the session.
std::optional<ModeChange> TakeOthersRights(const std::string& path, bool folder) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return std::nullopt;
  if (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) return std::nullopt;
  // From keeps the set-id and sticky bits, but only the group and other bits decide. Example: a
  // file at 0644 has 044 set, so it becomes 0600 and is reported as From 0644, To 0600; a file at
  // 0600 or 0400 is left alone.
  const unsigned mode = st.st_mode & 07777;
  if ((mode & 077) == 0) return std::nullopt;
  const unsigned tight = folder ? 0700 : 0600;
  if (chmod(path.c_str(), tight) != 0)
    throw std::system_error(errno, std::generic_category(), "Cannot make '" + path + "' private");
  return ModeChange{path, mode, tight};
}

// lstat does not follow links, so a dangling link still counts as present.
bool Present(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::vector<ModeChange> MakePrivate(const std::string& folder, bool creating) {
  const std::string key = CliPaths::Absolute(SecretProtector::kKeyFileName, folder);
  const std::string file = CliPaths::Absolute(FileSessionStore::kFileName, folder);
  std::vector<ModeChange> changes;
  if (!creating && !Present(key) && !Present(file)) return changes;
  for (const auto& [path, is_folder] : {std::pair{folder, true}, std::pair{key, false}, std::pair{file, false}})
    if (std::optional<ModeChange> change = TakeOthersRights(path, is_folder)) changes.push_back(*change);
  return changes;
}

}  // namespace zorv::SessionFolder
