// The rounded frame drawn around tables (and other framed output), in dim grey.
#pragma once

#include <string>
#include <vector>

#include "util/palette.h"

namespace zorv::Frame {

enum class Edge { Top, Separator, Bottom };

// A horizontal line over cells of the given widths, each with one space of padding
// on both sides: "╭────┬───╮", "├────┼───┤" or "╰────┴───╯".
std::string Rule(Edge edge, const std::vector<int>& widths, const Palette& palette);

// "│ a │ b │" from cells already padded to their widths (and styled).
std::string Row(const std::vector<std::string>& cells, const Palette& palette);

// Columns a frame adds around cells of these widths: borders and padding.
int Overhead(size_t cells);

}  // namespace zorv::Frame
