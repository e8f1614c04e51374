/*
 * Writes rows of strings as aligned plain columns under a bold header and a dim dash rule. Every
 * cell is first passed through utf8::ForTerminal. Column widths come from the widest header or
 * cell, measured in display columns. The header, the rule and each row are then collected into one
 * shared `parts` buffer and written by `emit`. Rows shorter than the header list get empty cells,
 * and cells beyond it are dropped.
 */
#include "cli/output/text_table.h"

#include <algorithm>
#include <ostream>

#include "cli/output/text_layout.h"
#include "util/utf8.h"

namespace zorv::TextTable {
namespace {

// Widths are display columns, so wide characters keep the columns aligned.
std::string Padded(const std::string& text, size_t column, const std::vector<int>& widths) {
  // The last column is left unpadded so lines end without trailing spaces; with widths {4, 9},
  // column 0 is padded to 4 and column 1 is written as it is.
  return column + 1 == widths.size() ? text : TextLayout::PadRight(text, widths[column]);
}

}  // namespace

void Write(std::ostream& writer, const std::vector<std::string>& headers,
           const std::vector<std::vector<std::string>>& rows, const Palette* palette,
           const std::vector<ColumnStyle>& styles, std::string_view indent) {
  const Palette& colors = palette ? *palette : Palette::Disabled();
  const size_t n = headers.size();
  std::vector<std::vector<std::string>> cells;
  for (const auto& row : rows) {
    std::vector<std::string> line;
    // Each row is cut or filled to exactly n cells, so the loops below can index line[c] for every
    // header column.
    for (size_t c = 0; c < n; ++c) line.push_back(utf8::ForTerminal(c < row.size() ? row[c] : std::string()));
    cells.push_back(std::move(line));
  }
  std::vector<int> widths;
  for (size_t c = 0; c < n; ++c) {
    // Starting from the header's width keeps a column at least as wide as its title.
    int width = TextLayout::Width(headers[c]);
    for (const auto& line : cells) width = std::max(width, TextLayout::Width(line[c]));
    widths.push_back(width);
  }

  std::vector<std::string> parts;
  // `emit` joins the collected parts with two spaces after the indent and then clears the buffer.
  // Each block below must therefore push exactly one part per column before calling it.
  const auto emit = [&]() {
    writer << indent;
    for (size_t c = 0; c < parts.size(); ++c) writer << (c ? "  " : "") << parts[c];
    writer << '\n';
    parts.clear();
  };
  for (size_t c = 0; c < n; ++c) parts.push_back(colors.Wrap("1", Padded(headers[c], c, widths)));
  emit();
  // The rule is as wide as its column, including the last one, even though the text of the last
  // column is not padded.
  for (size_t c = 0; c < n; ++c) parts.push_back(colors.Wrap("90", std::string(static_cast<size_t>(widths[c]), '-')));
  emit();
  for (const auto& line : cells) {
    for (size_t c = 0; c < n; ++c) {
      std::string text = Padded(line[c], c, widths);
      // Widths were measured before styling, so colour codes added here do not disturb the
      // alignment. The style wraps the padding as well.
      parts.push_back(c < styles.size() && styles[c] ? styles[c](text) : text);
    }
    emit();
  }
}

}  // namespace zorv::TextTable
