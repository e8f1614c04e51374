/*
 * Tests the paging pieces. QueryLimits resolves a requested limit for text or JSON output,
 * PageRequest turns a page number and limit into a skip count, PagedResult numbers the rows of one
 * page, and Column formats a single cell. Each test is a table of cases checked in a loop, and a
 * rejected input is expected as a QueryException carrying its exact message.
 */
#include <gtest/gtest.h>

#include <climits>

#include "core/errors.h"
#include "core/query/column.h"
#include "core/query/paging.h"

namespace zorv {
namespace {

// Without a request, the default is 30 for text and 100 for JSON. A request is capped at 100 for
// text and 1000 for JSON, and the second field turns true when the cap applies. The third field
// keeps the number asked for: for example, 101 in text gives {100, true, 101}.
TEST(QueryLimits, ResolvesPerOutputMode) {
  struct Case {
    std::optional<int> requested;
    bool json;
    EffectiveLimit expected;
  };
  const Case cases[] = {
      {std::nullopt, false, {30, false, std::nullopt}},
      {std::nullopt, true, {100, false, std::nullopt}},
      {1, false, {1, false, 1}},
      {100, false, {100, false, 100}},
      {101, false, {100, true, 101}},
      {1000, true, {1000, false, 1000}},
      {1001, true, {1000, true, 1001}},
      {INT_MAX, true, {1000, true, INT_MAX}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QueryLimits::Default().Resolve(c.requested, c.json), c.expected)
        << c.requested.value_or(-1) << (c.json ? " json" : " text");
  }
}

// Any value below 1 fails in both output modes. The message uses the option name passed in, so the
// same resolver serves --history-limit.
TEST(QueryLimits, RejectsValuesBelowOneNamingTheOption) {
  struct Case {
    int requested;
    std::string option;
    std::string message;
  };
  const Case cases[] = {
      {0, "--limit", "--limit must be at least 1."},
      {-5, "--limit", "--limit must be at least 1."},
      {INT_MIN, "--limit", "--limit must be at least 1."},
      {0, "--history-limit", "--history-limit must be at least 1."},
  };
  for (const auto& c : cases) {
    for (bool json : {false, true}) {
      try {
        QueryLimits::Default().Resolve(c.requested, json, c.option);
        // ADD_FAILURE is non-fatal, so the remaining cases and modes still run.
        ADD_FAILURE() << "no failure for " << c.requested;
      } catch (const QueryException& e) {
        EXPECT_STREQ(e.what(), c.message.c_str());
      }
    }
  }
}

// The skip is (page - 1) * take, so page 3 with take 30 skips 60, and a missing page counts as
// page 1. Page 2147484 with take 1000 skips 2147483000, which is still at most INT_MAX. Page
// 2147485 would skip 2147484000, which is above INT_MAX, so it is rejected as too large.
TEST(PageRequest, SkipsWholePagesAndRejectsBadPages) {
  struct Case {
    std::optional<int> page;
    int take;
    std::optional<PageRequest> expected;  // nullopt: failure with `message`
    std::string message;
  };
  const Case cases[] = {
      {std::nullopt, 30, PageRequest{1, 30, 0}, ""},
      {1, 30, PageRequest{1, 30, 0}, ""},
      {3, 30, PageRequest{3, 30, 60}, ""},
      {2147484, 1000, PageRequest{2147484, 1000, 2147483000}, ""},
      {2147485, 1000, std::nullopt, "--page is too large."},
      {INT_MAX, 1000, std::nullopt, "--page is too large."},
      {0, 30, std::nullopt, "--page must be at least 1."},
      {-1, 30, std::nullopt, "--page must be at least 1."},
  };
  for (const auto& c : cases) {
    // The limit is built with take as both the applied and the requested value and is not capped,
    // so only the page number varies between cases.
    const EffectiveLimit limit{c.take, false, c.take};
    if (c.expected) {
      EXPECT_EQ(PageRequest::Create(c.page, limit), *c.expected) << c.page.value_or(0);
      continue;
    }
    try {
      PageRequest::Create(c.page, limit);
      ADD_FAILURE() << "no failure for page " << c.page.value_or(0);
    } catch (const QueryException& e) {
      EXPECT_STREQ(e.what(), c.message.c_str());
    }
  }
}

// First is (page - 1) * limit + 1 and Last is First + items - 1; both are 0 on an empty page. With
// a known total, more exist while Last < total. Without a total, only a full page implies more.
// For example, 15 items on page 3 with limit 30 gives 61..75 of 75, so nothing follows.
TEST(PagedResult, NumbersRowsAndTellsWhetherMoreExist) {
  struct Case {
    int items;
    std::optional<int> total;
    int page;
    int limit;
    long long first;
    long long last;
    bool has_more;
  };
  const Case cases[] = {
      {30, 75, 2, 30, 31, 60, true},
      {15, 75, 3, 30, 61, 75, false},
      {30, std::nullopt, 1, 30, 1, 30, true},   // a full page of unknown total may have more
      {29, std::nullopt, 1, 30, 1, 29, false},
      {0, 75, 4, 30, 0, 0, false},
      {0, std::nullopt, 1, 30, 0, 0, false},
      {30, 60, 2, 30, 31, 60, false},           // exactly the last row
      {1000, std::nullopt, 2147484, 1000, 2147483001, 2147484000, true},  // past 32 bits
  };
  for (const auto& c : cases) {
    // Every item is 7; only the item count matters to the numbering.
    PagedResult<int> page{std::vector<int>(static_cast<size_t>(c.items), 7), c.total, c.page, c.limit};
    EXPECT_EQ(page.First(), c.first) << c.items << " items on page " << c.page;
    EXPECT_EQ(page.Last(), c.last) << c.items << " items on page " << c.page;
    EXPECT_EQ(page.HasMore(), c.has_more) << c.items << " items on page " << c.page;
  }
}

// With an optional-string accessor, both nullopt and an empty string become an empty text cell and
// JSON null. Any other value passes through unchanged as text and as a JSON string.
TEST(Column, CreateShowsNoValueAsEmptyCellAndJsonNull) {
  struct Row {
    std::optional<std::string> name;
  };
  const auto column = Column<Row>::Create("closed-in", "Closed in", [](const Row& r) { return r.name; }, true, 40);
  EXPECT_EQ(column.Key, "closed-in");
  EXPECT_EQ(column.MaxWidth, 40);
  EXPECT_TRUE(column.Needs.empty());

  EXPECT_EQ(column.Text(Row{std::nullopt}), "");
  EXPECT_TRUE(column.Json(Row{std::nullopt}).is_null());
  EXPECT_EQ(column.Text(Row{""}), "");
  EXPECT_TRUE(column.Json(Row{""}).is_null());
  EXPECT_EQ(column.Text(Row{"2.1"}), "2.1");
  EXPECT_EQ(column.Json(Row{"2.1"}), Json("2.1"));

  // The trailing list fills Needs. When it is omitted, Needs is empty, as the first column shows.
  const auto with_needs =
      Column<Row>::Create("x", "X", [](const Row& r) { return r.name; }, false, 0, {"changelogs", "billing"});
  EXPECT_EQ(with_needs.Needs, (std::vector<std::string>{"changelogs", "billing"}));
}

}  // namespace
}  // namespace zorv
