/*
 * Checks TextTable::Write, which prints plain aligned columns with a dashed rule under the
 * headers. It takes an optional palette, a style function for each column and a prefix for every
 * line. Padding follows display width, and the last column is never padded.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/output/text_table.h"

namespace zorv {
namespace {

const std::vector<std::string> kHeaders = {"Area", "Commands"};
const std::vector<std::vector<std::string>> kTableRows = {{"config", "get, set"}, {"tasks", "list, view"}};

TEST(TextTable, PadsEveryColumnButTheLast) {
  std::ostringstream out;
  // The two-space prefix starts every line, the rule included. Each column is as wide as its
  // widest cell: "config" is 6, so the first rule has 6 dashes.
  TextTable::Write(out, kHeaders, kTableRows, nullptr, {}, "  ");
  EXPECT_EQ(out.str(),
            "  Area    Commands\n"
            "  ------  ----------\n"
            "  config  get, set\n"
            "  tasks   list, view\n");
}

TEST(TextTable, ColoursEnclosePaddingAndStylesGetThePaddedText) {
  const Palette palette(true);
  std::ostringstream out;
  // Padding goes inside the colour codes, so "tasks " keeps its trailing space within the cyan
  // span, while the two-space gap between columns stays outside.
  TextTable::Write(out, kHeaders, kTableRows, &palette,
                   {[&](const std::string& s) { return palette.Cyan(s); }, nullptr}, "");
  EXPECT_EQ(out.str(),
            "\x1b[1mArea  \x1b[0m  \x1b[1mCommands\x1b[0m\n"
            "\x1b[90m------\x1b[0m  \x1b[90m----------\x1b[0m\n"
            "\x1b[36mconfig\x1b[0m  get, set\n"
            "\x1b[36mtasks \x1b[0m  list, view\n");
}

TEST(TextTable, HeadersAloneAndWideCharactersAligned) {
  std::ostringstream out;
  // ESC from the data is replaced even without a palette. The three wide characters measure 6
  // columns, the same as the padded heading "Name  ".
  TextTable::Write(out, {"Name", "X"}, {{"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "1"}, {"\x1b[2Jab", "2"}});
  EXPECT_EQ(out.str(),
            "Name    X\n"
            "------  -\n"
            "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e  1\n"
            "\xef\xbf\xbd[2Jab  2\n");
  std::ostringstream empty;
  // With no rows, only the headers and the rule are written.
  TextTable::Write(empty, {"Area", "What"}, {});
  EXPECT_EQ(empty.str(), "Area  What\n----  ----\n");
}

}  // namespace
}  // namespace zorv
