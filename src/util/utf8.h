// UTF-8 decoding, terminal display width and the scrubbing of control
// characters from outside data before it reaches a terminal.
#pragma once

#include <string>
#include <string_view>

namespace zorv::utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes the code point at s[i] and advances i. Invalid or truncated
// sequences, surrogates and overlong forms give U+FFFD and consume one byte.
char32_t Decode(std::string_view s, size_t& i);

void Append(std::string& out, char32_t cp);

// Valid UTF-8 with every invalid sequence replaced by U+FFFD.
std::string Repair(std::string_view s);

// Columns a code point takes in a terminal: 0 for combining marks and
// zero-width characters, 2 for wide East Asian characters and emoji, else 1.
int CodePointWidth(char32_t cp);

int DisplayWidth(std::string_view s);

// Number of code points.
size_t Length(std::string_view s);

// C0 controls, DEL, C1 controls (ESC included) and the bidirectional controls
// (U+202A to U+202E, U+2066 to U+2069): what a terminal must never get raw.
bool IsControlOrBidi(char32_t cp);

// Text safe to hand to a terminal: every IsControlOrBidi character but LF and TAB
// becomes U+FFFD; invalid UTF-8 is repaired.
std::string ForTerminal(std::string_view s);

// Removes the last code point (used when a secret is edited with Backspace).
void PopBack(std::string& s);

}  // namespace zorv::utf8
