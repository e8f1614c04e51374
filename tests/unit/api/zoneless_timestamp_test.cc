/*
 * Tests ZonelessTimestampParseNodeFactory: Mark repairs raw JSON text, Normalize maps content
 * types, and GetRootParseNode applies the repair before the wrapped JSON factory parses the text.
 */
#include "api/session/zoneless_timestamp_parse_node_factory.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(ZonelessTimestamps, MarkAppendsZOnlyToZonelessStartAndEndTimes) {
  struct Case {
    const char* input;
    const char* expected;
  } cases[] = {
      {R"({"startedAt":"2026-06-01T09:30:00"})", R"({"startedAt":"2026-06-01T09:30:00Z"})"},
      {R"({"endedAt" : "2026-06-01T09:30:00.5"})", R"({"endedAt" : "2026-06-01T09:30:00.5Z"})"},
      {"{\"STARTEDAT\"\t:\n\"2026-06-01t09:30:00.1234567\"}", "{\"STARTEDAT\"\t:\n\"2026-06-01t09:30:00.1234567Z\"}"},
      {R"({"startedAt":"2026-06-01T09:30:00Z"})", R"({"startedAt":"2026-06-01T09:30:00Z"})"},
      {R"({"startedAt":"2026-06-01T09:30:00+02:00"})", R"({"startedAt":"2026-06-01T09:30:00+02:00"})"},
      {R"({"startedAt":"2026-06-01T09:30"})", R"({"startedAt":"2026-06-01T09:30"})"},
      {R"({"startedAt":"2026-06-01T09:30:00."})", R"({"startedAt":"2026-06-01T09:30:00."})"},
      {R"({"created":"2026-06-01T09:30:00"})", R"({"created":"2026-06-01T09:30:00"})"},
      {R"({"note":"startedAt","x":"2026-06-01T09:30:00"})", R"({"note":"startedAt","x":"2026-06-01T09:30:00"})"},
      {R"([{"startedAt":"2026-06-01T09:30:00","endedAt":"2026-06-01T10:00:00"},{"endedAt":null}])",
       R"([{"startedAt":"2026-06-01T09:30:00Z","endedAt":"2026-06-01T10:00:00Z"},{"endedAt":null}])"},
      {R"("startedAt":"2026-06-01T09:30:00)", R"("startedAt":"2026-06-01T09:30:00)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZonelessTimestampParseNodeFactory::Mark(c.input), c.expected) << c.input;
}

TEST(ZonelessTimestamps, ProblemTypesAreReadAsJsonAndTheRepairReachesTheModel) {
  // Parameters are dropped and problem+json is read as application/json; other types pass through.
  EXPECT_EQ(ZonelessTimestampParseNodeFactory::Normalize("application/problem+json; charset=utf-8"),
            "application/json");
  EXPECT_EQ(ZonelessTimestampParseNodeFactory::Normalize("text/plain"), "text/plain");
  ZonelessTimestampParseNodeFactory factory(std::make_shared<JsonParseNodeFactory>());
  // A leading byte order mark does not stop the parse, and the parsed node already holds the
  // repaired value.
  Json node = factory.GetRootParseNode("application/json", "\xEF\xBB\xBF{\"startedAt\":\"2026-06-01T09:30:00\"}");
  EXPECT_EQ(node["startedAt"], "2026-06-01T09:30:00Z");
}

}  // namespace
}  // namespace zorv
