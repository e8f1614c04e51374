/*
 * Implements the block kinds behind the factory functions: a paragraph of styled runs, plus
 * stacks, indents, grids and panels that compose other blocks. Each block reports Natural and
 * Floor widths so that a parent can size it. Draw returns Lines whose Width counts only visible
 * columns, never colour sequences. Composite blocks draw their children at the width they allot
 * and add their own padding or borders, and they raise Line::Width by the same number of columns
 * they add. Blocks are shared as pointers to const, and drawing never changes them.
 */
#include "cli/output/blocks.h"

#include <algorithm>
#include <limits>
#include <ostream>

#include "cli/output/text_layout.h"

namespace zorv::Blocks {
namespace {

// A wrap width so large that WrapRanges breaks only at line feeds, used to measure the natural
// width.
constexpr int kUnwrapped = std::numeric_limits<int>::max();
constexpr std::string_view kEllipsis = "\u2026";
// The colour code that palette.Wrap gets for every border piece.
constexpr const char* kBorder = "90";

std::string Repeat(std::string_view piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

std::string Spaces(int count) { return std::string(static_cast<size_t>(std::max(0, count)), ' '); }

class ParagraphBlock : public Block {
 public:
  // Each span is cleaned by ForLayout before it is appended. A run's End is the text length after
  // its span, so the runs cover text_ end to end in the cleaned offsets.
  explicit ParagraphBlock(std::vector<Span> spans) {
    for (auto& span : spans) {
      text_ += TextLayout::ForLayout(span.Text);
      runs_.push_back({text_.size(), std::move(span.Style)});
    }
    for (const auto& range : TextLayout::WrapRanges(text_, kUnwrapped))
      natural_ = std::max(natural_, TextLayout::Width(Part(range)));
    // floor_ starts at 1 and is replaced here by the width of the widest single character.
    floor_ = TextLayout::WidestCharacter(text_);
  }

  std::vector<Line> Draw(int width, const Palette& palette, bool wrap) const override {
    std::vector<Line> lines;
    if (wrap) {
      for (const auto& range : TextLayout::WrapRanges(text_, width)) lines.push_back(Styled(range, "", palette));
      return lines;
    }
    // find returns npos after the last line feed, and min turns it into the text's end. Empty text
    // gives one empty line, and a trailing line feed gives a final empty line.
    for (size_t start = 0;;) {
      const size_t end = std::min(text_.find('\n', start), text_.size());
      TextLayout::Range range{start, end};
      const std::string_view plain = Part(range);
      if (TextLayout::Width(plain) <= width) {
        lines.push_back(Styled(range, "", palette));
      } else {
        // Truncate keeps a prefix and adds the ellipsis.
        const std::string cut = TextLayout::Truncate(plain, width);
        // Drops the ellipsis bytes to get the length of the kept prefix. The prefix is then taken
        // from text_ itself, so it keeps its run styles, and the ellipsis follows in the style of
        // the last run.
        const size_t kept = cut.size() >= kEllipsis.size() ? cut.size() - kEllipsis.size() : 0;
        lines.push_back(Styled({start, start + kept}, kEllipsis, palette));
      }
      if (end >= text_.size()) break;
      start = end + 1;
    }
    return lines;
  }

  int Natural() const override { return natural_; }
  int Floor() const override { return floor_; }

 private:
  struct Run {
    size_t End;  // the run covers the text from the previous run's end to here
    CellStyle Style;
  };

  std::string_view Part(const TextLayout::Range& range) const {
    return std::string_view(text_).substr(range.Begin, range.End - range.Begin);
  }

  // The range in the styles of its runs; `suffix` takes the style of the last character.
  Line Styled(const TextLayout::Range& range, std::string_view suffix, const Palette& palette) const {
    Line line;
    size_t begin = 0;
    const CellStyle* last = nullptr;
    for (const auto& run : runs_) {
      const size_t from = std::max(begin, range.Begin);
      const size_t to = std::min(run.End, range.End);
      if (from < to) {
        line.Text += run.Style.Apply(palette, std::string_view(text_).substr(from, to - from));
        last = &run.Style;
      }
      begin = run.End;
    }
    // An empty range touches no run, so the suffix stays unstyled.
    if (!suffix.empty()) line.Text += last ? last->Apply(palette, suffix) : std::string(suffix);
    // The width is measured on the plain text, so colour sequences never count toward it.
    line.Width = TextLayout::Width(Part(range)) + TextLayout::Width(suffix);
    return line;
  }

  std::string text_;
  std::vector<Run> runs_;
  int natural_ = 0;
  int floor_ = 1;
};

class StackBlock : public Block {
 public:
  explicit StackBlock(std::vector<BlockPtr> children) : children_(std::move(children)) {}

  std::vector<Line> Draw(int width, const Palette& palette, bool wrap) const override {
    std::vector<Line> lines;
    for (const auto& child : children_) {
      std::vector<Line> part = child->Draw(width, palette, wrap);
      std::move(part.begin(), part.end(), std::back_inserter(lines));
    }
    return lines;
  }
  int Natural() const override { return Widest(&Block::Natural); }
  int Floor() const override { return Widest(&Block::Floor); }

 private:
  // Applies one measure through a member pointer; a stack with no children measures 0.
  int Widest(int (Block::*measure)() const) const {
    int widest = 0;
    for (const auto& child : children_) widest = std::max(widest, (*child.*measure)());
    return widest;
  }

  std::vector<BlockPtr> children_;
};

class IndentBlock : public Block {
 public:
  IndentBlock(BlockPtr child, int columns) : child_(std::move(child)), columns_(std::max(0, columns)) {}

  std::vector<Line> Draw(int width, const Palette& palette, bool wrap) const override {
    // The child gets at least one column. When the width is at most the indent, the drawn lines
    // come out wider than `width`.
    std::vector<Line> lines = child_->Draw(std::max(1, width - columns_), palette, wrap);
    for (auto& line : lines) {
      line.Text.insert(0, Spaces(columns_));
      line.Width += columns_;
    }
    return lines;
  }
  int Natural() const override { return child_->Natural() + columns_; }
  int Floor() const override { return child_->Floor() + columns_; }

 private:
  BlockPtr child_;
  int columns_;
};

class GridBlock : public Block {
 public:
  // The measures are taken once. Cells that are missing in short rows, and null cells, do not
  // count. Every column's gap is summed, the last one's included.
  GridBlock(std::vector<GridColumn> columns, std::vector<std::vector<BlockPtr>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)), measures_(columns_.size()) {
    for (size_t c = 0; c < columns_.size(); ++c) {
      measures_[c].NoWrap = columns_[c].NoWrap;
      gaps_ += columns_[c].Gap;
      for (const auto& row : rows_) {
        if (c >= row.size() || !row[c]) continue;
        measures_[c].Natural = std::max(measures_[c].Natural, row[c]->Natural());
        measures_[c].Floor = std::max(measures_[c].Floor, row[c]->Floor());
      }
    }
  }

  std::vector<Line> Draw(int width, const Palette& palette, bool) const override {
    // The gaps are taken off before FitWidths shares the width out. The wrap argument is ignored,
    // and each column's NoWrap decides instead.
    const std::vector<int> widths = TextLayout::FitWidths(measures_, width - gaps_);
    std::vector<Line> lines;
    for (const auto& row : rows_) {
      std::vector<std::vector<Line>> cells(columns_.size());
      // A row is as tall as its tallest cell, and shorter cells are filled with empty Lines.
      size_t height = 0;
      for (size_t c = 0; c < columns_.size(); ++c) {
        if (c < row.size() && row[c]) cells[c] = row[c]->Draw(widths[c], palette, !columns_[c].NoWrap);
        height = std::max(height, cells[c].size());
      }
      for (size_t l = 0; l < height; ++l) {
        Line line;
        for (size_t c = 0; c < columns_.size(); ++c) {
          const Line cell = l < cells[c].size() ? cells[c][l] : Line{};
          // Spaces turns a negative count into none, so a cell wider than its column makes the row
          // wider. Width therefore adds the larger of the two: a column of 10 with a cell of 4 and
          // a gap of 2 gets 6 pad spaces and adds 12.
          const std::string pad = Spaces(widths[c] - cell.Width);
          line.Text += columns_[c].AlignRight ? pad + cell.Text : cell.Text + pad;
          line.Text += Spaces(columns_[c].Gap);
          line.Width += std::max(widths[c], cell.Width) + columns_[c].Gap;
        }
        lines.push_back(std::move(line));
      }
    }
    return lines;
  }
  // The gaps plus each column's natural or floor width.
  int Natural() const override { return Sum(&TextLayout::ColumnMeasure::Natural); }
  int Floor() const override { return Sum(&TextLayout::ColumnMeasure::Floor); }

 private:
  int Sum(int TextLayout::ColumnMeasure::*measure) const {
    int total = gaps_;
    for (const auto& m : measures_) total += m.*measure;
    return total;
  }

  std::vector<GridColumn> columns_;
  std::vector<std::vector<BlockPtr>> rows_;
  std::vector<TextLayout::ColumnMeasure> measures_;
  int gaps_ = 0;
};

class PanelBlock : public Block {
 public:
  PanelBlock(BlockPtr body, std::string header, std::optional<int> height)
      : body_(std::move(body)), header_(TextLayout::ForLayout(header)), height_(height) {
    // A header is one line.
    std::replace(header_.begin(), header_.end(), '\n', ' ');
  }

  // Two border columns and one blank column inside on each side.
  static constexpr int kOverhead = 4;

  std::vector<Line> Draw(int width, const Palette& palette, bool) const override {
    // The body gets at least one column, and the width is rebuilt from it. A width of 3 becomes 5,
    // so the frame is always complete.
    const int inner = std::max(1, width - kOverhead);
    width = inner + kOverhead;
    std::vector<Line> body = body_->Draw(inner, palette, true);
    // The height includes both borders, so the body gets height-2 lines. Missing lines are added
    // as empty Lines that draw as blank rows, and a height below 2 leaves no body rows.
    if (height_) body.resize(static_cast<size_t>(std::max(0, *height_ - 2)));

    std::vector<Line> lines;
    lines.push_back({Top(width, palette), width});
    const std::string bar = palette.Wrap(kBorder, "\u2502");
    for (const auto& line : body)
      lines.push_back({bar + " " + line.Text + Spaces(inner - line.Width) + " " + bar,
                       std::max(inner, line.Width) + kOverhead});
    lines.push_back({palette.Wrap(kBorder, "\u2570" + Repeat("\u2500", width - 2) + "\u256F"), width});
    return lines;
  }
  // The header needs its own width plus 2 spaces, so the natural width is header+6. At that width
  // Top's fill is width-5-header = 1, which leaves one dash.
  int Natural() const override { return std::max(body_->Natural(), TextLayout::Width(header_) + 2) + kOverhead; }
  int Floor() const override { return body_->Floor() + kOverhead; }

 private:
  // "╭─ Header ───╮": the header cut to leave at least one dash on its right.
  std::string Top(int width, const Palette& palette) const {
    // "╭─", the two spaces and "╮" take 5 columns, and one more column is kept for a dash. At
    // width 20, a 4-column header leaves a fill of 11.
    const std::string header = header_.empty() ? "" : TextLayout::Truncate(header_, width - 6);
    // When the header is empty, or Truncate leaves nothing of it, a plain top border is drawn.
    if (header.empty()) return palette.Wrap(kBorder, "\u256D" + Repeat("\u2500", width - 2) + "\u256E");
    const int fill = width - 5 - TextLayout::Width(header);
    return palette.Wrap(kBorder, "\u256D\u2500") + " " + kBoldTeal.Apply(palette, header) + " " +
           palette.Wrap(kBorder, Repeat("\u2500", fill) + "\u256E");
  }

  BlockPtr body_;
  std::string header_;
  std::optional<int> height_;
};

}  // namespace

BlockPtr Paragraph(std::vector<Span> spans) { return std::make_shared<ParagraphBlock>(std::move(spans)); }

BlockPtr Text(std::string_view text, CellStyle style) { return Paragraph({{std::string(text), std::move(style)}}); }

BlockPtr Stack(std::vector<BlockPtr> children) { return std::make_shared<StackBlock>(std::move(children)); }

BlockPtr Indent(BlockPtr child, int columns) {
  // For zero or negative columns the child itself is returned, with no wrapper around it.
  return columns > 0 ? std::make_shared<IndentBlock>(std::move(child), columns) : child;
}

BlockPtr Grid(std::vector<GridColumn> columns, std::vector<std::vector<BlockPtr>> rows) {
  return std::make_shared<GridBlock>(std::move(columns), std::move(rows));
}

BlockPtr Panel(BlockPtr body, std::string header, std::optional<int> height) {
  return std::make_shared<PanelBlock>(std::move(body), std::move(header), height);
}

void Write(const RichTables::Console& console, const Block& block) {
  // The whole block is drawn wrapped at the console's width, in the console's colours.
  for (const auto& line : block.Draw(console.Width, console.Colors, true)) *console.Out << line.Text << '\n';
}

}  // namespace zorv::Blocks
