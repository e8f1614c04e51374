/*
 * Case-aware text helpers over UTF-8 string views. Each routine reads its input with utf8::Decode,
 * so an invalid byte is read as one U+FFFD and never stops a loop. Upper maps ASCII by hand and
 * every other code point through the C.UTF-8 locale, and returns the code point unchanged when
 * that locale is missing. The Ascii* helpers fold only A-Z and never touch the locale.
 */
#include "util/text.h"

#include <locale.h>
#include <wctype.h>

#include "util/utf8.h"

namespace zorv::text {
namespace {

char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The C.UTF-8 locale carries the Unicode case tables; null when the system lacks it.
locale_t Utf8Locale() {
  // Created on first use and kept for the life of the process; a function-local static is
  // initialised on one thread only.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  return utf8;
}

// Simple upper-case mapping of any code point.
char32_t Upper(char32_t cp) {
  // ASCII never consults the locale, so plain names compare the same whether or not C.UTF-8
  // exists.
  if (cp < 0x80) return static_cast<char32_t>(AsciiUpper(static_cast<char>(cp)));
  if (!Utf8Locale()) return cp;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(cp), Utf8Locale()));
}

}  // namespace

char32_t ToLowerInvariant(char32_t cp) {
  if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp - 'A' + 'a' : cp;
  // The invariant culture keeps the dotted capital I, which Unicode maps to a plain "i".
  if (cp == 0x130 || !Utf8Locale()) return cp;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), Utf8Locale()));
}

bool IsWhiteSpace(char32_t cp) {
  if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680) return true;
  if (cp >= 0x2000 && cp <= 0x200A) return true;
  return cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000;
}

std::string_view Trim(std::string_view s) {
  size_t begin = 0;
  // begin only moves past a whole decoded sequence, so a three-byte space such as U+3000 is
  // removed entire.
  while (begin < s.size()) {
    size_t next = begin;
    if (!IsWhiteSpace(utf8::Decode(s, next))) break;
    begin = next;
  }
  size_t end = begin;
  size_t content_end = begin;
  // One pass moves content_end to just after each non-white code point. For all-white input, begin
  // is already s.size() and an empty view at the end is returned.
  while (end < s.size()) {
    if (!IsWhiteSpace(utf8::Decode(s, end))) content_end = end;
  }
  return s.substr(begin, content_end - begin);
}

bool IsBlank(std::string_view s) { return Trim(s).empty(); }

int CompareIgnoreCase(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    char32_t x = Upper(utf8::Decode(a, i));
    char32_t y = Upper(utf8::Decode(b, j));
    // Code points are compared by value after upper-casing, not by collation: "abc" against "ABD"
    // compares C with D and gives -1. A text that is a prefix of the other is the lesser.
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

std::string FoldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  // The byte length can change, because each invalid byte becomes the three bytes of U+FFFD;
  // reserve is only a hint.
  for (size_t i = 0; i < s.size();) utf8::Append(out, Upper(utf8::Decode(s, i)));
  return out;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return FoldCase(s).starts_with(FoldCase(prefix));
}

bool ContainsIgnoreCase(std::string_view s, std::string_view part) {
  return FoldCase(s).find(FoldCase(part)) != std::string::npos;
}

std::vector<std::string> SplitTrimmed(std::string_view s, char separator) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // The <= lets a closing separator or an empty input yield one last, empty, dropped piece. "a,
  // ,b," split on ',' gives "a" and "b".
  while (start <= s.size()) {
    size_t end = s.find(separator, start);
    if (end == std::string_view::npos) end = s.size();
    std::string_view piece = Trim(s.substr(start, end - start));
    if (!piece.empty()) pieces.emplace_back(piece);
    start = end + 1;
  }
  return pieces;
}

bool AsciiEqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

bool AsciiStartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && AsciiEqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

bool AsciiEndsWithIgnoreCase(std::string_view s, std::string_view suffix) {
  // The size check comes first so s.size() - suffix.size() cannot wrap around.
  return s.size() >= suffix.size() && AsciiEqualsIgnoreCase(s.substr(s.size() - suffix.size()), suffix);
}

std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace zorv::text
