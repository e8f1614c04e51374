/*
 * Compares and trims typed text. Each comparison decodes both strings as UTF-8, folds every code
 * point to lower case by a one-to-one mapping, re-encodes them and compares the folded bytes. Case
 * is ignored in ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic.
 */
#include "core/query/text_match.h"

#include <algorithm>
#include <cctype>

#include "util/utf8.h"

namespace zorv::TextMatch {
namespace {

// Simple case folding of the scripts names are written in: ASCII, Latin-1,
// Latin Extended-A, Greek and Cyrillic.
char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // U+00D7, the multiplication sign, sits inside the upper-case Latin-1 block and is left alone;
  // 'À' (0xC0) becomes 'à' (0xE0).
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c >= 0x100 && c <= 0x17F) {
    // In these two runs the capitals are odd, elsewhere in the block even: U+0139 becomes U+013A,
    // and U+0100 becomes U+0101.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c % 2 == 1) ? c + 1 : c;
    if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c % 2 == 0) ? c + 1 : c;
  }
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // Cyrillic capitals U+0400 to U+040F map 80 higher, to U+0450 to U+045F.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

std::string Fold(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // The loop has no increment of its own: Decode moves i past each code point.
  for (size_t i = 0; i < text.size();) utf8::Append(out, FoldCodePoint(utf8::Decode(text, i)));
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // Byte-equal strings skip the decoding.
  if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin())) return true;
  return Fold(a) == Fold(b);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return Fold(text).starts_with(Fold(prefix));
}

bool ContainsIgnoreCase(std::string_view text, std::string_view part) {
  return Fold(text).find(Fold(part)) != std::string::npos;
}

std::string ToLower(std::string_view text) { return Fold(text); }

std::string Trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}

bool IsBlank(std::string_view text) { return std::all_of(text.begin(), text.end(), IsSpace); }

std::vector<std::string> SplitTrimmed(std::string_view text, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // Using <= lets the text after the last separator, even when empty, be read, so "a,,b," gives
  // "a" and "b".
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    std::string piece = Trim(text.substr(start, end - start));
    if (!piece.empty()) pieces.push_back(std::move(piece));
    start = end + 1;
  }
  return pieces;
}

}  // namespace zorv::TextMatch
