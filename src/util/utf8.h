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

// No invalid sequence: Repair would return the text unchanged.
bool IsValid(std::string_view s);

// Repair of a text that comes in pieces: the pieces' results, joined, are the Repair of
// the whole text (a character cut at a piece's end is completed by the next piece).
class RepairStream {
 public:
  std::string Next(std::string_view piece);
  // What is left at the end: a cut character that never got completed.
  std::string Finish();

 private:
  std::string pending_;  // the start of a character cut at the last piece's end
};

// Columns a code point takes in a terminal: 0 for combining marks and
// zero-width characters, 2 for wide East Asian characters and emoji, else 1.
int CodePointWidth(char32_t cp);

int DisplayWidth(std::string_view s);

// Number of code points.
size_t Length(std::string_view s);

// C0 controls, DEL, C1 controls (ESC included), the bidirectional controls (the marks
// U+200E, U+200F and U+061C, U+202A to U+202E, U+2066 to U+2069) and the line and
// paragraph separators U+2028 and U+2029: what a terminal must never get raw.
bool IsControlOrBidi(char32_t cp);

// Text safe to hand to a terminal: every IsControlOrBidi character but LF and TAB
// becomes U+FFFD; invalid UTF-8 is repaired.
std::string ForTerminal(std::string_view s);

// ForTerminal for a text that must stay on its line: LF and TAB become U+FFFD too.
std::string ForTerminalLine(std::string_view s);

// Removes the last code point (used when a secret is edited with Backspace).
void PopBack(std::string& s);

}  // namespace zorv::utf8
