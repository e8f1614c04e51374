// Measuring, wrapping and fitting text into terminal columns: shared by the framed
// tables and the other framed output (panels, label/value grids).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorv::TextLayout {

// Every line ending (CR LF, LF, CR, form feed, NEL, line and paragraph separators)
// replaced by `replacement`.
std::string ReplaceLineEndings(std::string_view text, std::string_view replacement);

// Outside data made ready for layout on a terminal: line endings become LF, tabs a
// space, and other control characters U+FFFD so they cannot drive the terminal.
std::string ForLayout(std::string_view text);

// Display columns of a text (wide characters count 2, combining marks 0).
int Width(std::string_view text);

// Lines of at most `width` columns. A line feed starts a new line; lines break at
// spaces, and a word longer than the width is broken inside. Spaces at a break are
// dropped. An empty text gives one empty line.
std::vector<std::string> Wrap(std::string_view text, int width);

// Where Wrap's lines lie in the text: each line is text.substr(Begin, End - Begin).
struct Range {
  size_t Begin = 0;
  size_t End = 0;
};
std::vector<Range> WrapRanges(std::string_view text, int width);

// The text cut to `width` columns, ending in "…" when it was cut.
std::string Truncate(std::string_view text, int width);

// Spaces added on the right up to `width` columns.
std::string PadRight(std::string_view text, int width);

// The widest single character of a text (1 for an empty text): no column can be narrower.
int WidestCharacter(std::string_view text);

struct ColumnMeasure {
  int Natural = 0;  // widest line unwrapped
  int Floor = 1;    // narrowest the column can be drawn
  bool NoWrap = false;
};

// Column widths whose sum is at most `available` where possible. Natural widths when
// they fit; otherwise the widest wrappable columns shrink first, down towards the next
// widest, so narrow columns keep their words whole. No-wrap columns keep their width
// unless the wrappable ones cannot shrink any further.
std::vector<int> FitWidths(const std::vector<ColumnMeasure>& columns, int available);

}  // namespace zorv::TextLayout
