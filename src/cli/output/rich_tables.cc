/*
 * Lays out and prints a framed table. Write passes every header and cell through
 * TextLayout::ForLayout and measures each column's widest line and widest character. It then asks
 * TextLayout::FitWidths for widths within the console width minus the frame's overhead. It prints
 * the top rule, header row, separator, body rows and bottom rule in that order. WriteRow wraps or
 * truncates each cell to its width and pads it outside the styling.
 */
#include "cli/output/rich_tables.h"

#include <algorithm>
#include <limits>
#include <ostream>

#include "cli/output/frame.h"
#include "cli/output/text_layout.h"

namespace zorv::RichTables {
namespace {

// Lines as written, for measuring and for columns that never wrap.
constexpr int kUnwrapped = std::numeric_limits<int>::max();

struct Cell {
  std::string text;  // ready for layout
  CellStyle style;
};

std::vector<std::string> Lines(const std::string& text, int width, bool no_wrap) {
  // No-wrap cells keep their own line breaks, but each line is cut with an ellipsis at the column
  // width instead of wrapping.
  if (!no_wrap) return TextLayout::Wrap(text, width);
  std::vector<std::string> lines = TextLayout::Wrap(text, kUnwrapped);
  for (auto& line : lines) line = TextLayout::Truncate(line, width);
  return lines;
}

// The lines of one table row: every cell wrapped to its column, styled and padded,
// shorter cells filled with blank lines below.
void WriteRow(std::ostream& out, const Palette& palette, const std::vector<Cell>& cells,
              const std::vector<int>& widths, const std::vector<bool>& no_wrap) {
  std::vector<std::vector<std::string>> lines;
  size_t height = 0;
  for (size_t c = 0; c < cells.size(); ++c) {
    lines.push_back(Lines(cells[c].text, widths[c], no_wrap[c]));
    // A row is as tall as its tallest cell; shorter cells get empty lines below.
    height = std::max(height, lines.back().size());
  }
  for (size_t l = 0; l < height; ++l) {
    std::vector<std::string> parts;
    for (size_t c = 0; c < cells.size(); ++c) {
      const std::string text = l < lines[c].size() ? lines[c][l] : std::string();
      // Padding is measured on the unstyled text and added after the colour codes, so the codes
      // take no columns.
      parts.push_back(cells[c].style.Apply(palette, text) +
                      std::string(static_cast<size_t>(std::max(0, widths[c] - TextLayout::Width(text))), ' '));
    }
    out << Frame::Row(parts, palette) << '\n';
  }
}

}  // namespace

Console CreateConsole(std::ostream& writer, const Palette& palette, int width) { return Console{&writer, palette, width}; }

void Write(const Console& console, const std::vector<std::string>& headers,
           const std::vector<std::vector<std::string>>& rows, const std::vector<CellStyle>& styles,
           const std::vector<bool>& no_wrap) {
  const size_t n = headers.size();
  // Without headers nothing is printed, not even the frame.
  if (n == 0) return;
  std::vector<bool> flags(n, false);
  std::vector<Cell> head;
  for (size_t c = 0; c < n; ++c) {
    // Flags, styles or cells missing past the end of their vectors fall back to wrappable, plain
    // and empty.
    flags[c] = c < no_wrap.size() && no_wrap[c];
    head.push_back({TextLayout::ForLayout(headers[c]), CellStyle::Bold()});
  }
  std::vector<std::vector<Cell>> body;
  for (const auto& row : rows) {
    std::vector<Cell> cells;
    for (size_t c = 0; c < n; ++c)
      cells.push_back({TextLayout::ForLayout(c < row.size() ? row[c] : std::string()),
                       c < styles.size() ? styles[c] : CellStyle::Plain()});
    body.push_back(std::move(cells));
  }

  std::vector<TextLayout::ColumnMeasure> measures(n);
  // Natural is the widest line as written. Floor is the widest single character, so a column is
  // not shrunk below one character.
  const auto measure = [&](size_t c, const std::string& text) {
    for (const auto& line : TextLayout::Wrap(text, kUnwrapped))
      measures[c].Natural = std::max(measures[c].Natural, TextLayout::Width(line));
    measures[c].Floor = std::max(measures[c].Floor, TextLayout::WidestCharacter(text));
  };
  for (size_t c = 0; c < n; ++c) {
    measures[c].NoWrap = flags[c];
    measure(c, head[c].text);
    for (const auto& cells : body) measure(c, cells[c].text);
  }
  // With 3 columns on an 80-column console, 10 columns go to the frame and 70 are shared among the
  // cells.
  const std::vector<int> widths = TextLayout::FitWidths(measures, console.Width - Frame::Overhead(n));

  std::ostream& out = *console.Out;
  const Palette& palette = console.Colors;
  out << Frame::Rule(Frame::Edge::Top, widths, palette) << '\n';
  WriteRow(out, palette, head, widths, flags);
  out << Frame::Rule(Frame::Edge::Separator, widths, palette) << '\n';
  for (const auto& cells : body) WriteRow(out, palette, cells, widths, flags);
  out << Frame::Rule(Frame::Edge::Bottom, widths, palette) << '\n';
}

}  // namespace zorv::RichTables
