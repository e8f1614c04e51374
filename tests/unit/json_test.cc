#include <gtest/gtest.h>

#include "util/json.h"

namespace zorv {
namespace {

TEST(JsonWriter, EscapesLikeTheResultWriter) {
  struct Case {
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"plain", "\"plain\""},
      {"a\"b", "\"a\\u0022b\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
      {std::string("\x01\x1f\x7f", 3), "\"\\u0001\\u001F\\u007F\""},
      {"<>&'+`", "\"\\u003C\\u003E\\u0026\\u0027\\u002B\\u0060\""},
      {"caf\xc3\xa9", "\"caf\\u00E9\""},
      {"\xf0\x9f\x98\x80", "\"\\uD83D\\uDE00\""},
      {"bad\xff", "\"bad\\uFFFD\""},
      {"\xe2\x82", "\"\\uFFFD\\uFFFD\""},
  };
  for (const auto& c : cases) {
    std::string out;
    json::AppendString(out, c.input);
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(JsonWriter, NumbersAndLayout) {
  EXPECT_EQ(json::FormatDouble(1.5), "1.5");
  EXPECT_EQ(json::FormatDouble(2.0), "2");
  EXPECT_EQ(json::FormatDouble(0.1), "0.1");
  Json doc = Json::object();
  doc["error"] = Json::object();
  doc["error"]["code"] = "usage";
  doc["error"]["list"] = Json::array();
  doc["error"]["exitCode"] = 2;
  EXPECT_EQ(json::Document(doc),
            "{\n  \"error\": {\n    \"code\": \"usage\",\n    \"list\": [],\n    \"exitCode\": 2\n  }\n}\n");
}

TEST(JsonReader, RejectsDeepNestingAndGarbage) {
  EXPECT_FALSE(json::TryParse(std::string(1000, '[') + std::string(1000, ']'), 64).has_value());
  EXPECT_FALSE(json::TryParse("{\"a\":").has_value());
  EXPECT_FALSE(json::TryParse("\"\xff\"").has_value());
  EXPECT_TRUE(json::TryParse("{\"a\": [1, 2]}").has_value());
}

}  // namespace
}  // namespace zorv
