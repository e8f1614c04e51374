/*
 * Turns --sort values into the portal's sort orders, in the order given, with each comma piece one
 * order. It throws QueryException at the first unknown key or direction.
 */
#include "core/query/sort_spec.h"

#include "core/errors.h"
#include "util/text.h"

namespace zorv::SortSpec {

std::vector<models::QuerySort> Parse(const std::vector<std::string>& values, const SortKeys& keys) {
  std::vector<models::QuerySort> sorts;
  for (const std::string& value : values) {
    for (const std::string& piece : text::SplitTrimmed(value, ',')) {
      std::string key = piece;
      bool descending = false;
      // A lone '-' leaves an empty key, which matches no entry unless the table holds an empty
      // key.
      if (!key.empty() && key.front() == '-') {
        key.erase(0, 1);
        descending = true;
      }
      // A suffix overrides a leading minus, so '-name:asc' sorts ascending.
      if (auto colon = key.find(':'); colon != std::string::npos) {
        const std::string direction = text::AsciiLower(text::Trim(std::string_view(key).substr(colon + 1)));
        if (direction == "asc") {
          descending = false;
        } else if (direction == "desc") {
          descending = true;
        } else {
          throw QueryException("Invalid sort direction in '" + piece + "'. Use 'asc' or 'desc'.");
        }
        key.erase(colon);
      }
      key = std::string(text::Trim(key));
      const std::pair<std::string, std::string>* found = nullptr;
      // The first table entry whose typed key matches wins, and its portal property name is what
      // gets sent.
      for (const auto& entry : keys) {
        if (text::EqualsIgnoreCase(entry.first, key)) {
          found = &entry;
          break;
        }
      }
      if (!found) {
        std::string known;
        // The message lists the typed keys in table order, joined by commas.
        for (const auto& entry : keys) known += (known.empty() ? "" : ", ") + entry.first;
        throw QueryException("Cannot sort by '" + key + "'. Sortable fields: " + known + ".");
      }
      models::QuerySort sort;
      sort.PropertyName = found->second;
      sort.Direction = descending ? models::QuerySortDirection::Descending : models::QuerySortDirection::Ascending;
      sorts.push_back(std::move(sort));
    }
  }
  return sorts;
}

}  // namespace zorv::SortSpec
