// List limits and paging: how many rows a page holds in text and JSON output,
// the rows to skip for a page, one page of results and the parsed list options.
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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

// The page that a list answer (a model with "queryInfo" and "value") gives for
// `request`. An answer that contradicts itself is made consistent here, for every
// list: rows past the page size are dropped, and a total that is negative or below
// the rows shown counts as unknown.
template <class Answer>
auto PageOf(std::optional<Answer> answer, const PageRequest& request) {
  using Row = typename std::remove_cvref_t<decltype(*answer->Value)>::value_type;
  PagedResult<Row> page{{}, std::nullopt, request.Page, request.Take};
  if (!answer) return page;
  if (answer->Value) page.Items = std::move(*answer->Value);
  if (page.Items.size() > static_cast<size_t>(std::max(request.Take, 0)))
    page.Items.erase(page.Items.begin() + std::max(request.Take, 0), page.Items.end());
  if (answer->QueryInfo && answer->QueryInfo->RecordsTotal) {
    const int total = *answer->QueryInfo->RecordsTotal;
    if (total >= 0 && total >= page.Last()) page.Total = total;
  }
  return page;
}

// The same page with each item made into another by `make`.
template <class T, class Make>
auto MapPage(PagedResult<T>&& page, Make&& make) {
  PagedResult<std::remove_cvref_t<std::invoke_result_t<Make&, T&>>> mapped{{}, page.Total, page.Page, page.Limit};
  mapped.Items.reserve(page.Items.size());
  for (T& item : page.Items) mapped.Items.push_back(make(item));
  return mapped;
}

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
