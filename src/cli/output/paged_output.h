// One page of a list: a framed table with footer, next-page hint and filter advice in
// text mode, or the JSON page document.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "cli/output/rich_tables.h"
#include "core/query/column.h"
#include "core/query/paging.h"
#include "util/json.h"

namespace zorv::PagedOutput {

// Line breaks become spaces; with a maximum above 3, a text longer than the maximum
// keeps its first maximum - 3 characters followed by "...".
std::string Cut(std::string_view text, int maximum);

// Digits grouped by thousands with commas (12,345). The program has no culture
// setting, so every user sees the English form.
std::string Format(long long number);

// "number" teal, "name" and "exception" bold, "id" grey, every other key plain.
CellStyle StyleOf(std::string_view key);

// What the page writers need of a page, whatever its item type.
struct PageFacts {
  std::optional<int> Total;
  int Page = 1;
  int Limit = 0;
  long long First = 0;
  long long Last = 0;
  bool HasMore = false;
  bool Empty = true;
};

template <class T>
PageFacts FactsOf(const PagedResult<T>& page) {
  return {page.Total, page.Page, page.Limit, page.First(), page.Last(), page.HasMore(), page.Items.empty()};
}

Json Document(const PageFacts& facts, const std::vector<std::string>& warnings, Json items);

// The text page from cell texts already taken from the columns.
void WritePage(const RichTables::Console& console, const PageFacts& facts, const std::vector<std::string>& keys,
               const std::vector<std::string>& headers, const std::vector<std::vector<std::string>>& rows,
               std::string_view noun, std::string_view next_command, std::string_view advice);

// {"total", "page", "limit", "hasMore", "warnings", "items"}; each item has "id" first
// (null when `id` gives none), then one member per column named by its key.
template <class T>
Json ToJson(const PagedResult<T>& page, const std::vector<Column<T>>& columns,
            const std::type_identity_t<std::function<std::optional<std::string>(const T&)>>& id,
            const std::vector<std::string>& warnings) {
  Json items = Json::array();
  for (const T& item : page.Items) {
    Json object = Json::object();
    std::optional<std::string> key = id(item);
    object["id"] = key ? Json(*key) : Json();
    for (const auto& column : columns) object[column.Key] = column.Json ? column.Json(item) : Json();
    items.push_back(std::move(object));
  }
  return Document(FactsOf(page), warnings, std::move(items));
}

// The table of the page's items (cells cut to each column's MaxWidth), a dim footer,
// and while more rows exist the next-page command and the advice to filter
// (`advice` names the command's most useful filter options). An empty page writes a
// single line instead. Warnings are the caller's to write, to standard error.
template <class T>
void WriteTable(const RichTables::Console& console, const PagedResult<T>& page, const std::vector<Column<T>>& columns,
                std::string_view noun, std::string_view next_command, std::string_view advice) {
  std::vector<std::string> keys;
  std::vector<std::string> headers;
  for (const auto& column : columns) {
    keys.push_back(column.Key);
    headers.push_back(column.Header);
  }
  std::vector<std::vector<std::string>> rows;
  for (const T& item : page.Items) {
    std::vector<std::string> row;
    for (const auto& column : columns) row.push_back(Cut(column.Text(item), column.MaxWidth));
    rows.push_back(std::move(row));
  }
  WritePage(console, FactsOf(page), keys, headers, rows, noun, next_command, advice);
}

}  // namespace zorv::PagedOutput
