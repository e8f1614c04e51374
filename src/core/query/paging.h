// List limits and paging: how many rows a page holds in text and JSON output,
// the rows to skip for a page, one page of results and the parsed list options.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// The rows per page in effect after applying the limits of the output mode.
struct EffectiveLimit {
  int Take = 0;
  bool Clamped = false;                 // the requested value was above the maximum and was reduced
  std::optional<int> Requested;         // as given; nullopt when not given

  bool operator==(const EffectiveLimit&) const = default;
};

struct QueryLimits {
  int TextDefault = 0;
  int TextMax = 0;
  int JsonDefault = 0;
  int JsonMax = 0;

  // 30/100 rows in text, 100/1000 with --json. JsonMax is also the page size for reading whole lists.
  static const QueryLimits& Default();

  // Throws QueryException "<option> must be at least 1." for a value below 1.
  EffectiveLimit Resolve(std::optional<int> requested, bool json, const std::string& option = "--limit") const;

  bool operator==(const QueryLimits&) const = default;
};

struct PageRequest {
  int Page = 1;
  int Take = 0;
  int Skip = 0;  // rows before the page

  // Page 1 when none is given. Throws QueryException for a page below 1 or one whose
  // skip would not fit 32 bits (the portal takes a 32-bit skip).
  static PageRequest Create(std::optional<int> page, const EffectiveLimit& limit);

  bool operator==(const PageRequest&) const = default;
};

// One page of results.
template <class T>
struct PagedResult {
  std::vector<T> Items;
  std::optional<int> Total;  // nullopt when the portal did not report it
  int Page = 1;
  int Limit = 0;             // the page size asked for

  // Row numbers from 1; both 0 for an empty page.
  long long First() const { return Items.empty() ? 0 : static_cast<long long>(Page - 1) * Limit + 1; }
  long long Last() const { return Items.empty() ? 0 : First() + static_cast<long long>(Items.size()) - 1; }
  bool HasMore() const {
    if (Items.empty()) return false;
    if (Total) return Last() < *Total;
    return static_cast<long long>(Items.size()) >= Limit;
  }

  bool operator==(const PagedResult&) const = default;
};

// The shared list options as parsed: --limit, --page, --sort, --columns.
struct ListRequest {
  EffectiveLimit Limit;
  PageRequest Page;
  std::vector<std::string> Sort;          // as given, empty when none
  std::optional<std::string> Columns;     // as given
  std::vector<std::string> Warnings;      // in order of creation

  bool operator==(const ListRequest&) const = default;
};

}  // namespace zorv
