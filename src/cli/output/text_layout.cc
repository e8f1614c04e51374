/*
 * Measures, wraps, truncates and fits text for terminal tables. WrapRanges splits text at line
 * feeds and fills each paragraph greedily, word by word, splitting words wider than a line by
 * character; Wrap turns those byte ranges into strings. FitWidths starts each column at its
 * natural width. When the total is too wide, Shrink narrows the widest wrappable columns first and
 * only then the no-wrap ones, never below their floors. ReplaceLineEndings and ForLayout normalise
 * line breaks and tabs before measuring.
 */
#include "cli/output/text_layout.h"

#include <algorithm>

#include "util/utf8.h"

namespace zorv::TextLayout {
namespace {

// Besides LF, CR and form feed, the Unicode next-line, line-separator and paragraph-separator code
// points also count as breaks.
bool IsLineEnding(char32_t cp) { return cp == '\n' || cp == '\r' || cp == '\f' || cp == 0x85 || cp == 0x2028 || cp == 0x2029; }

// The lines of one paragraph (no line feed inside) as byte ranges of `text`, which
// starts at `offset` of the whole text.
void WrapParagraph(std::string_view text, size_t offset, int width, std::vector<Range>& lines) {
  Range line{offset, offset};  // always the text of the line being built
  int line_width = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t word_begin = text.find_first_not_of(' ', i);
    if (word_begin == std::string_view::npos) break;  // trailing spaces
    const size_t word_end = std::min(text.find(' ', word_begin), text.size());
    // The gap before the word counts toward the width only if the word joins the current line.
    const int spaces = static_cast<int>(word_begin - i);
    const int word_width = Width(text.substr(word_begin, word_end - word_begin));
    const size_t gap_begin = i;
    i = word_end;
    if (line_width + spaces + word_width <= width) {
      // Only the first word of a paragraph starts the range at the gap, so indentation is kept;
      // later lines start at their word.
      if (line.Begin == line.End) line.Begin = offset + gap_begin;  // leading spaces of the paragraph stay
      line.End = offset + word_end;
      line_width += spaces + word_width;
      continue;
    }
    // A line that has text is closed before the word that does not fit, and the space before that
    // word is dropped.
    if (line.Begin != line.End) lines.push_back(line);
    line = {offset + word_begin, offset + word_begin};
    line_width = 0;
    if (word_width <= width) {
      line.End = offset + word_end;
      line_width = word_width;
      continue;
    }
    // A word wider than the whole line is split by character. At width 4, "abcdefghij" gives
    // "abcd" and "efgh", with "ij" left open for the next word.
    for (size_t k = word_begin; k < word_end;) {
      const size_t begin = k;
      const int w = utf8::CodePointWidth(utf8::Decode(text, k));
      // The line_width > 0 test lets a character wider than the width sit alone on a line instead
      // of producing an empty one.
      if (line_width + w > width && line_width > 0) {
        lines.push_back(line);
        line = {offset + begin, offset + begin};
        line_width = 0;
      }
      line.End = offset + k;
      line_width += w;
    }
  }
  // The open line is always pushed, so an empty or all-space paragraph still yields one empty
  // line.
  lines.push_back(line);
}

// Takes up to `excess` columns from the widest candidates, bringing them down
// towards the next widest one, never below a column's floor.
void Shrink(std::vector<int>& widths, const std::vector<ColumnMeasure>& columns, bool no_wrap, int& excess) {
  while (excess > 0) {
    const auto candidate = [&](size_t c) { return columns[c].NoWrap == no_wrap && widths[c] > columns[c].Floor; };
    int top = 0;
    for (size_t c = 0; c < widths.size(); ++c)
      if (candidate(c)) top = std::max(top, widths[c]);
    // A top of 0 means no candidate is above its floor, so any excess that remains is left for the
    // caller.
    if (top == 0) return;
    int next = 0;
    int tied = 0;
    for (size_t c = 0; c < widths.size(); ++c) {
      if (!candidate(c)) continue;
      if (widths[c] == top) ++tied;
      else next = std::max(next, widths[c]);
    }
    // Each pass lowers the tied widest columns towards the next widest and splits the excess among
    // them, rounded up. Widths 30, 30 and 10 with excess 8 give step min(20, 4) = 4, leaving 26,
    // 26 and 10.
    const int step = std::min(top - next, (excess + tied - 1) / tied);
    for (size_t c = 0; c < widths.size() && excess > 0; ++c) {
      if (!candidate(c) || widths[c] != top) continue;
      // The cut is limited by the column's floor and by the excess still to take, so an earlier
      // tied column may absorb the whole remainder.
      const int cut = std::min({step, excess, widths[c] - columns[c].Floor});
      widths[c] -= cut;
      excess -= cut;
    }
  }
}

}  // namespace

std::string ReplaceLineEndings(std::string_view text, std::string_view replacement) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const size_t begin = i;
    const char32_t cp = utf8::Decode(text, i);
    if (!IsLineEnding(cp)) {
      out += text.substr(begin, i - begin);
      continue;
    }
    // CR followed by LF counts as one break and gets one replacement.
    if (cp == '\r' && i < text.size() && text[i] == '\n') ++i;
    out += replacement;
  }
  return out;
}

std::string ForLayout(std::string_view text) {
  std::string flat = ReplaceLineEndings(text, "\n");
  // Each tab becomes one space.
  std::replace(flat.begin(), flat.end(), '\t', ' ');
  return utf8::ForTerminal(flat);
}

int Width(std::string_view text) { return utf8::DisplayWidth(text); }

std::vector<Range> WrapRanges(std::string_view text, int width) {
  // A width below 1 acts as 1, so each character still gets a line of its own.
  width = std::max(width, 1);
  std::vector<Range> lines;
  for (size_t start = 0;;) {
    const size_t end = text.find('\n', start);
    // Each paragraph's byte offset is passed along, so the ranges index the whole text.
    WrapParagraph(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), start,
                  width, lines);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> Wrap(std::string_view text, int width) {
  std::vector<std::string> lines;
  for (const Range& range : WrapRanges(text, width)) lines.emplace_back(text.substr(range.Begin, range.End - range.Begin));
  return lines;
}

std::string Truncate(std::string_view text, int width) {
  // One column is kept for the ellipsis, so "abcdef" at width 4 gives "abc…". At width 0 or less
  // nothing fits and no ellipsis is added.
  if (Width(text) <= width) return std::string(text);
  std::string out;
  int used = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t begin = i;
    const int w = utf8::CodePointWidth(utf8::Decode(text, i));
    if (used + w > width - 1) break;
    out += text.substr(begin, i - begin);
    used += w;
  }
  return width > 0 ? out + "\u2026" : out;
}

std::string PadRight(std::string_view text, int width) {
  std::string out(text);
  // Text that is already as wide as the width or wider is returned unchanged.
  out.append(static_cast<size_t>(std::max(0, width - Width(text))), ' ');
  return out;
}

int WidestCharacter(std::string_view text) {
  // Starting at 1 makes empty text and zero-width characters report one column.
  int widest = 1;
  for (size_t i = 0; i < text.size();) widest = std::max(widest, utf8::CodePointWidth(utf8::Decode(text, i)));
  return widest;
}

std::vector<int> FitWidths(const std::vector<ColumnMeasure>& columns, int available) {
  std::vector<int> widths;
  int total = 0;
  for (const auto& c : columns) {
    // A column starts at its natural width unless its widest character needs more.
    widths.push_back(std::max(c.Natural, c.Floor));
    total += widths.back();
  }
  int excess = total - available;
  // When everything fits, the natural widths are kept and no column is widened to fill the spare
  // space.
  if (excess <= 0) return widths;
  Shrink(widths, columns, false, excess);
  // Only when the wrappable columns are as narrow as they go do no-wrap ones give way.
  Shrink(widths, columns, true, excess);
  // If even the floors exceed the space, the leftover excess stays and the widths add up to more
  // than `available`.
  return widths;
}

}  // namespace zorv::TextLayout
