#include <gtest/gtest.h>

#include "core/session/stored_session.h"
#include "unit/session/session_test_support.h"

namespace zorv {
namespace {

using test_support::At;

// The offset's "+" is one of the characters the writer escapes.
TEST(SessionFileJson, WritesCompactMembersInOrderWithTheProgramsEscaping) {
  StoredSession session{"a<b&c", At("2026-06-01T09:30:00.12345+02:00"), std::nullopt, At("2026-07-01T00:00:00Z"),
                        "J\xc3\xb6rg", std::nullopt, "https://zorv.example.com"};
  EXPECT_EQ(CoreJsonContext::Serialize(session),
            "{\"accessToken\":\"a\\u003Cb\\u0026c\",\"expiresAt\":\"2026-06-01T09:30:00.12345\\u002B02:00\","
            "\"refreshToken\":null,\"refreshTokenExpiresAt\":\"2026-07-01T00:00:00\\u002B00:00\","
            "\"username\":\"J\\u00F6rg\",\"displayName\":null,\"host\":\"https://zorv.example.com\"}");
}

TEST(SessionFileJson, RoundTripKeepsEveryMemberAndTheOffset) {
  StoredSession session{"access", At("2026-06-01T09:30:00.1234567-05:30"), "refresh",
                        At("2026-06-30T23:59:59+01:00"), "jdoe", "Jane \"Doe\"", "http://localhost:8080"};
  auto back = CoreJsonContext::Deserialize(CoreJsonContext::Serialize(session));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, session);
  EXPECT_EQ(back->ExpiresAt.ToIso(), "2026-06-01T09:30:00.1234567-05:30");
  EXPECT_EQ(back->RefreshTokenExpiresAt->Offset(), std::chrono::minutes{60});
}

TEST(SessionFileJson, ReadingRules) {
  const auto expires = At("2026-06-01T00:00:00Z");
  struct Case {
    const char* text;
    std::optional<StoredSession> expected;
  };
  const Case cases[] = {
      {"null", std::nullopt},
      {" null ", std::nullopt},
      // A file without "host" is a session with no host.
      {R"({"accessToken":"t","expiresAt":"2026-06-01T00:00:00+00:00","refreshToken":"r",)"
       R"("refreshTokenExpiresAt":null,"username":"u","displayName":"D"})",
       StoredSession{"t", expires, "r", std::nullopt, "u", "D", std::nullopt}},
      {R"({"accessToken":"t"})", StoredSession{"t", DateTimeOffset::MinValue(), {}, {}, {}, {}, {}}},
      {R"({"extra":{"nested":[1,2]},"accessToken":"t","expiresAt":"2026-06-01T00:00:00Z","more":7})",
       StoredSession{"t", expires, {}, {}, {}, {}, {}}},
      // Names match exactly: other spellings are unknown members.
      {R"({"AccessToken":"t","ExpiresAt":"2026-06-01T00:00:00Z","Username":"u","HOST":"https://x"})",
       StoredSession{"", DateTimeOffset::MinValue(), {}, {}, {}, {}, {}}},
      {"{}", StoredSession{"", DateTimeOffset::MinValue(), {}, {}, {}, {}, {}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CoreJsonContext::Deserialize(c.text), c.expected) << c.text;
  }
  EXPECT_EQ(DateTimeOffset::MinValue().ToIso(), "0001-01-01T00:00:00+00:00");
}

TEST(SessionFileJson, RejectsWhatIsNotASession) {
  const char* cases[] = {
      "",
      "not json",
      "{\"accessToken\":\"t\"",
      "[1]",
      "\"text\"",
      R"({"accessToken":5})",
      R"({"expiresAt":"tomorrow"})",
      R"({"expiresAt":null})",
      R"({"refreshTokenExpiresAt":17})",
      R"({"username":true})",
      R"({"host":["https://x"]})",
  };
  for (const char* text : cases) {
    EXPECT_THROW(CoreJsonContext::Deserialize(text), SessionFormatError) << text;
  }
}

TEST(StoredSessionHost, MatchesSchemeAndAuthorityOnly) {
  StoredSession with_host{"t", DateTimeOffset::MinValue(), {}, {}, {}, {}, "https://Zorv.example.com"};
  StoredSession without_host{"t", DateTimeOffset::MinValue(), {}, {}, {}, {}, {}};
  struct Case {
    const char* host;
    bool expected;
  };
  const Case cases[] = {
      {"https://zorv.example.com", true},  {"HTTPS://ZORV.EXAMPLE.COM/", true},
      {"http://zorv.example.com", false},  {"https://zorv.example.com:8443", false},
      {"https://evil.example.com", false}, {"https://zorv.example.com.evil.example", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(with_host.IssuedBy(c.host), c.expected) << c.host;
    EXPECT_FALSE(without_host.IssuedBy(c.host)) << c.host;
  }
}

}  // namespace
}  // namespace zorv
