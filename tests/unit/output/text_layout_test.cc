/*
 * Table-driven checks of TextLayout's standalone helpers: wrapping to a column width, truncating
 * and padding by display width, turning line endings and control characters into text ready for
 * layout, and sharing the available width among columns. Each test calls a helper directly and
 * compares the result with a literal.
 */
#include <gtest/gtest.h>

#include "cli/output/text_layout.h"

namespace zorv {
namespace {

using Lines = std::vector<std::string>;

TEST(TextLayout, WrapsAtWordsAndBreaksLongWords) {
  struct Case {
    std::string text;
    int width;
    Lines expected;
  };
  // Runs of spaces at a break disappear, but indentation at the start of the first line is kept. A
  // word longer than the width is cut into pieces of that width, and an empty text still gives one
  // empty line. At width 5, three wide characters still break after two, because a third would
  // need columns 5 and 6.
  const Case cases[] = {
      {"hello world", 11, {"hello world"}},
      {"hello world", 5, {"hello", "world"}},
      {"hello   world  ", 8, {"hello", "world"}},
      {"  indented text", 20, {"  indented text"}},
      {"abcdefgh", 3, {"abc", "def", "gh"}},
      {"a abcdefgh", 4, {"a", "abcd", "efgh"}},
      {"one\ntwo three", 5, {"one", "two", "three"}},
      {"a\n\nb", 5, {"a", "", "b"}},
      {"", 5, {""}},
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 4, {"\xe6\x97\xa5\xe6\x9c\xac", "\xe8\xaa\x9e"}},   // wide: 2 columns each
      {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 5, {"\xe6\x97\xa5\xe6\x9c\xac", "\xe8\xaa\x9e"}},
      {"e\xcc\x81t\xc3\xa9 x", 5, {"e\xcc\x81t\xc3\xa9 x"}},  // a combining accent takes no column
  };
  for (const auto& c : cases) EXPECT_EQ(TextLayout::Wrap(c.text, c.width), c.expected) << c.text << " @" << c.width;
}

TEST(TextLayout, TruncatesAndPadsByDisplayWidth) {
  EXPECT_EQ(TextLayout::Truncate("abcdef", 6), "abcdef");
  // Text that is too wide keeps one column for a trailing marker, so 7 characters in 6 columns
  // become 5 characters plus the marker.
  EXPECT_EQ(TextLayout::Truncate("abcdefg", 6), "abcde\xe2\x80\xa6");
  // Each wide character takes two columns, so at width 4 only one fits before the one-column
  // marker (2 + 1 = 3; a second would make 5).
  EXPECT_EQ(TextLayout::Truncate("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 4), "\xe6\x97\xa5\xe2\x80\xa6");
  EXPECT_EQ(TextLayout::PadRight("\xe6\x97\xa5", 4), "\xe6\x97\xa5  ");
  // Text that is already wider than the target comes back unchanged instead of being cut.
  EXPECT_EQ(TextLayout::PadRight("long", 2), "long");
}

TEST(TextLayout, LineEndingsAndControlCharacters) {
  EXPECT_EQ(TextLayout::ReplaceLineEndings("a\r\nb\rc\nd\fe\xc2\x85" "f\xe2\x80\xa8g\xe2\x80\xa9h", "|"),
            "a|b|c|d|e|f|g|h");
  EXPECT_EQ(TextLayout::ReplaceLineEndings("a\n\nb", " "), "a  b");
  // Line ends become LF, a tab one space; ESC, BEL and C1 controls never reach the terminal.
  EXPECT_EQ(TextLayout::ForLayout("a\r\nb\tc\x1b[31m\x07\xc2\x9b"),
            "a\nb c\xef\xbf\xbd[31m\xef\xbf\xbd\xef\xbf\xbd");
}

TEST(TextLayout, FitWidthsShrinksWidestWrappableColumnsFirst) {
  using M = TextLayout::ColumnMeasure;
  struct Case {
    std::vector<M> columns;
    int available;
    std::vector<int> expected;
  };
  // Each column is {natural width, lower bound, no-wrap}. In the second case 46 columns must fit
  // into 36, so the widest column (30) gives up 10 and becomes 20. In the third case 56 must fit
  // into 36: the 30 first drops to 20, then both 20s drop to 15. In the last case the wrappable
  // column stops at its bound of 2, and only then does the no-wrap column shrink to 28.
  const Case cases[] = {
      {{{10, 1, false}, {5, 1, true}}, 20, {10, 5}},                      // natural widths fit
      {{{30, 1, false}, {10, 1, false}, {6, 1, true}}, 36, {20, 10, 6}},  // the widest gives way first
      {{{30, 1, false}, {20, 1, false}, {6, 1, true}}, 36, {15, 15, 6}},  // then the widest ones together
      {{{30, 1, false}, {36, 1, true}}, 40, {4, 36}},                     // no-wrap keeps its width
      {{{30, 2, false}, {36, 1, true}}, 30, {2, 28}},                     // unless nothing else can give
  };
  for (const auto& c : cases) EXPECT_EQ(TextLayout::FitWidths(c.columns, c.available), c.expected);
}

}  // namespace
}  // namespace zorv
