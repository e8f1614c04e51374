// The user's PATH entries that zorv adds live in one marked block of
// ~/.profile that zorv alone writes; every line outside it stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::ProfilePathBlock {

inline constexpr std::string_view kBegin = "# >>> zorv PATH >>>";
inline constexpr std::string_view kEnd = "# <<< zorv PATH <<<";

// The PATH value that the block of `profile` adds; nullopt when there is no block. A block
// that zorv cannot read back (edited by hand, unterminated, twice) throws std::runtime_error
// naming `file`.
std::optional<std::string> Read(std::string_view profile, const std::string& file);

// `profile` (none: there is no such file) with the block holding `value`: replaced in place,
// appended when missing, removed when `value` is empty. A block that the installer wrote into a
// new file goes with the file when nothing else is in it: the result is then none. `value` must
// hold no line break.
std::optional<std::string> Write(std::optional<std::string_view> profile, std::string_view value,
                                 const std::string& file);

}  // namespace zorv::ProfilePathBlock
