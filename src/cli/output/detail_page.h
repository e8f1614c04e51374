// The text form of one object's detail page, shared by every detail view: a
// framed title line, property groups two per row, then framed sections, where
// two neighbouring sections that both allow it share a row.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output/blocks.h"
#include "cli/output/rich_tables.h"
#include "core/query/column.h"
#include "util/datetime.h"

namespace zorv::DetailPage {

using Blocks::BlockPtr;
using Console = RichTables::Console;

// A page writer's static table of groups: a title and the field keys it shows.
struct PropertyGroup {
  std::string Title;
  std::vector<std::string> Keys;
};

struct PropertyRow {
  std::string Label;
  std::string Value;
};

struct PanelEntry {
  std::string Title;
  BlockPtr Body;
};

struct Section {
  std::string Title;
  BlockPtr Body;
  bool Pairable = false;  // may share a row with a pairable neighbour
};

// One history or comment entry, whatever object it belongs to.
struct Entry {
  std::optional<DateTimeOffset> Time;
  std::string Author;
  std::string Text;
  bool IsComment = false;
  bool IsPublic = false;
  bool IsAiGenerated = false;
};

// Entries from any record with Time, Author, Text, IsComment(), IsPublic and IsAiGenerated.
template <class E>
std::vector<Entry> Entries(const std::vector<E>& records) {
  std::vector<Entry> entries;
  entries.reserve(records.size());
  for (const E& r : records) entries.push_back({r.Time, r.Author, r.Text, r.IsComment(), r.IsPublic, r.IsAiGenerated});
  return entries;
}

// The page as text: `write` draws it on a console `width` columns wide (the caller's
// CliContext::DetailWidth), then every line loses its trailing spaces.
std::string Render(const Palette& palette, int width, const std::function<void(const Console&)>& write);

// A frame around the code in bold teal, two spaces and the name in bold.
void WriteTitle(const Console& console, std::string_view code, std::string_view name);

// The panels of the groups two per row. A group shows the chosen columns among its keys,
// in the order of `columns`, and leaves out the ones whose text is empty; a group left
// with nothing is skipped.
void WriteGroups(const Console& console, const std::vector<std::pair<std::string, std::vector<PropertyRow>>>& groups);

template <class T>
void WriteProperties(const Console& console, const std::vector<PropertyGroup>& groups,
                     const std::vector<Column<T>>& columns, const T& item) {
  std::vector<std::pair<std::string, std::vector<PropertyRow>>> filled;
  for (const auto& group : groups) {
    std::vector<PropertyRow> rows;
    for (const auto& column : columns) {
      bool in_group = false;
      for (const auto& key : group.Keys) in_group = in_group || key == column.Key;
      if (!in_group) continue;
      std::string value = column.Text(item);
      if (!value.empty()) rows.push_back({column.Header, std::move(value)});
    }
    filled.emplace_back(group.Title, std::move(rows));
  }
  WriteGroups(console, filled);
}

// Pairable neighbours share a row, from the first of a run of them on; the others
// take the whole width.
void WriteSections(const Console& console, const std::vector<Section>& sections);

// Two entries per row in panels of equal height; a last odd entry takes the whole width.
void WriteRows(const Console& console, const std::vector<PanelEntry>& entries);

// Labels in dim grey (never wrapped) beside their values.
BlockPtr Properties(const std::vector<PropertyRow>& rows);

BlockPtr Framed(const std::string& title, BlockPtr body, std::optional<int> height = std::nullopt);

// The text cut to `max_lines` lines (no cut for 0 or less) with a dim note of how many
// lines were left out, moved right by `indent` columns.
BlockPtr Limited(std::string_view text, int max_lines, int indent);

// "History (last 20 of 45)" while fewer are shown than exist, else "Comments (3)".
std::string CountHeading(std::string_view title, int shown, int total);

// Time, author and the text on one line per entry; comments stand out from the rest.
BlockPtr HistoryBody(const std::vector<Entry>& entries);

// Each comment under a heading of its author, time and marks, with its text cut to `max_lines`.
BlockPtr CommentsBody(const std::vector<Entry>& entries, int max_lines, std::string_view empty_text);

// The lines the block takes at `width` on this console; at least 1.
int LineCount(const Console& console, const Blocks::Block& block, int width);

// Every line ending made LF; spaces at the end of a line, or before the colour codes
// that end it, removed (the codes stay).
std::string TrimLines(std::string_view text);

}  // namespace zorv::DetailPage
