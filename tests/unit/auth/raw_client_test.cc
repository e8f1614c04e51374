/*
 * Tests ZorvRawClient, which sends a request for a caller-given path to the configured host with
 * the stored bearer token. One test checks TryBuildUri alone: which paths become an address below
 * the host's base path, and which become an error message. The fixture saves tokens issued by the
 * fake portal into a session store. Client builds a TokenAccessTokenProvider and a raw client over
 * that store, the shared HTTP client and an optional refresher. The portal's echo route answers
 * with what it received, and Echo parses that answer.
 */
#include "api/session/zorv_raw_client.h"

#include <gtest/gtest.h>

#include <iostream>

#include "api/runtime/http_client.h"
#include "core/auth/token_access_token_provider.h"
#include "core/auth/zorv_client_factory.h"
#include "fake_portal/auth_routes.h"
#include "fake_portal/raw_routes.h"
#include "unit/auth/auth_test_support.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

TEST(RawClientUri, OnlyPathsOnTheHostAreAccepted) {
  // The base has the path "/base/", and the expected addresses show accepted paths appended below
  // it rather than replacing it.
  const Uri host = *Uri::Parse("https://zorv.example.com/base/");
  const std::string not_a_path =
      " is not a path on the ZORV. Give a path that starts with a single '/', for example /api/claims/me.";
  // Accepted: braces in the query are percent-encoded, an existing %25 is kept, and
  // "/@evil.example.com/x" stays a path. Refused: no leading '/', empty or blank, '//', a full
  // address in the query, a backslash, and whitespace inside the path. A second '#' gets its own
  // message.
  struct Case {
    std::string path;
    std::string expected;  // the address, or the error
  } cases[] = {
      {"/api/claims/me", "https://zorv.example.com/base/api/claims/me"},
      {"/api/tasks?skip=0&take=5", "https://zorv.example.com/base/api/tasks?skip=0&take=5"},
      {"/api/x?filter={\"a\":1}", "https://zorv.example.com/base/api/x?filter=%7B%22a%22:1%7D"},
      {"/api/caf\xC3\xA9", "https://zorv.example.com/base/api/caf%C3%A9"},
      {"/api/100%25", "https://zorv.example.com/base/api/100%25"},
      {"/@evil.example.com/x", "https://zorv.example.com/base/@evil.example.com/x"},
      {"api/x", "'api/x'" + not_a_path},
      {"", "''" + not_a_path},
      {"   ", "'   '" + not_a_path},
      {"//evil.example.com/x", "'//evil.example.com/x'" + not_a_path},
      {"/x?next=https://evil.example.com", "'/x?next=https://evil.example.com'" + not_a_path},
      {"/a\\b", "'/a\\b'" + not_a_path},
      {"/a b", "'/a b'" + not_a_path},
      {"/a\tb", "'/a\tb'" + not_a_path},
      {"/a\xC2\xA0" "b", "'/a\xC2\xA0" "b'" + not_a_path},
      {"/a#b#c", "'/a#b#c' does not stay on the ZORV host."},
  };
  for (const auto& c : cases) {
    RawUriResult result = ZorvRawClient::TryBuildUri(host, c.path);
    // Success decides whether the built address or the error text is compared.
    EXPECT_EQ(result.Success ? result.Value->ToString() : *result.Error, c.expected) << c.path;
  }
}

class RawClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tokens come from the portal itself, so its echo route knows the user "ada". They are
    // saved under the portal's scheme and authority so the provider hands them to it.
    fake::Json tokens = fake::auth::IssueTokens(portal, "ada");
    files.store->Save({tokens["accessToken"], clock.Now() + 1h, tokens["refreshToken"].get<std::string>(),
                       clock.Now() + 24h, "ada", "Ada Lovelace", host.SchemeAndAuthority()});
  }
  std::shared_ptr<ZorvRawClient> Client(std::shared_ptr<ITokenRefresher> refresher = nullptr) {
    auto tokens = std::make_shared<TokenAccessTokenProvider>(files.store, refresher, host);
    return std::make_shared<ZorvRawClient>(host, http, refresher, tokens);
  }
  // Parses the body as JSON, so it only fits answers from the echo route.
  fake::Json Echo(const RawZorvResponse& response) { return fake::Json::parse(response.Body); }

  ManualClock clock{DateTimeOffset::UtcNow()};
  SessionFiles files{clock};
  fake::FakePortal portal;
  Uri host = *Uri::Parse(portal.BaseUrl());
  std::shared_ptr<HttpClient> http = ZorvClientFactory::CreateHttpClient();
};

TEST_F(RawClientTest, SendsTheStoredTokenAcceptAndTheBodyWithItsContentType) {
  RawZorvResponse get = Client()->SendAsync({"GET", "/api/echo?x=1", std::nullopt, std::nullopt, {}}, {});
  EXPECT_EQ(get.StatusCode, 200);
  EXPECT_EQ(get.ReasonPhrase, "OK");
  EXPECT_EQ(get.ContentType, "application/json") << "without its charset";
  EXPECT_EQ(Echo(get)["user"], "ada");
  EXPECT_EQ(Echo(get)["accept"], "application/json");
  EXPECT_EQ(Echo(get)["query"]["x"], "1");
  // A GET without a body carries no content type, and the echo reports an empty one.
  EXPECT_EQ(Echo(get)["contentType"], "");

  RawZorvResponse post = Client()->SendAsync({"POST", "/api/echo", "{\"a\":1}", std::nullopt,
                                              {{"X-Trace", "t1"}, {"Content-Language", "de"}}},
                                             {});
  // A body without an explicit type goes out as application/json, and extra headers pass through.
  EXPECT_EQ(Echo(post)["body"], "{\"a\":1}");
  EXPECT_EQ(Echo(post)["contentType"], "application/json");
  EXPECT_EQ(Echo(post)["headers"]["X-Trace"], "t1");

  RawZorvResponse typed = Client()->SendAsync(
      {"PUT", "/api/echo", "plain", std::nullopt,
       {{"content-type", "text/plain; charset=utf-8"}, {"ACCEPT", "text/plain"}}},
      {});
  // Header names match in any case: lowercase content-type and uppercase ACCEPT override the
  // defaults.
  EXPECT_EQ(Echo(typed)["contentType"], "text/plain; charset=utf-8");
  EXPECT_EQ(Echo(typed)["accept"], "text/plain");

  // A content header without content has nothing to describe and is dropped.
  Client()->SendAsync({"DELETE", "/api/echo", std::nullopt, std::nullopt, {{"Content-Language", "de"}}}, {});
  EXPECT_FALSE(portal.Requests().back().Header("Content-Language"));
  // Index 1 is the POST, which did carry Content-Language along with its body.
  EXPECT_EQ(portal.Requests()[1].Header("Content-Language"), "de");

  // Both an unparsable content type and a path without a leading '/' end in invalid_argument.
  EXPECT_THROW(Client()->SendAsync({"POST", "/api/echo", "x", "not a type", {}}, {}), std::invalid_argument);
  EXPECT_THROW(Client()->SendAsync({"GET", "api/echo", std::nullopt, std::nullopt, {}}, {}), std::invalid_argument);
}

TEST_F(RawClientTest, AfterA401OneRenewalAndAtMostOneMoreSend) {
  auto refresher = std::make_shared<ScriptedRefresher>();
  // Only the next GET answers 401. After the refresher reports success the request is sent again
  // and reaches the echo: two GETs and one renewal.
  portal.Enqueue("GET", "/api/echo", {.status = 401, .body = "{}"});
  RawZorvResponse renewed = Client(refresher)->SendAsync({"GET", "/api/echo", std::nullopt, std::nullopt, {}}, {});
  EXPECT_EQ(renewed.StatusCode, 200);
  EXPECT_EQ(refresher->calls, 1);
  EXPECT_EQ(portal.Count("GET", "/api/echo"), 2u);

  portal.ClearLog();
  // With the renewal refused, the 401 comes back as is and the request is not sent again.
  refresher->result = false;
  portal.Enqueue("GET", "/api/echo", {.status = 401, .body = "{}"});
  RawZorvResponse rejected = Client(refresher)->SendAsync({"GET", "/api/echo", std::nullopt, std::nullopt, {}}, {});
  EXPECT_EQ(rejected.StatusCode, 401);
  EXPECT_EQ(portal.Count("GET", "/api/echo"), 1u);
}

// A streamed answer reaches the sink head first, then its body; an answer 401 that a renewal
// sends again never does, one that stays the answer does.
TEST_F(RawClientTest, AStreamedAnswerReachesTheSinkOnce) {
  // `heads` holds the status of every head the sink received. Each case expects exactly one, so a
  // renewed 401 never reaches the sink.
  struct Case {
    const char* name;
    std::optional<fake::Script> first;
    bool renewed;
    std::vector<int> heads;
    std::string body;  // empty: the echo
  } cases[] = {
      {"plain", std::nullopt, true, {200}, ""},
      {"renewed after a 401", fake::Script{.status = 401, .body = "first"}, true, {200}, ""},
      {"a 401 that stays", fake::Script{.status = 401, .body = "first"}, false, {401}, "first"},
  };
  for (const auto& c : cases) {
    auto refresher = std::make_shared<ScriptedRefresher>();
    refresher->result = c.renewed;
    if (c.first) portal.Enqueue("GET", "/api/echo", *c.first);
    std::vector<int> heads;
    std::string body;
    RawZorvResponse response = Client(refresher)->StreamAsync(
        {"GET", "/api/echo", std::nullopt, std::nullopt, {}},
        {[&](const RawZorvResponse& head) {
           // A head carries no body and arrives before any body piece.
           EXPECT_EQ(head.Body, "") << c.name;
           EXPECT_EQ(body, "") << c.name << ": the head comes first";
           heads.push_back(head.StatusCode);
         },
         [&](std::string_view piece) { body += piece; }},
        {});
    EXPECT_EQ(heads, c.heads) << c.name;
    EXPECT_EQ(response.StatusCode, c.heads.back()) << c.name;
    // The returned response holds no body; the pieces went only to the sink.
    EXPECT_EQ(response.Body, "") << c.name << ": nothing is held";
    if (c.body.empty()) {
      // Wraps the streamed text in a response so Echo can parse it.
      EXPECT_EQ(Echo({200, {}, {}, body})["user"], "ada") << c.name;
    } else {
      EXPECT_EQ(body, c.body) << c.name;
    }
  }
}

TEST_F(RawClientTest, NoTokenForASessionOfAnotherHost) {
  LoginResult foreign{"leaked", clock.Now() + 1h, "leaked-refresh", clock.Now() + 24h, {}, {},
                      "http://127.0.0.2:" + std::to_string(portal.Port())};
  files.store->Save(foreign);
  RawZorvResponse response = Client()->SendAsync({"GET", "/api/echo", std::nullopt, std::nullopt, {}}, {});
  EXPECT_EQ(response.StatusCode, 401);
  EXPECT_FALSE(portal.Requests().back().Header("Authorization"));
}

TEST_F(RawClientTest, SequentialRequestsShareOneConnection) {
  constexpr int kRequests = 20;
  auto client = Client();
  for (int i = 0; i < kRequests; ++i)
    ASSERT_EQ(client->SendAsync({"GET", "/api/echo", std::nullopt, std::nullopt, {}}, {}).StatusCode, 200);
  // The portal counts the connections it accepted, so 1 means all 20 requests reused one.
  const size_t connections = fake::raw::ConnectionsSeen(portal);
  std::cout << "connections: " << connections << " for " << kRequests << " sequential requests\n";
  EXPECT_EQ(connections, 1u);
}

}  // namespace
}  // namespace zorv
