// Text comparisons of typed names and keys: ASCII case folding (ordinal,
// ignoring case) and trimming, as every matching rule of the program uses them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorv::TextMatch {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool ContainsIgnoreCase(std::string_view text, std::string_view part);
std::string ToLower(std::string_view text);
// Without leading and trailing white space.
std::string Trim(std::string_view text);
bool IsBlank(std::string_view text);
// Pieces between separators, trimmed, empty pieces dropped.
std::vector<std::string> SplitTrimmed(std::string_view text, char separator);

}  // namespace zorv::TextMatch
