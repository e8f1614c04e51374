// Text rules for adding one folder to a PATH value and taking it out again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::UserPathEditor {

inline constexpr char kSeparator = ':';

// Trimmed, surrounding double quotes removed, trailing "/" and "\" removed.
std::string Normalize(std::string_view entry);
// Some entry's normal form equals the folder's, byte for byte: Linux folder names are case-sensitive.
bool Contains(const std::optional<std::string>& value, std::string_view folder);
// The value with the folder's normal form appended, unless it is already there.
std::string Add(const std::optional<std::string>& value, std::string_view folder);
// The value without every entry equal to the folder and without empty entries; the value
// unchanged when it does not hold the folder.
std::string Remove(const std::optional<std::string>& value, std::string_view folder);

}  // namespace zorv::UserPathEditor
