// Blocks of framed output that lay themselves out at a given width: styled
// paragraphs, grids, vertical stacks, indents and panels. The detail pages are
// built from them; a block's line count at a width is the number of lines it
// draws there, so measuring and drawing always agree.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/rich_tables.h"
#include "util/palette.h"

namespace zorv::Blocks {

// One drawn line: its text with colour sequences and its width in columns.
struct Line {
  std::string Text;
  int Width = 0;
};

class Block {
 public:
  virtual ~Block() = default;
  // The lines at most `width` columns wide (wider only where a single character does
  // not fit). Without `wrap`, only line feeds break lines and long lines are cut.
  virtual std::vector<Line> Draw(int width, const Palette& palette, bool wrap) const = 0;
  // The widest line when nothing wraps.
  virtual int Natural() const = 0;
  // The narrowest width at which every character still fits.
  virtual int Floor() const = 0;
};

using BlockPtr = std::shared_ptr<const Block>;

// A run of text in one style.
struct Span {
  std::string Text;
  CellStyle Style;
};

inline const CellStyle kBoldTeal{"1;36"};

// Text from anywhere (the portal included): line endings become line feeds and
// control characters cannot reach the terminal.
BlockPtr Paragraph(std::vector<Span> spans);
BlockPtr Text(std::string_view text, CellStyle style = CellStyle::Plain());

// The children one below the other.
BlockPtr Stack(std::vector<BlockPtr> children);

// The child moved right by `columns` blank columns.
BlockPtr Indent(BlockPtr child, int columns);

struct GridColumn {
  bool NoWrap = false;
  bool AlignRight = false;
  int Gap = 2;  // blank columns after the column
};

// Columns as wide as their widest cell; when the width is short the widest
// wrappable columns give way first.
BlockPtr Grid(std::vector<GridColumn> columns, std::vector<std::vector<BlockPtr>> rows);

// A rounded dim-grey frame around the body with one blank column inside on each
// side, as wide as it is given. The header stands in the top border (bold teal);
// a height (borders included) pads the body with blank lines or cuts it.
BlockPtr Panel(BlockPtr body, std::string header = "", std::optional<int> height = std::nullopt);

// Every line of the block at the console's width, each followed by a line feed.
void Write(const RichTables::Console& console, const Block& block);

}  // namespace zorv::Blocks
