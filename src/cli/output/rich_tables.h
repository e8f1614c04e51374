// Framed tables: a rounded dim-grey border, bold headers, a style per column, and
// columns laid out within the console width (wrappable ones wrap, no-wrap ones keep
// their width).
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "util/palette.h"

namespace zorv {

// The look of the cells of one column: an SGR code ("36", "1"), empty for plain text.
struct CellStyle {
  std::string Code;

  static CellStyle Plain() { return {}; }
  static CellStyle Bold() { return {"1"}; }
  static CellStyle Teal() { return {"36"}; }
  static CellStyle Grey() { return {"90"}; }

  std::string Apply(const Palette& palette, std::string_view text) const {
    return Code.empty() ? std::string(text) : palette.Wrap(Code, text);
  }

  bool operator==(const CellStyle&) const = default;
};

namespace RichTables {

// Where framed output goes: the writer, its colours (no escape sequences at all when
// disabled) and the width to lay out in (CliContext::TableWidth for tables).
struct Console {
  std::ostream* Out;
  Palette Colors;
  int Width;
};

Console CreateConsole(std::ostream& writer, const Palette& palette, int width);

// One table. `styles` and `no_wrap` hold one entry per column, or are empty for plain
// wrappable columns. Texts are outside data: control characters never reach the terminal.
void Write(const Console& console, const std::vector<std::string>& headers,
           const std::vector<std::vector<std::string>>& rows, const std::vector<CellStyle>& styles = {},
           const std::vector<bool>& no_wrap = {});

}  // namespace RichTables
}  // namespace zorv
