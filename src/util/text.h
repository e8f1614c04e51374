// Text comparisons and trimming in the sense the program's settings and
// names use them: white space is Unicode white space, and "ignoring case" is
// an ordinal comparison of upper-cased characters.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorv::text {

bool IsWhiteSpace(char32_t cp);
inline bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A letter of any script (Unicode general categories L*) or a decimal digit (Nd).
bool IsLetterOrDigit(char32_t cp);
// The simple lower-case mapping of the invariant culture.
char32_t ToLowerInvariant(char32_t cp);

// `s` without leading and trailing white space.
std::string_view Trim(std::string_view s);
// Empty or only white space.
bool IsBlank(std::string_view s);

// Ordinal comparison ignoring case: <0, 0 or >0.
int CompareIgnoreCase(std::string_view a, std::string_view b);
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) { return CompareIgnoreCase(a, b) == 0; }

// Each code point upper-cased: texts compared after folding compare ignoring case.
std::string FoldCase(std::string_view s);
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);
bool ContainsIgnoreCase(std::string_view s, std::string_view part);

// The pieces between separators, trimmed, empty pieces dropped.
std::vector<std::string> SplitTrimmed(std::string_view s, char separator);

// Only the letters A-Z and a-z are folded.
bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b);
bool AsciiStartsWithIgnoreCase(std::string_view s, std::string_view prefix);
bool AsciiEndsWithIgnoreCase(std::string_view s, std::string_view suffix);
std::string AsciiLower(std::string_view s);

// Ordering for maps keyed case-insensitively.
struct LessIgnoreCase {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return CompareIgnoreCase(a, b) < 0; }
};

}  // namespace zorv::text
