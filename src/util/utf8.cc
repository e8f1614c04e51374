/*
 * UTF-8 handling built on one decoder. Decode reads a code point and advances an index. Repair,
 * validation, width, length and terminal scrubbing are each a loop over it, so they agree on where
 * invalid bytes fall and on each such byte standing for one U+FFFD. Append is the inverse used to
 * rebuild text. RepairStream carries an incomplete trailing sequence between calls, and the width
 * tables are searched by binary search over sorted ranges.
 */
#include "util/utf8.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zorv::utf8 {

char32_t Decode(std::string_view s, size_t& i) {
  // s[i] is read unchecked, so callers must pass i < s.size(), as every loop here does.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = byte(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra;
  char32_t cp;
  char32_t min;
  // The lead byte gives the sequence length and its payload bits. min is the smallest code point
  // that needs that length and is used below to refuse overlong forms.
  if ((c & 0xE0) == 0xC0) {
    extra = 1, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3, cp = c & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte, or a lead byte 0xF8 or above, consumes only itself.
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    // A missing or non-continuation byte rejects the sequence but consumes only the lead, so the
    // next byte is decoded afresh: E2 41 gives U+FFFD, then 'A'.
    if (i + k >= s.size() || (byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // C0 80 builds 0, below min 0x80, so it gives U+FFFD; the 80 after it then gives a second one.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

// The output length is chosen by range. Decode returns at most 0x10FFFF, which fits the four-byte
// form.
void Append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string Repair(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) Append(out, Decode(s, i));
  return out;
}

bool IsValid(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t start = i;
    // Only a replacement decoded from bytes other than U+FFFD's own three-byte form marks the text
    // invalid, so text that already holds U+FFFD counts as valid.
    if (Decode(s, i) == kReplacement && s.substr(start, i - start) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

std::string RepairStream::Next(std::string_view piece) {
  // pending_ is cleared after the move because a moved-from string's contents are unspecified.
  std::string text = std::move(pending_);
  pending_.clear();
  text.append(piece);
  // A lead byte among the last three whose sequence runs past the end waits for the next
  // piece. No valid sequence spans a lead byte, so Repair reaches it as a boundary.
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    // For a piece ending E2 82: 82 at back 1 is a continuation and is skipped, and E2 at back 2
    // needs 3 bytes, so both wait in pending_. A four-byte lead is never looked at from back 4,
    // but then its three continuation bytes are already present.
    const size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    if (length > back) {
      pending_ = text.substr(text.size() - back);
      text.resize(text.size() - back);
    }
    break;
  }
  return Repair(text);
}

std::string RepairStream::Finish() {
  // Leftover bytes are repaired alone, giving the same U+FFFD bytes that Repair gives for a
  // sequence cut short by the end of the whole text.
  std::string text = Repair(pending_);
  pending_.clear();
  return text;
}

namespace {

using Range = std::pair<char32_t, char32_t>;

// Zero-width: combining marks, joiners, variation selectors.
constexpr std::array<Range, 24> kZeroWidth{{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06DC}, {0x0900, 0x0903},
    {0x093A, 0x094F}, {0x0E31, 0x0E3A}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},
    {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF},
    {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0001, 0xE007F}, {0xE0100, 0xE01EF},
}};

constexpr std::array<Range, 18> kWide{{
    {0x1100, 0x115F}, {0x231A, 0x231B}, {0x2329, 0x232A}, {0x23E9, 0x23EC},
    {0x25FD, 0x25FE}, {0x2614, 0x2615}, {0x2E80, 0x303E}, {0x3041, 0x33FF},
    {0x3400, 0x4DBF}, {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
    {0x1F300, 0x1FAFF}, {0x20000, 0x3FFFD},
}};

template <size_t N>
bool In(const std::array<Range, N>& table, char32_t cp) {
  // Tables must stay sorted by first and free of overlap. upper_bound finds the first range
  // starting above cp, and only the range before it can hold cp. 0x5000 in kWide lands on {0x4E00,
  // 0x9FFF} and so is wide.
  auto it = std::upper_bound(table.begin(), table.end(), cp,
                             [](char32_t v, const Range& r) { return v < r.first; });
  if (it == table.begin()) return false;
  --it;
  return cp >= it->first && cp <= it->second;
}

}  // namespace

int CodePointWidth(char32_t cp) {
  if (cp == 0) return 0;
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;
  // The zero-width test runs first because 0x1F3FB to 0x1F3FF also lie inside kWide's 0x1F300 to
  // 0x1FAFF; this order gives them width 0.
  if (In(kZeroWidth, cp)) return 0;
  if (In(kWide, cp)) return 2;
  return 1;
}

int DisplayWidth(std::string_view s) {
  int width = 0;
  // Each invalid byte counts as one U+FFFD of width 1.
  for (size_t i = 0; i < s.size();) width += CodePointWidth(Decode(s, i));
  return width;
}

size_t Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    // Counts what Decode returns, so each invalid byte counts as one code point.
    Decode(s, i);
    ++n;
  }
  return n;
}

bool IsControlOrBidi(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp < 0xA0) ||
         // Bidirectional marks, embeddings, overrides and isolates reorder the rest of the line.
         cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069) ||
         // Some terminals break the line at these, others show nothing.
         cp == 0x2028 || cp == 0x2029;
}

namespace {

std::string Scrub(std::string_view s, bool keep_line_breaks) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    char32_t cp = Decode(s, i);
    // CR is never kept: under ForTerminal, "1\r\n" becomes "1", U+FFFD, LF.
    const bool kept = keep_line_breaks && (cp == '\n' || cp == '\t');
    Append(out, IsControlOrBidi(cp) && !kept ? kReplacement : cp);
  }
  return out;
}

}  // namespace

std::string ForTerminal(std::string_view s) { return Scrub(s, true); }

std::string ForTerminalLine(std::string_view s) { return Scrub(s, false); }

void PopBack(std::string& s) {
  if (s.empty()) return;
  size_t end = s.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.erase(end);
}

}  // namespace zorv::utf8
