// Plain aligned text columns without a frame (the overview's list of areas).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "util/palette.h"

namespace zorv::TextTable {

using ColumnStyle = std::function<std::string(const std::string&)>;

// A bold header line, a dim rule of dashes, then one line per row; columns as wide as
// their widest text, joined by two spaces, the last column never padded. `styles` holds
// one function per column (an empty function or list leaves cells unchanged) and gets
// the padded text. Every line begins with `indent`.
void Write(std::ostream& writer, const std::vector<std::string>& headers,
           const std::vector<std::vector<std::string>>& rows, const Palette* palette = nullptr,
           const std::vector<ColumnStyle>& styles = {}, std::string_view indent = "");

}  // namespace zorv::TextTable
