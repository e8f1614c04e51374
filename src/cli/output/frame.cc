/*
 * Draws the pieces of a rounded box frame as strings. Rule builds a top, separator or bottom line
 * whose segments match the cell widths plus padding, and Row joins already-padded cells with
 * vertical bars. Overhead gives the columns that the bars and padding add. Every border character
 * is wrapped in the same grey code that CellStyle::Grey uses.
 */
#include "cli/output/frame.h"

namespace zorv::Frame {
namespace {

constexpr const char* kBorderStyle = "90";

struct Corners {
  const char* left;
  const char* join;
  const char* right;
};

Corners CornersOf(Edge edge) {
  switch (edge) {
    case Edge::Top:
      return {"\u256D", "\u252C", "\u256E"};
    case Edge::Separator:
      return {"\u251C", "\u253C", "\u2524"};
    case Edge::Bottom:
      break;
  }
  // Edge::Bottom breaks out of the switch to the shared return below it.
  return {"\u2570", "\u2534", "\u256F"};
}

}  // namespace

std::string Rule(Edge edge, const std::vector<int>& widths, const Palette& palette) {
  const Corners corners = CornersOf(edge);
  std::string line = corners.left;
  for (size_t i = 0; i < widths.size(); ++i) {
    if (i > 0) line += corners.join;
    // The + 2 covers the one space of padding on each side of a cell.
    for (int k = 0; k < widths[i] + 2; ++k) line += "\u2500";
  }
  line += corners.right;
  return palette.Wrap(kBorderStyle, line);
}

std::string Row(const std::vector<std::string>& cells, const Palette& palette) {
  const std::string bar = palette.Wrap(kBorderStyle, "\u2502");
  std::string line = bar;
  for (const auto& cell : cells) line += " " + cell + " " + bar;
  return line;
}

// Each cell adds a bar and two padding spaces, and one closing bar ends the row, so three cells
// add 3 * 3 + 1 = 10 columns.
int Overhead(size_t cells) { return static_cast<int>(3 * cells + 1); }

}  // namespace zorv::Frame
