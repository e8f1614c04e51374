/*
 * Checks the JsonRead helpers, which pull typed values out of parsed JSON by property name, and
 * ObjectLabel, which formats codes and labels. Each test builds one JSON value and asserts that a
 * reader returns the value when the JSON kind matches and nullopt or nullptr when it does not.
 */
#include "core/query/json_read.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// Lookup ignores case, and the first matching key wins: "name" comes before "Name", so reading
// "NAME" gives "a". Id returns the GUID text lower-cased. A non-object such as an array has no
// properties, so the result is nullptr.
TEST(JsonRead, FindsPropertiesIgnoringCaseFirstWins) {
  Json row = Json::parse(R"({"ID": "0F8FAD5B-D9CB-469F-A165-70867728950E", "name": "a", "Name": "b", "n": 5})");
  EXPECT_EQ(JsonRead::Id(row, "id")->ToString(), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(JsonRead::Text(row, "NAME"), "a");
  EXPECT_EQ(JsonRead::Property(Json::array(), "n"), nullptr);
  // A key longer in bytes than the name may still fold to it: the dotless i upper-cases to I.
  EXPECT_EQ(JsonRead::Int(Json::parse(R"({"Ix": 1, "\u0131d": 2})"), "ID"), 2);
}

// Int takes only integral numbers that fit: -7 passes, but 5.0 and 1e2 are read as floating point,
// and 3000000000 and the unsigned maximum are out of range. Text accepts an empty string but not a
// number or null. Bool accepts a JSON true, not the string "true".
TEST(JsonRead, KindMismatchesReadAsNothing) {
  Json row = Json::parse(R"({"i": -7, "f": 5.0, "e": 1e2, "big": 3000000000, "huge": 18446744073709551615, "s": "", "num": 12,
                             "t": true, "ts": "true", "nul": null, "obj": {"a": 1}, "arr": [1, 2],
                             "d": "2026-06-01T09:30:00+05:00", "dl": "2026-06-01", "bad": "soon"})");
  EXPECT_EQ(JsonRead::Int(row, "i"), -7);
  EXPECT_EQ(JsonRead::Int(row, "f"), std::nullopt);
  EXPECT_EQ(JsonRead::Int(row, "e"), std::nullopt);
  EXPECT_EQ(JsonRead::Int(row, "big"), std::nullopt);
  EXPECT_EQ(JsonRead::Int(row, "huge"), std::nullopt);
  EXPECT_EQ(JsonRead::Text(row, "s"), "");
  EXPECT_EQ(JsonRead::Text(row, "num"), std::nullopt);
  EXPECT_EQ(JsonRead::Text(row, "nul"), std::nullopt);
  EXPECT_EQ(JsonRead::Bool(row, "t"), true);
  EXPECT_EQ(JsonRead::Bool(row, "ts"), std::nullopt);
  // Child returns only objects and Elements returns only arrays, so each reads the other's kind as
  // nothing or an empty list.
  EXPECT_NE(JsonRead::Child(row, "obj"), nullptr);
  EXPECT_EQ(JsonRead::Child(row, "arr"), nullptr);
  EXPECT_EQ(JsonRead::Elements(row, "arr").size(), 2u);
  EXPECT_TRUE(JsonRead::Elements(row, "obj").empty());
  // A date with an explicit offset keeps that offset rather than being converted.
  EXPECT_EQ(JsonRead::Date(row, "d")->ToIso(), "2026-06-01T09:30:00+05:00");
  EXPECT_EQ(JsonRead::Date(row, "dl")->ToIso(), "2026-06-01T00:00:00+02:00");  // local offset of that date
  EXPECT_EQ(JsonRead::Date(row, "bad"), std::nullopt);
  // An empty string is not a valid id, so the result is nullopt rather than an exception.
  EXPECT_EQ(JsonRead::Id(row, "s"), std::nullopt);
}

// Items reads the "value" array of a list answer. A missing value, a null value, an object value
// or a top-level array all give an empty list.
TEST(JsonRead, ItemsOfListAnswers) {
  EXPECT_EQ(JsonRead::Items(Json::parse(R"({"value": [{}, {}], "total": 2})")).size(), 2u);
  for (const char* text : {R"({"total": 2})", R"({"value": null})", R"({"value": {}})", R"([{"value": [1]}])"})
    EXPECT_TRUE(JsonRead::Items(Json::parse(text)).empty()) << text;
}

// Code joins the prefix and the number, and is empty without a number. Create adds " - name" only
// when both parts exist; otherwise it falls back to whichever part is present.
TEST(ObjectLabel, CodesAndLabels) {
  EXPECT_EQ(ObjectLabel::Code("T", 10211), "T10211");
  EXPECT_EQ(ObjectLabel::Code("T", std::nullopt), "");
  EXPECT_EQ(ObjectLabel::Create("Cu", 12, "Acme"), "Cu12 - Acme");
  EXPECT_EQ(ObjectLabel::Create("Cu", 12, ""), "Cu12");
  EXPECT_EQ(ObjectLabel::Create("Cu", std::nullopt, ""), "");
  EXPECT_EQ(ObjectLabel::Create("Cu", std::nullopt, "Acme"), "Acme");
}

}  // namespace
}  // namespace zorv
