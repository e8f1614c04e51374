/*
 * Checks DateTimeOffset and Guid parsing and formatting. DateTimeOffset::Parse accepts ISO forms
 * with an offset, with Z, or with no offset, in which case the local zone of the test run applies.
 * It refuses other layouts, impossible days and hours, and moments outside years 1 to 9999 in UTC
 * or on their own clock. Guid::Parse accepts the common written forms, and ToString always writes
 * them lower-case and hyphenated.
 */
#include <gtest/gtest.h>

#include "util/datetime.h"
#include "util/guid.h"

namespace zorv {
namespace {

TEST(DateTimeOffset, ParsesIsoFormsOnly) {
  struct Case {
    const char* text;
    const char* iso;  // nullptr: refused
  };
  // Fractions keep up to seven digits and drop trailing zeros, so ".500Z" becomes ".5+00:00"; Z is
  // written as "+00:00", and a time without seconds gains ":00".
  const Case cases[] = {
      {"2026-06-01T09:30:00+02:00", "2026-06-01T09:30:00+02:00"},
      {"2026-06-01T07:30:00Z", "2026-06-01T07:30:00+00:00"},
      {"2026-06-01 09:30", "2026-06-01T09:30:00+02:00"},          // local summer time
      {"2026-01-15", "2026-01-15T00:00:00+01:00"},                 // local winter time
      {"2026-06-01T09:30:00.1234567-05:30", "2026-06-01T09:30:00.1234567-05:30"},
      {"2026-06-01T09:30:00.500Z", "2026-06-01T09:30:00.5+00:00"},
      {"2026-03-29 02:30", "2026-03-29T02:30:00+01:00"},           // gap: standard offset
      {"2026-10-25 02:30", "2026-10-25T02:30:00+01:00"},           // overlap: standard offset
      {"9999-12-31T23:59:59.9999999+00:00", "9999-12-31T23:59:59.9999999+00:00"},  // the last moment
      {"0001-01-01T00:00:00-01:00", "0001-01-01T00:00:00-01:00"},
      // Beyond the years 1 to 9999 in UTC or on its own clock.
      {"9999-12-31T23:00:00-05:00", nullptr},
      {"0001-01-01T00:30:00+01:00", nullptr},
      {"0001-01-01", nullptr},  // local mean time of Berlin is ahead of UTC
      {"0000-06-01T00:00:00Z", nullptr},
      {"2026-02-30", nullptr},
      {"01.06.2026", nullptr},
      {"2026-06-01T25:00", nullptr},
      {"2026-06-01T09:30+0200", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto parsed = DateTimeOffset::Parse(c.text);
    if (!c.iso) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(parsed->ToIso(), c.iso) << c.text;
  }
}

// 10:15 UTC is 12:15 local at +02:00. Going back one month from the 31st clamps to the 28th of
// February, and going forward eleven months clamps the same way in the next year.
TEST(DateTimeOffset, FormsAndMonthArithmetic) {
  auto t = *DateTimeOffset::Parse("2026-03-31T10:15:00Z");
  // ToIso7 always writes seven fraction digits, unlike ToIso, which drops them when they are zero.
  EXPECT_EQ(t.ToIso7(), "2026-03-31T10:15:00.0000000+00:00");
  EXPECT_EQ(t.LocalText(), "2026-03-31 12:15");
  EXPECT_EQ(t.AddMonths(-1).ToIso(), "2026-02-28T10:15:00+00:00");
  EXPECT_EQ(t.AddMonths(11).ToIso(), "2027-02-28T10:15:00+00:00");
  EXPECT_EQ(t.ToLocal().ToIso(), "2026-03-31T12:15:00+02:00");
  // The local clock stops at the last moment of the year 9999.
  EXPECT_EQ(DateTimeOffset::Parse("9999-12-31T23:00:00Z")->LocalText(), "9999-12-31 23:59");
}

TEST(Guid, ParsesStandardFormsAndWritesLowerHyphenated) {
  const char* forms[] = {
      "0f8fad5b-d9cb-469f-a165-70867728950e", "0F8FAD5BD9CB469FA16570867728950E",
      "{0F8FAD5B-D9CB-469F-A165-70867728950E}", "(0f8fad5b-d9cb-469f-a165-70867728950e)",
      "{0x0f8fad5b,0xd9cb,0x469f,{0xa1,0x65,0x70,0x86,0x77,0x28,0x95,0x0e}}", "  0f8fad5b-d9cb-469f-a165-70867728950e ",
  };
  // Plain hex, braces, parentheses, the brace form with 0x groups and surrounding spaces all give
  // the same value.
  for (const char* f : forms) {
    auto g = Guid::Parse(f);
    ASSERT_TRUE(g.has_value()) << f;
    EXPECT_EQ(g->ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
  }
  // Rejected: empty, one digit short, a non-hex character, hyphens missing in only some places,
  // and mismatched brackets.
  for (const char* bad : {"", "0f8fad5b-d9cb-469f-a165-70867728950", "g f8fad5b-d9cb-469f-a165-70867728950e",
                          "0f8fad5bd9cb-469f-a165-70867728950e", "{0f8fad5b-d9cb-469f-a165-70867728950e)"}) {
    EXPECT_FALSE(Guid::Parse(bad).has_value()) << bad;
  }
  EXPECT_TRUE(Guid::Parse("00000000-0000-0000-0000-000000000000")->IsEmpty());
}

}  // namespace
}  // namespace zorv
