/*
 * Checks the detail page renderer: the width picked for detail output, how property groups and
 * sections become framed panels set one or two to a row, how long bodies are limited and trimmed,
 * and the bodies built for history and comments. Most tests render a whole page through Page,
 * which makes one column per property key and a Thing holding their values. They then find
 * box-drawing corners in the drawn lines by code-point column. Coloured output is compared with
 * plain output after its escape codes are stripped, so colour may add only codes.
 */
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "cli/output/detail_page.h"
#include "cli/output/text_layout.h"
#include "core/context.h"
#include "util/text.h"
#include "util/utf8.h"
#include "unit/text_lines.h"

namespace zorv {
namespace {

using testing::SplitLines;

using DetailPage::Entry;
using DetailPage::PropertyGroup;
using DetailPage::Section;

// Removes every SGR sequence (escape, '[', digits and semicolons, 'm'), so coloured output can be
// compared byte for byte with the plain rendering.
std::string StripCodes(const std::string& text) { return std::regex_replace(text, std::regex("\x1b\\[[0-9;]*m"), ""); }

// Code points before `needle` on the line, npos when absent.
size_t ColumnOf(const std::string& line, const std::string& needle, size_t from = 0) {
  // Counts code points, not bytes, because each box-drawing character takes three bytes in UTF-8:
  // a needle right after one corner is at byte 3 but at column 1.
  const size_t at = line.find(needle, from);
  return at == std::string::npos ? at : utf8::Length(line.substr(0, at));
}

std::string NumberedLines(int count, const std::string& prefix = "line ") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += (i > 1 ? "\n" : "") + prefix + std::to_string(i);
  return text;
}

// The drawn lines of a block at a width, without colours.
std::vector<std::string> Draw(const Blocks::Block& block, int width) {
  // Colours are disabled, and only the text of each drawn line is kept.
  std::vector<std::string> lines;
  for (const auto& line : block.Draw(width, Palette::Disabled(), true)) lines.push_back(line.Text);
  return lines;
}

// A minimal row for the detail page: each property key maps to its value text.
struct Thing {
  std::map<std::string, std::string> values;
};

Column<Thing> Field(const std::string& key) {
  // The label is 'Label ' plus the key. The value is the text stored under the key, or nullopt
  // when the key is missing.
  return Column<Thing>::Create(key, "Label " + key, [key](const Thing& t) -> std::optional<std::string> {
    auto it = t.values.find(key);
    return it == t.values.end() ? std::nullopt : std::optional<std::string>(it->second);
  }, true, 0);
}

// Long enough to wrap inside a half-width panel at every tested width, so the panel's height has
// to grow to hold it.
const std::string kLongValue =
    "a value long enough to wrap in a narrow panel because it goes on and on with many words until the end";

// Five groups: a (3 rows), b (7 rows), c (empty: all values empty), d (1 row with a long
// value), e (2 rows), f (1 row).
std::string Page(int width, bool colors, const std::vector<Section>& sections = {}) {
  const std::vector<PropertyGroup> groups = {{"Group A", {"a1", "a2", "a3"}},
                                             {"Group B", {"b1", "b2", "b3", "b4", "b5", "b6", "b7"}},
                                             {"Group C", {"c1"}},
                                             {"Group D", {"d1"}},
                                             {"Group E", {"e1", "e2"}},
                                             {"Group F", {"f1"}}};
  Thing thing;
  std::vector<Column<Thing>> columns;
  for (const auto& group : groups)
    for (const auto& key : group.Keys) {
      columns.push_back(Field(key));
      // c1 gets an empty value, so group C has no visible row and must be left out. d1 gets the
      // long value, and every other key gets 'v-' plus the key.
      thing.values[key] = key == "c1" ? "" : key == "d1" ? kLongValue : "v-" + key;
    }
  // Title, properties and sections are written in that order; the layout tests rely on the title
  // taking the first three lines.
  return DetailPage::Render(Palette(colors), width, [&](const DetailPage::Console& console) {
    DetailPage::WriteTitle(console, "T10211", "Name of the thing");
    DetailPage::WriteProperties(console, groups, columns, thing);
    DetailPage::WriteSections(console, sections);
  });
}

// The narrowest width, the redirected width and the widest width; each layout check is repeated at
// all three.
const int kWidths[] = {60, 120, 160};

TEST(DetailPage, WidthIs120WhenRedirectedElseTheWindowClampedTo60To160) {
  struct Case {
    bool redirected;
    int window;
    int width;
  };
  // Redirected output is 120 whatever the window reports. Otherwise the window is clamped: 50
  // becomes 60, 121 stays 121 and 200 becomes 160.
  const Case cases[] = {{true, 200, 120}, {true, 0, 120}, {false, 50, 60},  {false, 60, 60},
                        {false, 121, 121}, {false, 160, 160}, {false, 200, 160}};
  for (const auto& c : cases) {
    CliContext context;
    context.OutputRedirected = c.redirected;
    context.WindowWidth = c.window;
    EXPECT_EQ(context.DetailWidth(), c.width) << c.redirected << " " << c.window;
  }
}

TEST(DetailPage, EveryLineFillsTheWidthAndColoursChangeNothingElse) {
  // A limited description that cannot pair, followed by two sections that can, so the full-width
  // and the paired layouts both appear.
  const std::vector<Section> sections = {
      {"Description", DetailPage::Limited(NumberedLines(80), 60, 0), false},
      {"Links (1)", Blocks::Text(kLongValue), true},
      {"Attachments (2)", Blocks::Text("one\ntwo"), true},
  };
  for (int width : kWidths) {
    const std::string plain = Page(width, false, sections);
    // Every line, borders included, must be exactly the page width in display columns.
    for (const auto& line : SplitLines(plain))
      EXPECT_EQ(TextLayout::Width(line), width) << width << ": " << line;
    const std::string colored = Page(width, true, sections);
    EXPECT_NE(colored, plain);
    EXPECT_EQ(StripCodes(colored), plain) << width;
    // Spaces before a reset code at the end of a line must be trimmed in coloured output, as they
    // are in plain output.
    EXPECT_EQ(colored.find(" \x1b[0m\n"), std::string::npos) << "no space before a closing code at a line end";
  }
}

TEST(DetailPage, PairedPanelsShareTheHeightOfTheTallerBody) {
  for (int width : kWidths) {
    const std::vector<std::string> lines = SplitLines(Page(width, false));
    // Title (3 lines), then groups A and B side by side: 7 rows + 2 borders.
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(ColumnOf(lines[0], "\u256D"), 0u);
    EXPECT_NE(lines[1].find("T10211  Name of the thing"), std::string::npos);
    const std::string& top = lines[3];
    EXPECT_EQ(ColumnOf(top, "\u256D\u2500 Group A "), 0u) << top;
    // The right panel of a pair starts at half the width: column 30 at 60, column 60 at 120.
    EXPECT_EQ(ColumnOf(top, "\u256D\u2500 Group B "), static_cast<size_t>(width / 2)) << top;
    // Body rows are indented two columns inside the border, with two spaces between label and
    // value.
    EXPECT_EQ(ColumnOf(lines[4], "Label a1  v-a1"), 2u);
    EXPECT_NE(lines[5].find("Label b2  v-b2"), std::string::npos);
    EXPECT_NE(lines[10].find("Label b7  v-b7"), std::string::npos);
    const std::string& bottom = lines[11];
    EXPECT_EQ(ColumnOf(bottom, "\u2570"), 0u) << bottom;
    EXPECT_EQ(ColumnOf(bottom, "\u2570", 1), static_cast<size_t>(width / 2)) << bottom;
    // The empty group C is left out: D pairs with E, and F stands alone across the width.
    EXPECT_EQ(ColumnOf(lines[12], "\u256D\u2500 Group D "), 0u) << lines[12];
    EXPECT_NE(lines[12].find("\u256D\u2500 Group E "), std::string::npos);
    EXPECT_EQ(Page(width, false).find("Group C"), std::string::npos);
    size_t f = 0;
    while (f < lines.size() && lines[f].find("Group F") == std::string::npos) ++f;
    ASSERT_LT(f, lines.size());
    // Searching from byte 3 skips the first corner; no second corner means F has no partner.
    EXPECT_EQ(lines[f].find("\u256D", 3), std::string::npos) << "F is alone on its row";
    // The long value of D wraps inside its panel and is never cut: its last word is
    // on the last line before the bottom border.
    EXPECT_NE(lines[f - 2].find("the end"), std::string::npos) << width << "\n" << lines[f - 2];
    EXPECT_EQ(ColumnOf(lines[f - 1], "\u2570"), 0u);
  }
}

TEST(DetailPage, RowsSplitAnOddWidthWithTheLargerHalfOnTheRight) {
  const std::vector<std::string> lines = SplitLines(Page(121, false));
  // At 121 columns the left panel spans columns 0 to 58 (59 columns) and column 59 is the gap. The
  // right panel spans columns 60 to 120, which is 61 columns.
  EXPECT_EQ(ColumnOf(lines[3], "\u256E"), 58u) << "a left panel of 59 columns";
  EXPECT_EQ(ColumnOf(lines[3], "\u256D", 3), 60u) << "after one blank gap column";
  EXPECT_EQ(utf8::Length(lines[3]), 121u);
}

TEST(DetailPage, BodiesOfThreeAndSevenLinesBothGetNineLines) {
  std::ostringstream out;
  const auto console = RichTables::CreateConsole(out, Palette::Disabled(), 100);
  // The taller body of seven lines sets the height. Both panels get 7 body lines plus two borders,
  // nine lines in all, and the right panel starts at column 50 of 100.
  DetailPage::WriteRows(console, {{"A", Blocks::Text(NumberedLines(3))}, {"B", Blocks::Text(NumberedLines(7))}});
  const std::vector<std::string> lines = SplitLines(out.str());
  ASSERT_EQ(lines.size(), 9u);
  EXPECT_NE(lines[3].find("line 3"), std::string::npos);
  EXPECT_NE(lines[7].find("line 7"), std::string::npos);
  EXPECT_EQ(ColumnOf(lines[8], "\u2570"), 0u);
  EXPECT_EQ(ColumnOf(lines[8], "\u2570", 1), 50u);
}

TEST(DetailPage, SectionsPairOnlyPairableNeighbours) {
  const auto body = [](const std::string& text) { return Blocks::Text(text); };
  // Run of three pairable: first two share a row, the third is alone; a pairable one
  // between two that are not is alone.
  const std::vector<Section> sections = {{"P1", body("p1"), true},  {"P2", body("p2"), true},
                                         {"P3", body("p3"), true},  {"N1", body("n1"), false},
                                         {"P4", body("p4"), true},  {"N2", body("n2"), false}};
  for (int width : kWidths) {
    std::ostringstream out;
    DetailPage::WriteSections(RichTables::CreateConsole(out, Palette::Disabled(), width), sections);
    std::vector<std::string> tops;
    for (const auto& line : SplitLines(out.str()))
      if (line.find("\u256D") != std::string::npos) tops.push_back(line);
    // Five top borders are expected: P1 and P2 share a row, then P3, N1, P4 and N2 each stand
    // alone.
    ASSERT_EQ(tops.size(), 5u) << out.str();
    EXPECT_NE(tops[0].find("P2"), std::string::npos);
    for (size_t i = 1; i < tops.size(); ++i)
      EXPECT_EQ(tops[i].find("\u256D", 1), std::string::npos) << "alone: " << tops[i];
  }
}

TEST(DetailPage, LimitedCutsToTheMaximumAndCountsWhatIsLeftOut) {
  struct Case {
    std::string text;
    int max;
    int shown;
    std::string last_kept;
    std::string note;  // "" for none
  };
  // Max 0 or a negative max turns the limit off. '\r\n' and a lone '\r' both break lines, so
  // 'a\r\nb\rc' has three lines. A trailing newline counts an empty last line, so 'a\nb\n' leaves
  // one line out.
  const Case cases[] = {
      {NumberedLines(61), 60, 60, "line 60", "... 1 more line. Use --max-lines 0 to show everything."},
      {NumberedLines(62), 60, 60, "line 60", "... 2 more lines. Use --max-lines 0 to show everything."},
      {NumberedLines(61), 0, 61, "line 61", ""},
      {NumberedLines(61), -1, 61, "line 61", ""},
      {NumberedLines(60), 60, 60, "line 60", ""},
      {"a\r\nb\rc", 1, 1, "a", "... 2 more lines. Use --max-lines 0 to show everything."},
      {"a\nb\n", 2, 2, "b", "... 1 more line. Use --max-lines 0 to show everything."},
  };
  for (const auto& c : cases) {
    // Limited is given 2 here. Every drawn line, the note included, must start with two spaces.
    const std::vector<std::string> lines = Draw(*DetailPage::Limited(c.text, c.max, 2), 400);
    // The drawn lines are the kept lines, plus one when a note is expected.
    ASSERT_EQ(lines.size(), static_cast<size_t>(c.shown + (c.note.empty() ? 0 : 1))) << c.text;
    for (const auto& line : lines) EXPECT_EQ(line.rfind("  ", 0), 0u) << "indented: " << line;
    EXPECT_EQ(lines[static_cast<size_t>(c.shown) - 1], "  " + c.last_kept) << c.text;
    if (!c.note.empty()) {
      EXPECT_EQ(lines.back(), "  " + c.note);
    }
  }
}

TEST(DetailPage, CountHeadings) {
  // The 'last N of M' form appears only when fewer are shown than exist. When the shown count
  // equals or exceeds the total, only the shown count is printed: 5 of 2 gives '(5)'.
  EXPECT_EQ(DetailPage::CountHeading("History", 20, 45), "History (last 20 of 45)");
  EXPECT_EQ(DetailPage::CountHeading("Comments", 3, 3), "Comments (3)");
  EXPECT_EQ(DetailPage::CountHeading("Links", 0, 0), "Links (0)");
  EXPECT_EQ(DetailPage::CountHeading("Time records", 5, 2), "Time records (5)");
}

TEST(DetailPage, HistoryShowsTextsUpTo160CharactersWhole) {
  const std::string exact(160, 'x');
  // 157 y's plus four z's makes 161 characters, one over the limit, so the text is cut to 157
  // characters plus an ellipsis. Exactly 160 stays whole.
  const std::string longer = std::string(157, 'y') + "zzzz";
  const std::vector<Entry> entries = {{std::nullopt, "Ada", exact, false, false, false},
                                      {std::nullopt, "Bob", longer + "\nnext", true, false, false}};
  const std::vector<std::string> lines = Draw(*DetailPage::HistoryBody(entries), 400);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("Ada  " + exact), std::string::npos);
  EXPECT_NE(lines[1].find("Bob  " + std::string(157, 'y') + "..."), std::string::npos) << lines[1];
  // An empty history draws one placeholder line.
  EXPECT_EQ(Draw(*DetailPage::HistoryBody({}), 60), std::vector<std::string>{"No history."});

  // Comments stand out: bold author and plain text; other entries are dim.
  const auto colored = DetailPage::HistoryBody(entries)->Draw(400, Palette(true), true);
  EXPECT_NE(colored[0].Text.find("\x1b[90mAda\x1b[0m"), std::string::npos);
  EXPECT_NE(colored[1].Text.find("\x1b[1mBob\x1b[0m"), std::string::npos);
  // The comment's own text must not carry the dim code.
  EXPECT_EQ(colored[1].Text.find("\x1b[90my"), std::string::npos);
}

TEST(DetailPage, CommentHeadingsNameTheAuthorAndMarks) {
  const std::vector<Entry> entries = {{std::nullopt, "", "first", true, false, false},
                                      {std::nullopt, "Ada", NumberedLines(3), true, true, true}};
  const std::vector<std::string> lines = Draw(*DetailPage::CommentsBody(entries, 2, "No comments."), 80);
  // An empty author is shown as 'Unknown', marks follow the author, and entries are separated by a
  // blank line. The 2 passed in keeps two lines of the three-line body, plus a note.
  const std::vector<std::string> expected = {
      "Unknown", "  first", "", "Ada    public  AI", "  line 1", "  line 2",
      "  ... 1 more line. Use --max-lines 0 to show everything."};
  ASSERT_EQ(lines.size(), expected.size());
  // Lines are compared after trimming, so padding to the width is not checked here.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(text::Trim(lines[i]), text::Trim(expected[i])) << i;
  EXPECT_EQ(Draw(*DetailPage::CommentsBody({}, 2, "No comments."), 60), std::vector<std::string>{"No comments."});
}

TEST(DetailPage, TrimLinesDropsSpacesBeforeTheEndAndItsColourCodes) {
  // Spaces are dropped only at the end of a line or before colour codes that end it, and the codes
  // are kept. Spaces before text stay. A sequence without its escape or its final 'm' counts as
  // text. Each break form becomes '\n', and each line is trimmed.
  const std::pair<std::string, std::string> cases[] = {
      {"abc   \x1b[0m", "abc\x1b[0m"},
      {"abc   ", "abc"},
      {"a  b", "a  b"},
      {"a   \x1b[0m  x", "a   \x1b[0m  x"},
      {"\x1b[1m  \x1b[90m\x1b[0m", "\x1b[1m\x1b[90m\x1b[0m"},
      {"x  \x1b[1;36m", "x\x1b[1;36m"},
      {"x  \x1b[1", "x  \x1b[1"},
      {"x  [0m", "x  [0m"},
      {"a \r\nb  \rc\xe2\x80\xa8" "d ", "a\nb\nc\nd"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DetailPage::TrimLines(in), out) << in;

  // Long runs of near-sequences take one pass, not a backtracking search.
  std::string hostile;
  // Each repeat is two spaces and then an unfinished sequence. Only the final two spaces may go,
  // and the input is large enough that a backtracking search would not finish in reasonable time.
  for (int i = 0; i < 200000; ++i) hostile += "  \x1b[1;";
  EXPECT_EQ(DetailPage::TrimLines(hostile + "  "), hostile);
  EXPECT_EQ(DetailPage::TrimLines(std::string(1000000, ' ') + "\x1b[0m"), "\x1b[0m");
}

TEST(DetailPage, LineCountAgreesWithTheDrawing) {
  std::ostringstream out;
  const auto console = RichTables::CreateConsole(out, Palette::Disabled(), 80);
  const auto body = Blocks::Stack({Blocks::Text(kLongValue), DetailPage::Limited(NumberedLines(5), 3, 2)});
  // LineCount has to predict the wrapped height at narrow and wide inner widths, for a stack of
  // wrapping text and a limited block.
  for (int width : {14, 30, 55, 76}) {
    EXPECT_EQ(DetailPage::LineCount(console, *body, width), static_cast<int>(Draw(*body, width).size()));
    // In a panel of that inner width nothing is cut and no blank line is added.
    const auto panel = DetailPage::Framed("T", body, DetailPage::LineCount(console, *body, width) + 2);
    const auto lines = Draw(*panel, width + 4);
    EXPECT_NE(lines[lines.size() - 2].find("everything."), std::string::npos) << width;
  }
  // Empty text still takes one line.
  EXPECT_EQ(DetailPage::LineCount(console, *Blocks::Text(""), 40), 1);
}

}  // namespace
}  // namespace zorv
