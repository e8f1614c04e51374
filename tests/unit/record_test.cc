/*
 * Tests ZORV_RECORD, which registers a struct's fields both for JSON writing and for runtime type
 * metadata. Two test structs, one nested in the other, cover strings, optionals, nested records,
 * lists, a timestamp and a bool.
 */
#include "util/record.h"

#include <gtest/gtest.h>

namespace zorv::testing {
struct Inner {
  std::string Url;
  std::optional<int> LatencyMs;
};
struct Outer {
  std::string Version;
  std::optional<std::string> Detail;
  Inner Host;
  std::vector<Inner> Areas;
  std::vector<std::string> NextSteps;
  std::optional<DateTimeOffset> ExpiresAt;
  bool Checked = false;
};
}  // namespace zorv::testing

// Each field is named in the macro. Its JSON key is the field name with a lower-case first letter,
// so LatencyMs becomes latencyMs.
ZORV_RECORD(zorv::testing::Inner, Url, LatencyMs);
ZORV_RECORD(zorv::testing::Outer, Version, Detail, Host, Areas, NextSteps, ExpiresAt, Checked);

namespace zorv {
namespace {

using meta::TypeInfo;

// JsonDocument indents by two spaces and ends with a newline. Absent optionals are written as null
// instead of being left out.
TEST(Records, JsonFormFollowsDeclarationOrderAndWritesNulls) {
  testing::Outer value{"1.2.0", std::nullopt, {"https://x", 12}, {{"a", std::nullopt}}, {"run"}, std::nullopt, true};
  EXPECT_EQ(JsonDocument(value),
            "{\n  \"version\": \"1.2.0\",\n  \"detail\": null,\n  \"host\": {\n    \"url\": \"https://x\",\n"
            "    \"latencyMs\": 12\n  },\n  \"areas\": [\n    {\n      \"url\": \"a\",\n      \"latencyMs\": null\n"
            "    }\n  ],\n  \"nextSteps\": [\n    \"run\"\n  ],\n  \"expiresAt\": null,\n  \"checked\": true\n}\n");
}

// An optional string reports as String, whereas an optional timestamp or int reports as Optional,
// with the element holding the inner kind. Lists carry their element kind, and a nested record
// exposes its name without the namespace.
TEST(Records, MetadataDescribesNamesAndDeclaredTypes) {
  const auto& info = meta::RecordTraits<testing::Outer>::Info();
  EXPECT_EQ(info.name, "Outer");
  ASSERT_EQ(info.fields.size(), 7u);
  const std::pair<const char*, TypeInfo::Kind> expected[] = {
      {"version", TypeInfo::Kind::String}, {"detail", TypeInfo::Kind::String},
      {"host", TypeInfo::Kind::Record},    {"areas", TypeInfo::Kind::List},
      {"nextSteps", TypeInfo::Kind::List}, {"expiresAt", TypeInfo::Kind::Optional},
      {"checked", TypeInfo::Kind::Boolean},
  };
  for (size_t i = 0; i < info.fields.size(); ++i) {
    EXPECT_EQ(info.fields[i].json_name, expected[i].first);
    EXPECT_EQ(info.fields[i].type->kind, expected[i].second) << expected[i].first;
  }
  EXPECT_EQ(info.fields[2].type->record().name, "Inner");
  EXPECT_EQ(info.fields[3].type->element->kind, TypeInfo::Kind::Record);
  EXPECT_EQ(info.fields[4].type->element->kind, TypeInfo::Kind::String);
  EXPECT_EQ(info.fields[5].type->element->kind, TypeInfo::Kind::DateTime);
  EXPECT_EQ(meta::RecordTraits<testing::Inner>::Info().fields[1].type->element->kind, TypeInfo::Kind::Integer);
}

}  // namespace
}  // namespace zorv
