// The settings folder holds the session: zorv keeps the folder and the session's files private,
// whatever modes they were given by hand or by another program.
#pragma once

#include <string>
#include <vector>

namespace zorv::SessionFolder {

struct ModeChange {
  std::string Path;
  unsigned From = 0;
  unsigned To = 0;
};

// Puts right the modes looser than the folder's 0700 and the 0600 of token.key and token.dat,
// once either file is there or `creating` one; links are followed, and only a folder and
// regular files are changed (anything else fails where it is read). Returns what was changed.
// Throws std::system_error when a mode cannot be changed: the session is then not used.
std::vector<ModeChange> MakePrivate(const std::string& folder, bool creating);

}  // namespace zorv::SessionFolder
