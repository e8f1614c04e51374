/*
 * Tests how framed console tables are drawn. Render passes four fixed headers, a style for each
 * column and a flag for each column into RichTables::Write, using a console of a given width and
 * palette, and each test then checks the text that comes out. The checks cover the exact rounded
 * frame at natural width, every line lining up with the frame when wide and combining characters
 * are present, and no-wrap columns staying whole. They also cover the redirected layout width
 * taken from CliContext, colour codes appearing only when the palette is enabled, and control
 * characters from cell data being replaced.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/output/rich_tables.h"
#include "core/context.h"
#include "util/utf8.h"
#include "unit/text_lines.h"

namespace zorv {
namespace {

using testing::SplitLines;

const std::string kGuid = "5f0c6e0e-1c2d-4a4b-9d7e-0a1b2c3d4e5f";
// Ordinary words of many lengths plus one very long word, so that narrow widths must wrap between
// words next to a word that may not fit a column.
const std::string kLong =
    "Fix the login page so that it accepts long passwords and shows a clear message when the "
    "account is locked, Supercalifragilisticexpialidociousandsomewhatlongerstill, and more words after it";
const std::string kWide = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x82\xbf\xe3\x82\xa4\xe3\x83\x88\xe3\x83\xab";  // 8 wide
// Mixes combining accents with precomposed letters, so that alignment has to follow display width
// rather than byte counts.
const std::string kCombining = "e\xcc\x81t\xc3\xa9 caf\xc3\xa9 na\xc3\xafve";

std::string Render(int width, bool colors, const std::vector<std::vector<std::string>>& rows) {
  std::ostringstream out;
  // The last two lists match the headers by position: first a style for each column, then a flag
  // for each column. Number and Id get true, and the no-wrap test below shows that those columns
  // are never split.
  RichTables::Write(RichTables::CreateConsole(out, Palette(colors), width), {"Number", "Name", "Status", "Id"}, rows,
                    {CellStyle::Teal(), CellStyle::Bold(), CellStyle::Plain(), CellStyle::Grey()},
                    {true, false, false, true});
  return out.str();
}

// The second row has the one-character Id "x" and the third row an empty Status, so short and
// empty cells sit next to the long text and the full GUID.
const std::vector<std::vector<std::string>> kRows = {
    {"T10211", kLong, "In progress", kGuid},
    {"T9", kWide + " " + kCombining, "New", "x"},
    {"T12", "short", "", kGuid},
};

TEST(RichTables, DrawsARoundedFrameAtNaturalWidth) {
  std::ostringstream out;
  // Each column is as wide as its widest cell plus one space of padding on each side. "one" is 3
  // columns, so the first column has 5 dashes; "three" is 5, so the second has 7.
  RichTables::Write(RichTables::CreateConsole(out, Palette(false), 80), {"A", "Bb"}, {{"one", "2"}, {"", "three"}});
  EXPECT_EQ(out.str(),
            "\u256d\u2500\u2500\u2500\u2500\u2500\u252c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256e\n"
            "\u2502 A   \u2502 Bb    \u2502\n"
            "\u251c\u2500\u2500\u2500\u2500\u2500\u253c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2524\n"
            "\u2502 one \u2502 2     \u2502\n"
            "\u2502     \u2502 three \u2502\n"
            "\u2570\u2500\u2500\u2500\u2500\u2500\u2534\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u256f\n");
}

// Every line as wide as the frame, none wider than the console; wide and combining characters included.
TEST(RichTables, StaysWithinTheWidthAndKeepsTheFrameAligned) {
  // Mixes even and odd widths so that spare columns sometimes cannot be split evenly. At 400 the
  // columns can keep more of their natural widths.
  for (int width : {60, 61, 80, 97, 120, 400}) {
    const std::vector<std::string> lines = SplitLines(Render(width, false, kRows));
    ASSERT_GT(lines.size(), 4u);
    // The top border sets the frame width, and every later line, wrapped rows included, must match
    // it exactly.
    const int frame = utf8::DisplayWidth(lines.front());
    EXPECT_LE(frame, width);
    for (const auto& line : lines) EXPECT_EQ(utf8::DisplayWidth(line), frame) << "width " << width << ": " << line;
  }
}

TEST(RichTables, NoWrapCellsStayWholeAndOthersWrapAtWords) {
  const std::string table = Render(80, false, kRows);
  size_t guids = 0;
  for (const auto& line : SplitLines(table)) {
    // Only the two rows that carry the full GUID count; the "x" row does not contain it.
    if (line.find(kGuid) != std::string::npos) ++guids;
    // If the Number column wrapped, "T10211" would show up as "T1021" followed by padding.
    EXPECT_EQ(line.find("T1021 "), std::string::npos) << line;  // the number is never split
  }
  EXPECT_EQ(guids, 2u);
  // Words that fit the column are never split: each appears whole on some line.
  for (const char* word : {"passwords", "message", "account", "locked,"})
    EXPECT_NE(table.find(std::string(" ") + word), std::string::npos) << word;
}

TEST(RichTables, LaysOutFor400ColumnsWhenRedirected) {
  CliContext redirected;
  redirected.OutputRedirected = true;
  redirected.WindowWidth = 80;
  CliContext terminal;
  terminal.OutputRedirected = false;
  terminal.WindowWidth = 50;
  // When output is redirected, TableWidth ignores WindowWidth and returns 400; on a terminal, a
  // 50-column window still gives 60.
  ASSERT_EQ(redirected.TableWidth(), 400);
  ASSERT_EQ(terminal.TableWidth(), 60);

  std::string very_long;
  // Eighty words of 6 or 7 characters make a cell of more than 500 columns. The frame therefore
  // has to fill exactly the width it is given instead of growing to its natural width.
  for (int i = 0; i < 80; ++i) very_long += "word" + std::to_string(i) + " ";
  const std::vector<std::vector<std::string>> rows = {{"T1", very_long, "New", kGuid}};
  EXPECT_EQ(utf8::DisplayWidth(SplitLines(Render(redirected.TableWidth(), false, rows)).front()), 400);
  EXPECT_EQ(utf8::DisplayWidth(SplitLines(Render(terminal.TableWidth(), false, rows)).front()), 60);
}

TEST(RichTables, ColoursOnlyWhenThePaletteIsEnabled) {
  const std::string plain = Render(120, false, kRows);
  // Every colour code starts with ESC, so if no ESC appears, no styling was written.
  EXPECT_EQ(plain.find('\x1b'), std::string::npos);

  const std::string coloured = Render(120, true, kRows);
  // The expected codes are 90 for the grey frame and the Id column, 1 for the bold header and 36
  // for the teal Number column; the Plain style adds no code.
  EXPECT_NE(coloured.find("\x1b[90m\u256d"), std::string::npos);     // grey border
  EXPECT_NE(coloured.find("\x1b[1mNumber\x1b[0m"), std::string::npos);  // bold header
  EXPECT_NE(coloured.find("\x1b[36mT10211\x1b[0m"), std::string::npos);
  EXPECT_NE(coloured.find("\x1b[90m" + kGuid + "\x1b[0m"), std::string::npos);
  EXPECT_NE(coloured.find(" In progress "), std::string::npos);  // plain cells carry no codes
  // Resets must use the explicit "0" form; a bare "ESC [ m" must never appear.
  EXPECT_EQ(coloured.find("\x1b[m"), std::string::npos);
}

TEST(RichTables, ControlCharactersFromDataNeverReachTheTerminal) {
  const std::vector<std::vector<std::string>> rows = {
      {"1", "red\x1b[31m alert\x07 \x1b]0;title\x07 csi\xc2\x9b" "2J", "a\tb", std::string("nul\0x", 5)}};
  const std::string table = Render(120, false, rows);
  EXPECT_EQ(table.find('\x1b'), std::string::npos);
  EXPECT_EQ(table.find('\x07'), std::string::npos);
  EXPECT_EQ(table.find('\t'), std::string::npos);
  EXPECT_EQ(table.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(table.find('\0'), std::string::npos);
  // ESC and BEL are each replaced in place and the visible text around them is kept; a tab becomes
  // a single space.
  EXPECT_NE(table.find("red\xef\xbf\xbd[31m alert\xef\xbf\xbd"), std::string::npos);
  EXPECT_NE(table.find("a b"), std::string::npos);
}

}  // namespace
}  // namespace zorv
