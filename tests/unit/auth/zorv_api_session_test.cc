/*
 * Tests the authenticated ZORV API session against a fake portal. SignIn saves tokens the portal
 * issued into the session store, then builds the refresh coordinator and the session from them.
 * Each test then sends requests built from the generated client and checks three things: the typed
 * or raw JSON result, the fixed failure texts and status codes, and what the portal received. The
 * tests cover zoneless times read as UTC, 204 as an empty answer, one shared renewal for parallel
 * requests, connection reuse and a base path on the host. SignIn must run first, because refresher
 * and session stay null until it does.
 */
#include "api/session/zorv_api_session.h"

#include <gtest/gtest.h>

#include <future>
#include <iostream>

#include "api/errors.h"
#include "core/auth/token_refresh_coordinator.h"
#include "core/auth/zorv_client_factory.h"
#include "fake_portal/auth_routes.h"
#include "fake_portal/raw_routes.h"
#include "unit/auth/auth_test_support.h"
#include "waiting.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// Operation path the portal scripts answers for; the base-path test prefixes it.
const char* kActive = "/api/billing-hours/time-tracking/active";

// Request builder handed to the session's send methods, which call it with their client and send
// the request information it returns.
RequestInformation ActiveTimeRecord(const ZorvApiClient& client) {
  return client.Api().BillingHours().TimeTracking().Active().ToGetRequestInformation();
}

class ZorvApiSessionTest : public ::testing::Test {
 protected:
  // The stored expiry times are the ones the portal stated in its answer, so a later test can
  // shorten the access lifetime before signing in.
  void SignIn(const std::string& base_path = "") {
    fake::Json answer = fake::auth::IssueTokens(portal, "ada");
    files.store->Save({answer["accessToken"], *DateTimeOffset::Parse(answer["accessTokenExpiresAt"].get<std::string>()),
                       answer["refreshToken"].get<std::string>(),
                       *DateTimeOffset::Parse(answer["refreshTokenExpiresAt"].get<std::string>()), "ada",
                       "Ada Lovelace", host.SchemeAndAuthority()});
    // Set before the factories receive host, so the session puts base_path before every operation.
    host.path = base_path;
    auto api = ZorvClientFactory::CreateAnonymousAuthApi(host);
    refresher = std::make_shared<TokenRefreshCoordinator>(files.store, api, clock.AsClock(), files.lock);
    session = ZorvClientFactory::CreateAuthenticatedSession(host, files.store, refresher,
                                                            ZorvClientFactory::CreateHttpClient());
  }
  // Returns the message of a ZorvApiException and records its status code. It returns "no failure"
  // when nothing is thrown, so a missing exception shows as a text mismatch; other exception types
  // propagate and fail the test.
  std::string Failure(const std::function<void()>& call) {
    try {
      call();
    } catch (const ZorvApiException& e) {
      status = e.StatusCode();
      return e.what();
    }
    return "no failure";
  }

  // Members initialise in declaration order: files needs clock, and host parses portal.BaseUrl(),
  // so portal must come first.
  ManualClock clock{DateTimeOffset::UtcNow()};
  SessionFiles files{clock};
  fake::FakePortal portal;
  Uri host = *Uri::Parse(portal.BaseUrl());
  std::shared_ptr<TokenRefreshCoordinator> refresher;
  std::shared_ptr<ZorvApiSession> session;
  // Written only by Failure; stays nullopt when the exception carried no status code.
  std::optional<int> status;
};

TEST_F(ZorvApiSessionTest, ModelsGetZonelessTimesAsUtcAndJsonDocumentsStayAsSent) {
  SignIn();
  // Neither time has a zone offset; endedAt also has a half-second fraction.
  const std::string body = R"({"startedAt":"2026-06-01T09:30:00","endedAt":"2026-06-01T10:00:00.5","title":"x"})";
  // times = 2 because both the typed and the raw send below hit this path.
  portal.Enqueue("GET", kActive, {.status = 200, .body = body, .times = 2});
  auto record = session->SendAsync<models::BillingHour>(ActiveTimeRecord, "Could not load the time record.", {});
  ASSERT_TRUE(record && record->StartedAt && record->EndedAt);
  EXPECT_EQ(*record->StartedAt, *DateTimeOffset::Parse("2026-06-01T09:30:00Z"));
  // The fraction is kept as written, and the offset is given as +00:00.
  EXPECT_EQ(record->EndedAt->ToIso(), "2026-06-01T10:00:00.5+00:00");
  // The raw document keeps the zoneless text exactly as sent.
  Json raw = session->SendJsonAsync(ActiveTimeRecord, "Could not load the time record.", {});
  EXPECT_EQ(raw["startedAt"], "2026-06-01T09:30:00");
  // Still the token from sign-in: nothing triggered a renewal.
  EXPECT_EQ(portal.Requests().back().Header("Authorization"), "Bearer access-1");

  // A 204 without a body gives an empty typed result and a JSON null from the raw send.
  portal.Enqueue("GET", kActive, {.status = 204, .times = 2});
  EXPECT_FALSE(session->SendAsync<models::BillingHour>(ActiveTimeRecord, "x", {}));
  EXPECT_TRUE(session->SendJsonAsync(ActiveTimeRecord, "x", {}).is_null());
}

TEST_F(ZorvApiSessionTest, FailuresGetTheFixedTexts) {
  SignIn();
  const char* problem = R"({"title":"Not Found","detail":"No active time record.","status":404})";
  // Shows how statuses map to texts: detail wins over title, but a blank detail falls back to the
  // title. 429 has its own text. An unfollowed redirect gets the context text. Malformed JSON and
  // a dropped connection carry no status.
  struct Case {
    const char* name;
    fake::Script script;
    std::string message;
    std::optional<int> status;
  } cases[] = {
      {"problem details", {.status = 404, .body = problem, .content_type = "application/problem+json"},
       "ZORV API 404: No active time record.", 404},
      {"problem with a title only", {.status = 500, .body = R"({"title":"Server Error","detail":" "})"},
       "ZORV API 500: Server Error", 500},
      {"throttled", {.status = 429, .body = "{}"}, "Too many attempts. Please wait before trying again.", 429},
      {"redirect", {.status = 302, .headers = {{"Location", "http://127.0.0.2/"}}},
       "ZORV API 302: Could not load the time record.", 302},
      {"malformed answer", {.status = 200, .body = "{\"startedAt\":"}, "Could not load the time record. The answer is not valid JSON.",
       std::nullopt},
      {"dropped connection", {.status = 200, .drop = true},
       "The answer of the ZORV API at " + portal.BaseUrl() +
           " broke off or was malformed (transfer closed with outstanding read data remaining).",
       std::nullopt},
  };
  for (const auto& c : cases) {
    // Each case queues exactly one answer for the single request it sends.
    portal.Enqueue("GET", kActive, c.script);
    // Cleared so a code from the previous case cannot pass for this one.
    status.reset();
    EXPECT_EQ(Failure([&] { session->SendJsonAsync(ActiveTimeRecord, "Could not load the time record.", {}); }),
              c.message)
        << c.name;
    EXPECT_EQ(status, c.status) << c.name;
  }
  // A typed send has no error map of its own: the context names what failed.
  portal.Enqueue("GET", "/api/auth/me", {.status = 404, .body = problem, .content_type = "application/problem+json"});
  // RunAsync sends through a typed client call instead of a request builder.
  EXPECT_EQ(Failure([&] {
              session->RunAsync([](const ZorvApiClient& c) { return c.Api().Auth().Me().GetAsync(); },
                                "Could not load the signed-in user.", {});
            }),
            "ZORV API 404: Could not load the signed-in user.");
}

TEST_F(ZorvApiSessionTest, FifteenParallelRequestsWithAnExpiringTokenCauseOneRefresh) {
  // The sign-in token lives only 60 s. The lifetime is then raised to an hour, so the renewed
  // token does not need renewing again.
  fake::auth::SetLifetimes(portal, 60, 7 * 24 * 3600);
  SignIn();
  fake::auth::SetLifetimes(portal, 3600, 7 * 24 * 3600);
  waiting::Counter queued;
  // Counts each request that queues at the coordinator's gate while the renewal is in flight.
  refresher->SetGateHooks({.queued = [&] { queued.Add(); }, .released = {}});
  // The renewal is answered once the other 14 requests wait behind it.
  portal.Hold("POST", "/api/auth/refresh", [&] { return queued.Value() >= 14; });
  std::vector<std::future<Json>> answers;
  for (int i = 0; i < 15; ++i)
    answers.push_back(std::async(std::launch::async, [&] {
      return session->SendJsonAsync([](const ZorvApiClient& c) { return c.Api().Auth().Me().ToGetRequestInformation(); },
                                    "Could not load the signed-in user.", {});
    }));
  for (auto& answer : answers) EXPECT_EQ(answer.get()["username"], "ada");
  // Only one renewal request reached the portal for all fifteen sends.
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u);
  EXPECT_EQ(queued.Value(), 14) << "all the others waited behind the renewal";
  // Every /api/auth/me request carries the renewed token; none went out with the expiring one.
  for (const auto& request : portal.Requests())
    if (request.path == "/api/auth/me") {
      EXPECT_EQ(request.Header("Authorization"), "Bearer access-2");
    }
}

TEST_F(ZorvApiSessionTest, SequentialRequestsShareOneConnection) {
  constexpr int kRequests = 20;
  SignIn();
  // Built by hand, since the generated client has no echo operation; {+baseurl} is filled in from
  // the session's host.
  auto echo = [](const ZorvApiClient&) {
    RequestInformation request;
    request.HttpMethod = "GET";
    request.UrlTemplate = "{+baseurl}/api/echo";
    return request;
  };
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(session->SendJsonAsync(echo, "x", {})["user"], "ada");
  const size_t connections = fake::raw::ConnectionsSeen(portal);
  // Printed for the log, so the reuse can be seen even when the check passes.
  std::cout << "connections: " << connections << " for " << kRequests << " sequential requests of a session\n";
  EXPECT_EQ(connections, 1u);
}

TEST_F(ZorvApiSessionTest, AHostWithAPathKeepsItBeforeEveryOperation) {
  SignIn("/base");
  portal.Enqueue("GET", std::string("/base") + kActive, {.status = 200, .body = "{}"});
  session->SendJsonAsync(ActiveTimeRecord, "x", {});
  EXPECT_EQ(portal.Requests().back().path, std::string("/base") + kActive);
}

}  // namespace
}  // namespace zorv
