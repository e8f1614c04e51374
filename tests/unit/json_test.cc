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
    // AppendString appends to the string it is given, so out starts empty for each case.
    json::AppendString(out, c.input);
    EXPECT_EQ(out, c.expected) << c.input;
  }
}

TEST(JsonWriter, NumbersAndLayout) {
  // Numbers print in their shortest form: 2.0 prints without a fraction, and 0.1 prints without
  // its binary expansion.
  EXPECT_EQ(json::FormatDouble(1.5), "1.5");
  EXPECT_EQ(json::FormatDouble(2.0), "2");
  EXPECT_EQ(json::FormatDouble(0.1), "0.1");
  Json doc = Json::object();
  doc["error"] = Json::object();
  doc["error"]["code"] = "usage";
  doc["error"]["list"] = Json::array();
  doc["error"]["exitCode"] = 2;
  // The document uses two-space indentation, keeps keys in insertion order rather than sorting
  // them, writes an empty array as "[]" and ends with a newline.
  EXPECT_EQ(json::Document(doc),
            "{\n  \"error\": {\n    \"code\": \"usage\",\n    \"list\": [],\n    \"exitCode\": 2\n  }\n}\n");
}

TEST(JsonReader, RejectsDeepNestingAndGarbage) {
  // Three failures: 1000 nested arrays against a limit of 64, an object cut off after a key, and
  // invalid UTF-8 inside a string.
  EXPECT_FALSE(json::TryParse(std::string(1000, '[') + std::string(1000, ']'), 64).has_value());
  EXPECT_FALSE(json::TryParse("{\"a\":").has_value());
  EXPECT_FALSE(json::TryParse("\"\xff\"").has_value());
  EXPECT_TRUE(json::TryParse("{\"a\": [1, 2]}").has_value());

  // The limit counts containers: exactly at it parses, one more does not.
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  EXPECT_TRUE(json::TryParse(nested(64), 64).has_value());
  std::string error;
  // Two outer containers plus 63 nested arrays make 65 levels, one over the limit of 64, and the
  // error names the limit.
  EXPECT_FALSE(json::TryParse("[{\"a\":" + nested(63) + "}]", 64, error).has_value());
  EXPECT_EQ(error, "the document is nested more than 64 levels deep");
  EXPECT_FALSE(json::TryParse("[1,]", 64, error).has_value());
  // A syntax error reports its line and column, followed by the library's own description.
  EXPECT_EQ(error, "parse error at line 1, column 4: syntax error while parsing value - unexpected ']'; expected '[', '{', or a literal");
  // Text after a complete value is rejected instead of being ignored.
  EXPECT_FALSE(json::TryParse("{} x", 64, error).has_value()) << "trailing text";
}

// The tree is the one the library's own parser builds, also for a repeated key
// (first place, last value) and for values of every kind at every level.
TEST(JsonReader, BuildsTheLibrarysTree) {
  const std::string text =
      R"({"b":1,"a":[true,null,-5,18446744073709551615,2.5e-3,"s\u00e9",{"x":{},"y":[]}],)"
      R"("b":{"k":[[1],[2,[3]]]},"c":"last","c":"v2","d":[{"z":1,"z":2}]})";
  std::optional<Json> ours = json::TryParse(text);
  ASSERT_TRUE(ours.has_value());
  const Json library = Json::parse(text);
  EXPECT_EQ(*ours, library);
  EXPECT_EQ(ours->dump(), library.dump());
  // A repeated key keeps the place where it first appears but holds its last value. The exponent
  // form prints back as 0.0025, and the large integer keeps every digit.
  EXPECT_EQ(ours->dump(), R"({"b":{"k":[[1],[2,[3]]]},"a":[true,null,-5,18446744073709551615,0.0025,"sé",)"
                          R"({"x":{},"y":[]}],"c":"v2","d":[{"z":2}]})");
  // A bare scalar is a complete document, and the result matches the library's parse of it.
  for (const char* scalar : {"7", "\"t\"", "null", "false", "-0.5"})
    EXPECT_EQ(json::TryParse(scalar), Json::parse(scalar)) << scalar;
}

// Past its first members an object takes each without a search and merges repeated
// keys when it closes; the tree is still the library's.
TEST(JsonReader, LargeObjectsKeepTheRuleForRepeatedKeys) {
  std::string object = "{";
  // 3000 members over 1000 distinct keys, so each key from k0 to k999 appears three times with a
  // rising value.
  for (int i = 0; i < 3000; ++i) object += "\"k" + std::to_string(i % 1000) + "\":" + std::to_string(i) + ",";
  // k5 is set once more, this time to an object that has its own repeated key. "last" adds one key
  // that is new.
  object += R"("k5":{"n":1,"n":2},"last":true})";
  // Two copies inside an array, so the large-object path runs twice in one parse.
  const std::string text = "[" + object + "," + object + "]";
  std::optional<Json> ours = json::TryParse(text);
  ASSERT_TRUE(ours.has_value());
  EXPECT_EQ(ours->dump(), Json::parse(text).dump());
  // 1000 distinct k-keys plus "last" make 1001; the later k5 replaces a value and does not add a
  // key.
  EXPECT_EQ((*ours)[0].size(), 1001u);
}

}  // namespace
}  // namespace zorv
