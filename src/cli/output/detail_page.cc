/*
 * Builds an object's detail page as text. Render gives the caller's writer a console over a string
 * stream. The writer calls WriteTitle, WriteProperties or WriteGroups, and WriteSections, and the
 * collected output is then trimmed line by line. Groups and pairable sections go through
 * WriteRows, which draws two framed panels side by side and gives both the same height.
 * Properties, Limited, HistoryBody and CommentsBody build the blocks that fill the panels.
 * LineCount measures a block by drawing it, and TrimLines removes trailing spaces without moving
 * the colour codes that close a line.
 */
#include "cli/output/detail_page.h"

#include <algorithm>
#include <sstream>

#include "cli/output/paged_output.h"
#include "cli/output/text_layout.h"

namespace zorv::DetailPage {
namespace {

using Blocks::Span;

// The longest history text shown whole on its line.
constexpr int kHistoryText = 160;

// An absent time gives an empty string, so the cell or heading is still written, just without a
// date.
std::string DateText(const std::optional<DateTimeOffset>& time) { return time ? time->LocalText() : std::string(); }

// Colour sequences at the end of `line`, scanned backwards: where the first of them begins.
size_t TrailingCodes(std::string_view line) {
  // Each pass strips one complete ESC [ digits-or-semicolons m sequence from the end. For "text
  // \x1b[0m" (10 bytes), end moves from 10 to 6, the loop stops at the space, and 6 is where the
  // codes begin.
  size_t end = line.size();
  while (end > 0 && line[end - 1] == 'm') {
    size_t p = end - 1;
    while (p > 0 && ((line[p - 1] >= '0' && line[p - 1] <= '9') || line[p - 1] == ';')) --p;
    // A trailing 'm' without ESC [ and digits before it is ordinary text, so the scan stops and
    // that 'm' stays inside the returned length.
    if (p < 2 || line[p - 1] != '[' || line[p - 2] != '\x1b') break;
    end = p - 2;
  }
  return end;
}

}  // namespace

std::string Render(const Palette& palette, int width, const std::function<void(const Console&)>& write) {
  std::ostringstream out;
  // The console exists only while `write` runs; everything it prints lands in `out`, which is
  // trimmed once at the end.
  write(RichTables::CreateConsole(out, palette, width));
  return TrimLines(out.str());
}

void WriteTitle(const Console& console, std::string_view code, std::string_view name) {
  Blocks::Write(console, *Blocks::Panel(Blocks::Paragraph({{std::string(code), Blocks::kBoldTeal},
                                                           {"  ", CellStyle::Plain()},
                                                           {std::string(name), CellStyle::Bold()}})));
}

void WriteGroups(const Console& console, const std::vector<std::pair<std::string, std::vector<PropertyRow>>>& groups) {
  std::vector<PanelEntry> entries;
  // Empty groups are dropped before pairing, so a skipped group leaves no hole and the next
  // non-empty group takes its place in the row.
  for (const auto& [title, rows] : groups)
    if (!rows.empty()) entries.push_back({title, Properties(rows)});
  WriteRows(console, entries);
}

void WriteSections(const Console& console, const std::vector<Section>& sections) {
  for (size_t i = 0; i < sections.size(); ++i) {
    const Section& section = sections[i];
    // Pairing is greedy from the left: for pairable A, B and C, A and B share a row and C takes
    // the whole width alone.
    if (section.Pairable && i + 1 < sections.size() && sections[i + 1].Pairable) {
      WriteRows(console, {{section.Title, section.Body}, {sections[i + 1].Title, sections[i + 1].Body}});
      // Skips the partner, which has already been drawn in this row.
      ++i;
      continue;
    }
    Blocks::Write(console, *Framed(section.Title, section.Body));
  }
}

void WriteRows(const Console& console, const std::vector<PanelEntry>& entries) {
  // An odd width gives the extra column to the right: at 81, left is 40 and right is 41.
  const int left = console.Width / 2;
  const int right = console.Width - left;
  size_t i = 0;
  for (; i + 1 < entries.size(); i += 2) {
    const PanelEntry& a = entries[i];
    const PanelEntry& b = entries[i + 1];
    // Borders and padding take 4 columns of a panel; the left one also gives one to the gap.
    const int height = std::max(LineCount(console, *a.Body, left - 5), LineCount(console, *b.Body, right - 4)) + 2;
    // The left panel is drawn one column narrower to make room for the single space written
    // between the halves, so each row is left - 1 + 1 + right, the console width. The +2 above
    // adds the top and bottom border lines to the taller body.
    const auto lines_a = Framed(a.Title, a.Body, height)->Draw(left - 1, console.Colors, true);
    const auto lines_b = Framed(b.Title, b.Body, height)->Draw(right, console.Colors, true);
    // Lines are joined pairwise and stop at the shorter of the two lists.
    for (size_t l = 0; l < lines_a.size() && l < lines_b.size(); ++l)
      *console.Out << lines_a[l].Text << ' ' << lines_b[l].Text << '\n';
  }
  // An entry left over after the pairs is framed at the full console width, with its own natural
  // height.
  if (i < entries.size()) Blocks::Write(console, *Framed(entries[i].Title, entries[i].Body));
}

BlockPtr Properties(const std::vector<PropertyRow>& rows) {
  std::vector<std::vector<BlockPtr>> cells;
  for (const auto& row : rows) cells.push_back({Blocks::Text(row.Label, CellStyle::Grey()), Blocks::Text(row.Value)});
  // The label column keeps its width, so long values wrap only in the value column.
  return Blocks::Grid({{.NoWrap = true}, {}}, std::move(cells));
}

BlockPtr Framed(const std::string& title, BlockPtr body, std::optional<int> height) {
  return Blocks::Panel(std::move(body), title, height);
}

BlockPtr Limited(std::string_view text, int max_lines, int indent) {
  const std::string flat = TextLayout::ReplaceLineEndings(text, "\n");
  // Lines are counted as line feeds plus one: text without breaks is one line, and a trailing
  // break adds an empty last line.
  const long total = 1 + std::count(flat.begin(), flat.end(), '\n');
  BlockPtr body;
  if (max_lines > 0 && total > max_lines) {
    size_t cut = flat.find('\n');  // the end of the last line kept
    for (int kept = 1; kept < max_lines; ++kept) cut = flat.find('\n', cut + 1);
    const long left_out = total - max_lines;
    body = Blocks::Stack({Blocks::Text(std::string_view(flat).substr(0, cut)),
                          Blocks::Text("... " + std::to_string(left_out) + " more " + (left_out == 1 ? "line" : "lines") +
                                           ". Use --max-lines 0 to show everything.",
                                       CellStyle::Grey())});
  } else {
    body = Blocks::Text(text);
  }
  // The indent applies to both the cut and the uncut body.
  return Blocks::Indent(std::move(body), indent);
}

std::string CountHeading(std::string_view title, int shown, int total) {
  // A shown count equal to or above total takes the short form, so CountHeading("Comments", 3, 3)
  // gives "Comments (3)".
  if (shown < total)
    return std::string(title) + " (last " + std::to_string(shown) + " of " + std::to_string(total) + ")";
  return std::string(title) + " (" + std::to_string(shown) + ")";
}

BlockPtr HistoryBody(const std::vector<Entry>& entries) {
  if (entries.empty()) return Blocks::Text("No history.", CellStyle::Grey());
  std::vector<std::vector<BlockPtr>> rows;
  for (const auto& entry : entries) {
    // Comments keep plain text and a bold author, while every other history entry is grey
    // throughout.
    const CellStyle look = entry.IsComment ? CellStyle::Plain() : CellStyle::Grey();
    // The text is flattened to one line and cut at kHistoryText characters: a 200-character entry
    // keeps 157 followed by "...".
    rows.push_back({Blocks::Text(DateText(entry.Time), CellStyle::Grey()),
                    Blocks::Text(entry.Author, entry.IsComment ? CellStyle::Bold() : CellStyle::Grey()),
                    Blocks::Text(PagedOutput::Cut(entry.Text, kHistoryText), look)});
  }
  // The date and author columns are marked no-wrap.
  return Blocks::Grid({{.NoWrap = true}, {.NoWrap = true}, {.Gap = 0}}, std::move(rows));
}

BlockPtr CommentsBody(const std::vector<Entry>& entries, int max_lines, std::string_view empty_text) {
  // An empty list shows the caller's `empty_text` in grey instead of a stack.
  if (entries.empty()) return Blocks::Text(empty_text, CellStyle::Grey());
  std::vector<BlockPtr> parts;
  for (const auto& entry : entries) {
    // A blank line separates consecutive comments; none is written before the first.
    if (!parts.empty()) parts.push_back(Blocks::Text(""));
    // A missing author shows as "Unknown". The time follows after two spaces even when DateText
    // returns an empty string.
    std::vector<Span> heading{{entry.Author.empty() ? "Unknown" : entry.Author, CellStyle::Bold()},
                              {"  " + DateText(entry.Time), CellStyle::Grey()}};
    if (entry.IsPublic) heading.push_back({"  public", CellStyle::Grey()});
    if (entry.IsAiGenerated) heading.push_back({"  AI", CellStyle::Grey()});
    parts.push_back(Blocks::Paragraph(std::move(heading)));
    parts.push_back(Limited(entry.Text, max_lines, 2));
  }
  return Blocks::Stack(std::move(parts));
}

int LineCount(const Console& console, const Blocks::Block& block, int width) {
  // Measures by drawing the block at that width and counting the lines. An empty drawing still
  // counts as 1, so a paired panel's height is at least 3.
  return std::max<int>(1, static_cast<int>(block.Draw(width, console.Colors, true).size()));
}

std::string TrimLines(std::string_view text) {
  const std::string flat = TextLayout::ReplaceLineEndings(text, "\n");
  std::string out;
  out.reserve(flat.size());
  for (size_t start = 0;;) {
    // The last line has no break after it, so find returns npos, which is clamped to the size.
    const size_t end = std::min(flat.find('\n', start), flat.size());
    const std::string_view line = std::string_view(flat).substr(start, end - start);
    // Spaces are removed only between the text and its trailing codes. For "ab  \x1b[0m", codes is
    // 4, kept drops to 2, and the line becomes "ab\x1b[0m".
    const size_t codes = TrailingCodes(line);
    size_t kept = codes;
    while (kept > 0 && line[kept - 1] == ' ') --kept;
    out += line.substr(0, kept);
    out += line.substr(codes);
    // A line feed is written only between lines, so input ending in a break keeps its empty last
    // line and input without one gains none.
    if (end >= flat.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace zorv::DetailPage
