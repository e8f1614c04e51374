// Text rules for adding one folder to a PATH value and taking it out again.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorv::UserPathEditor {

inline constexpr char kSeparator = ':';

// Some entry equals the folder byte for byte: "/x/bin " and "/x/Bin" are other folders than "/x/bin".
bool Contains(const std::optional<std::string>& value, std::string_view folder);
// The value with the folder appended as it is, unless it is already there.
std::string Add(const std::optional<std::string>& value, std::string_view folder);
// The value without every entry equal to the folder and without empty entries; the value
// unchanged when it does not hold the folder.
std::string Remove(const std::optional<std::string>& value, std::string_view folder);

}  // namespace zorv::UserPathEditor
