/*
 * Tests query helpers. ColumnSet<Row> selects columns from a comma list, supporting defaults,
 * "all" and "+" additions, and reports unknown names or empty lists. DateFilter parses ages or
 * dates relative to a fixed now and builds a UTC predicate, and the text helpers compare with case
 * folding beyond ASCII.
 */
#include <gtest/gtest.h>

#include "core/errors.h"
#include "core/query/column_set.h"
#include "core/query/date_filter.h"
#include "util/text.h"

namespace zorv {
namespace {

struct Row {
  std::string name;
};

// Every column reads the same field, so only the keys and default flags matter; number and name
// are on by default.
ColumnSet<Row> Set(std::string noun = "column", std::string option = "--columns") {
  auto col = [](const char* key, bool def) {
    return Column<Row>::Create(key, key, [](const Row& r) { return std::optional<std::string>(r.name); }, def, 0);
  };
  return ColumnSet<Row>(noun, option, {col("number", true), col("name", true), col("status", false),
                                       col("closed-in", false)});
}

std::string Keys(const std::vector<Column<Row>>& columns) {
  std::string out;
  for (const auto& c : columns) out += (out.empty() ? "" : ",") + c.Key;
  return out;
}

TEST(ColumnSet, Selection) {
  struct Case {
    std::optional<std::string> value;
    const char* keys;
  };
  // A missing or blank value selects the defaults, and "ALL" selects every column in set order.
  // "+" adds to the defaults. An explicit list keeps set order rather than the order given and
  // drops duplicates ignoring case. Stray "+" signs, spaces and empty items are ignored.
  const Case cases[] = {
      {std::nullopt, "number,name"},   {"  ", "number,name"},          {"ALL", "number,name,status,closed-in"},
      {"+status", "number,name,status"}, {"closed-in,status", "status,closed-in"}, {"Name,name", "name"},
      {"++ closed-in ,", "number,name,closed-in"},
  };
  for (const auto& c : cases) EXPECT_EQ(Keys(Set().Select(c.value)), c.keys) << c.value.value_or("(none)");
}

TEST(ColumnSet, Failures) {
  try {
    Set().Select("name,bogus");
    FAIL();
  } catch (const QueryException& e) {
    EXPECT_STREQ(e.what(), "Unknown column 'bogus'. Known: number, name, status, closed-in.");
  }
  try {
    // A value made only of plus signs, commas and spaces names nothing, and the message uses the
    // set's own option and noun.
    Set("field", "--fields").Select("+ , ,");
    FAIL();
  } catch (const QueryException& e) {
    EXPECT_STREQ(e.what(), "--fields needs at least one field name.");
  }
}

TEST(DateFilter, AgesAndDates) {
  const auto now = *DateTimeOffset::Parse("2026-03-31T10:15:00Z");
  struct Case {
    const char* value;
    const char* iso;
  };
  // Ages count back from now, so 12 h gives 22:15 the day before. A month goes back by calendar
  // month and is clamped to that month's last day, so 1m from 31 March gives 28 February and 13m
  // gives 28 February of the year before.
  const Case cases[] = {
      {"0d", "2026-03-31T10:15:00+00:00"},
      {" 12H ", "2026-03-30T22:15:00+00:00"},
      {"2w", "2026-03-17T10:15:00+00:00"},
      {"1m", "2026-02-28T10:15:00+00:00"},
      {"13m", "2025-02-28T10:15:00+00:00"},
      {"2026-06-01", "2026-06-01T00:00:00+02:00"},  // local midnight (tests run in Europe/Berlin)
      {"2026-06-01Z", "2026-06-01T00:00:00+00:00"},
      {"2026-06-01T00:00:00Z", "2026-06-01T00:00:00+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFilter::Parse(c.value, "--since", now).ToIso(), c.iso) << c.value;
}

TEST(DateFilter, Messages) {
  const auto now = *DateTimeOffset::Parse("2026-03-31T10:15:00Z");
  const std::string usage = ". Use an age such as 12h, 7d, 2w or 3m, or a date such as 2026-06-01.";
  // Each of these is rejected with the usage message: a fraction, a sign, an inner space, an
  // unknown unit, a missing number, an empty value, and a count too long to parse.
  for (const char* bad : {"1.5d", "+3d", "3 d", "3y", "d", "99999999999d", "soon", ""}) {
    try {
      DateFilter::Parse(bad, "--since", now);
      FAIL() << bad;
    } catch (const QueryException& e) {
      EXPECT_EQ(e.what(), "Invalid value '" + std::string(bad) + "' for --since" + usage);
    }
  }
  // These counts parse but reach back before year 1; for example, 100000000 days is about 274000
  // years.
  for (const char* far : {"100000000d", "2147483647h", "200000m", "1000000w"}) {
    try {
      DateFilter::Parse(far, "--until", now);
      FAIL() << far;
    } catch (const QueryException& e) {
      EXPECT_EQ(e.what(), "Invalid value '" + std::string(far) +
                              "' for --until. The age reaches back before the year 1, use a smaller number.");
    }
  }
}

TEST(TextCompare, FoldsCaseBeyondAscii) {
  // Case folding covers accented Latin and Cyrillic letters, but a plain letter never equals its
  // accented form.
  EXPECT_TRUE(text::EqualsIgnoreCase("ÄRGER Öl", "ärger öl"));
  EXPECT_TRUE(text::StartsWithIgnoreCase("Łódź plant", "łÓ"));
  EXPECT_TRUE(text::ContainsIgnoreCase("Отдел ПРОДАЖ", "продаж"));
  EXPECT_FALSE(text::EqualsIgnoreCase("a", "ä"));
  // SplitTrimmed trims each item and drops empty ones.
  EXPECT_EQ(text::SplitTrimmed(" a, ,b ,", ','), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace zorv

namespace zorv {
namespace {

TEST(DateFilter, WhereSendsUtcRoundTripText) {
  // A date without an offset means local midnight, which is written as the previous day at 22:00
  // UTC, with seven fractional digits and a trailing Z.
  auto where = DateFilter::Where("Created", models::PredicateOperator::GreaterThanOrEqual,
                                 *DateTimeOffset::Parse("2026-06-01"));
  EXPECT_EQ(models::WriteModel(where),
            R"({"condition":"And","field":"Created","ignoreCase":true,"isComplex":false,)"
            R"("operator":"GreaterThanOrEqual","value":{"isEnum":false,)"
            R"("stringValue":"2026-05-31T22:00:00.0000000Z","typeCode":"DateTime","typeName":"System.DateTime"}})");
}

}  // namespace
}  // namespace zorv
