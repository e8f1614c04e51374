/*
 * Turns one page of results into text. WritePage prints either a one-line empty message or a
 * framed table through RichTables::Write. After the table come a dim range footer and, while more
 * pages exist, the next command and filter advice. Cut, Format and StyleOf prepare cell texts,
 * numbers and column styles, and Document assembles the JSON page object.
 */
#include "cli/output/paged_output.h"

#include <ostream>

#include "cli/output/text_layout.h"
#include "util/utf8.h"

namespace zorv::PagedOutput {
namespace {

// These keys' columns never wrap; the table truncates their lines at the column width instead.
bool NoWrap(std::string_view key) { return key == "number" || key == "priority" || key == "id"; }

}  // namespace

std::string Cut(std::string_view text, int maximum) {
  std::string flat = TextLayout::ReplaceLineEndings(text, " ");
  // A maximum of 3 or less turns cutting off, since "..." alone would fill it. With a maximum of
  // 10, a 12-character text keeps 7 characters plus "...".
  if (maximum <= 3 || utf8::Length(flat) <= static_cast<size_t>(maximum)) return flat;
  size_t end = 0;
  // Each Decode call moves `end` past one character, so the byte cut never splits a multi-byte
  // character.
  for (int kept = 0; kept < maximum - 3; ++kept) utf8::Decode(flat, end);
  return flat.substr(0, end) + "...";
}

std::string Format(long long number) {
  // Negating through unsigned keeps the lowest long long from overflowing, because its magnitude
  // fits in unsigned long long.
  const std::string digits = std::to_string(number < 0 ? -static_cast<unsigned long long>(number)
                                                       : static_cast<unsigned long long>(number));
  std::string out = number < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose remaining count is a multiple of three. For 1234567
    // that is before the 2 (6 left) and the 5 (3 left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

CellStyle StyleOf(std::string_view key) {
  if (key == "number") return CellStyle::Teal();
  if (key == "name" || key == "exception") return CellStyle::Bold();
  if (key == "id") return CellStyle::Grey();
  return CellStyle::Plain();
}

Json Document(const PageFacts& facts, const std::vector<std::string>& warnings, Json items) {
  Json document = Json::object();
  // An unknown total becomes JSON null rather than being left out.
  document["total"] = facts.Total ? Json(*facts.Total) : Json();
  document["page"] = facts.Page;
  document["limit"] = facts.Limit;
  document["hasMore"] = facts.HasMore;
  document["warnings"] = Json::array();
  for (const auto& warning : warnings) document["warnings"].push_back(warning);
  document["items"] = std::move(items);
  return document;
}

void WritePage(const RichTables::Console& console, const PageFacts& facts, const std::vector<std::string>& keys,
               const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
               std::string_view noun, std::string_view next_command, std::string_view advice) {
  std::ostream& out = *console.Out;
  const Palette& palette = console.Colors;
  const std::string name(noun);
  if (facts.Empty) {
    // Paging past the end with a known non-zero total gets advice to lower the page; any other
    // empty page gets the plain not-found line.
    if (facts.Page > 1 && facts.Total && *facts.Total > 0)
      out << "No " << name << " on page " << facts.Page << ". There are " << Format(*facts.Total)
          << "; use a lower --page.\n";
    else
      out << "No " << name << " found.\n";
    return;
  }
  std::vector<CellStyle> styles;
  std::vector<bool> no_wrap;
  for (const auto& key : keys) {
    styles.push_back(StyleOf(key));
    no_wrap.push_back(NoWrap(key));
  }
  RichTables::Write(console, headers, rows, styles, no_wrap);

  const std::string range = std::to_string(facts.First) + "-" + std::to_string(facts.Last);
  const std::string footer = facts.Total ? "Showing " + range + " of " + Format(*facts.Total) + " " + name + "."
                                         : "Showing " + range + " " + name + ".";
  out << '\n' << palette.Dim(footer) << '\n';
  // The footer is written for every non-empty page; the next-page hint and the advice appear only
  // while HasMore.
  if (!facts.HasMore) return;
  // The command line echoes what was typed and read from standard input: scrub it too.
  out << palette.Dim("Next page:") << ' ' << palette.Cyan(utf8::ForTerminal(next_command)) << '\n';
  out << palette.Dim("Large results cost time and resources: narrow the list with a filter (" + std::string(advice) +
                     ") instead of paging through everything.")
      << '\n';
}

}  // namespace zorv::PagedOutput
