/*
 * Tests the request adapter against an in-process fake portal. Each test builds requests with the
 * generated client or its request-information builders and sends them through an adapter whose
 * base URL points at the portal. It then checks the decoded models, the exceptions raised and the
 * portal's request log. The fixture gives each test one portal, one shared HttpClient and one
 * anonymous adapter, and MakeAdapter adds adapters with other authentication providers over that
 * same HttpClient. Tests queue scripted answers with Enqueue to force statuses and bodies, and
 * TearDown fails any test whose routes reported problems.
 */
#include "api/runtime/request_adapter.h"

#include <gtest/gtest.h>

#include <future>

#include "api/generated/zorv_api_client.h"
#include "fake_portal/auth_routes.h"
#include "fake_portal/fake_portal.h"

namespace zorv {
namespace {

using namespace models;

// The seeded records of the fake portal.
const Guid kSeededTask = *Guid::Parse("9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d");
const Guid kSeededReport = *Guid::Parse("f0e1d2c3-b4a5-4968-8776-655443322110");
const Guid kSeededReportFile = *Guid::Parse("a9b8c7d6-e5f4-4a3b-9c2d-1e0f9a8b7c6d");
// Matches no seeded record, so the portal answers lookups by it with 404 (for a task, "The task
// does not exist.").
const Guid kUnknown = *Guid::Parse("00000000-1111-2222-3333-444444444444");

// Token provider that returns the same token for every URI and records each URI it was asked for,
// so a test can count how often the bearer provider asked and for which address.
class FixedToken : public AccessTokenProvider {
 public:
  explicit FixedToken(std::string token) : token_(std::move(token)) {}
  std::string GetAuthorizationTokenAsync(const std::string& uri, const CancellationToken&) override {
    // One entry per call, so uris.size() is the number of times a token was requested.
    uris.push_back(uri);
    return token_;
  }
  std::vector<std::string> uris;

 private:
  std::string token_;
};

class AdapterTest : public ::testing::Test {
 protected:
  // The added trailing slash is stripped again by SetBaseUrl (see the base-URL test), so requests
  // still reach the portal's /api/... paths.
  std::shared_ptr<RequestAdapter> MakeAdapter(std::shared_ptr<AuthenticationProvider> auth) {
    auto adapter = std::make_shared<RequestAdapter>(std::move(auth), http);
    adapter->SetBaseUrl(portal.BaseUrl() + "/");
    return adapter;
  }

  // The message after << is only evaluated when the expectation fails, so front() is only reached
  // when Failures() is not empty.
  void TearDown() override { EXPECT_TRUE(portal.Failures().empty()) << portal.Failures().front(); }

  // The error map that sessions give their descriptions.
  const ErrorMappings problems = {{"4XX", &ProblemDetails::CreateFromDiscriminatorValue},
                                  {"5XX", &ProblemDetails::CreateFromDiscriminatorValue}};
  fake::FakePortal portal;
  std::shared_ptr<HttpClient> http = std::make_shared<HttpClient>();
  // Declared after portal and http because MakeAdapter reads both during member initialization;
  // client in turn takes this adapter.
  std::shared_ptr<RequestAdapter> anonymous = MakeAdapter(std::make_shared<AnonymousAuthenticationProvider>());
  ZorvApiClient client{anonymous};
};

// Walks the typed client through sign-in, a product listing, billing-hour lookups, a full
// time-tracking start, active, stop cycle, a conversion and a delete, checking the seeded values
// each answer carries.
TEST_F(AdapterTest, TypedSendsReadTheirAnswers) {
  auto login =
      client.Api().Auth().Login().PostAsync({.Client = AuthClientType::Wpf, .Password = "secret", .Username = "ann"});
  ASSERT_TRUE(login && login->Session && login->Session->User);
  EXPECT_EQ(login->Session->AccessToken, "access-1");
  EXPECT_EQ(login->Session->Client, AuthClientType::Wpf);
  EXPECT_EQ(login->Session->User->Username, "ann");
  EXPECT_EQ(login->Session->User->UserType, UserType::Developer);
  EXPECT_GT(*login->Session->AccessTokenExpiresAt, DateTimeOffset::UtcNow());

  auto products = client.Api().Products().List().PostAsync({.QuerySettings = QuerySettings{.Take = 10}});
  ASSERT_TRUE(products && products->Value);
  ASSERT_EQ(products->Value->size(), 1u);
  EXPECT_EQ(products->Value->front().Name, "Calveen");
  EXPECT_EQ(products->QueryInfo->RecordsTotal, 1);

  auto hours = client.Api().BillingHours().List().PostAsync({.TaskId = kSeededTask});
  ASSERT_TRUE(hours && hours->Value && hours->Value->size() == 1u);
  const BillingHour& hour = hours->Value->front();
  EXPECT_EQ(hour.Hours, 1.5);
  EXPECT_EQ(hour.Type, BillingHourType::BillingRelevant);
  // Number 501 must resolve to the same seeded billing hour that the task listing returned.
  auto by_number = client.Api().BillingHours().ByNumber().Item(501).GetAsync();
  ASSERT_TRUE(by_number);
  EXPECT_EQ(by_number->BillingHourID, hour.BillingHourID);

  auto started = client.Api().BillingHours().TimeTracking().Start().PostAsync(
      {.Parameters = StartTimeTrackingRequestParameters{.TaskId = kSeededTask}});
  ASSERT_TRUE(started && started->Started);
  EXPECT_FALSE(started->Stopped.has_value());
  auto active = client.Api().BillingHours().TimeTracking().Active().GetAsync();
  ASSERT_TRUE(active);
  EXPECT_EQ(active->BillingHourID, started->Started->BillingHourID);
  auto stopped = client.Api().BillingHours().TimeTracking().Stop().PostAsync({});
  ASSERT_TRUE(stopped && stopped->EndedAt);
  // Once tracking has stopped, Active answers 204, and the typed send turns an answer without a
  // body into an empty optional instead of an error.
  EXPECT_FALSE(client.Api().BillingHours().TimeTracking().Active().GetAsync().has_value()) << "204 gives no model";

  auto converted = client.Api().BillingHours().TimeTracking().Convert().PostAsync(
      {.Parameters = ConvertInternalWorkRequestParameters{.BillingHourIds = std::vector<Guid>{*hour.BillingHourID},
                                                          .Type = BillingHourType::NotRelevantForBilling}});
  ASSERT_TRUE(converted);
  EXPECT_EQ(converted->ConvertedCount, 1);
  // A delete yields no model; Count then shows that exactly one DELETE reached that hour's path.
  EXPECT_FALSE(client.Api().BillingHours().Item(*hour.BillingHourID).DeleteAsync().has_value());
  EXPECT_EQ(portal.Count("DELETE", "/api/billing-hours/" + hour.BillingHourID->ToString()), 1u);
}

// Sends through the anonymous adapter, so none of the four logged requests may carry an
// Authorization header. Logout is the only one the portal accepts, and it yields no model.
TEST_F(AdapterTest, SignInOperationsGoWithoutAuthorization) {
  // The fake portal rejects what is not a real sign-in with 401: these sends have no error map.
  EXPECT_THROW(client.Api().Auth().Login().PostAsync({.Username = "ann"}), ApiException);
  EXPECT_THROW(client.Api().Auth().Login().TwoFactor().PostAsync({.Code = "123456"}), ApiException);
  EXPECT_THROW(client.Api().Auth().Refresh().PostAsync({.RefreshToken = "r"}), ApiException);
  EXPECT_FALSE(client.Api().Auth().Logout().PostAsync({.RefreshToken = "r"}).has_value());
  auto log = portal.Requests();
  ASSERT_EQ(log.size(), 4u);
  for (const auto& request : log) EXPECT_FALSE(request.Header("Authorization").has_value()) << request.path;
}

// A token the portal issued passes; a request that brings its own Authorization header keeps it,
// and the provider is not asked for it, which is why uris holds a single entry.
TEST_F(AdapterTest, BearerTokensGoWhereTheProviderGivesOne) {
  const std::string token = fake::auth::IssueTokens(portal, "ann")["accessToken"];
  auto tokens = std::make_shared<FixedToken>(token);
  ZorvApiClient signed_in(MakeAdapter(std::make_shared<BaseBearerTokenAuthenticationProvider>(tokens)));
  auto me = signed_in.Api().Auth().Me().GetAsync();
  ASSERT_TRUE(me);
  EXPECT_EQ(me->Username, "ann");
  EXPECT_THROW(signed_in.Adapter()->SendForRootNode(  // the fake portal does not know that token: 401
                   signed_in.Api().Auth().Me().ToGetRequestInformation(
                       [](auto& config) { config.Headers.Add("Authorization", "Bearer own"); }),
                   nullptr, {}),
               ApiException);
  auto log = portal.Requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Header("Authorization"), "Bearer " + token);
  EXPECT_EQ(log[1].Header("Authorization"), "Bearer own") << "a request's own header is kept";
  ASSERT_EQ(tokens->uris.size(), 1u);
  // The provider receives the full request URI, base URL included.
  EXPECT_EQ(tokens->uris[0], portal.BaseUrl() + "/api/auth/me");

  // A provider that returns an empty token leads to no Authorization header at all, not an empty
  // bearer value.
  ZorvApiClient no_token(
      MakeAdapter(std::make_shared<BaseBearerTokenAuthenticationProvider>(std::make_shared<FixedToken>(""))));
  EXPECT_THROW(no_token.Api().Auth().Me().GetAsync(), ApiException) << "the fake portal answers 401";
  EXPECT_FALSE(portal.Requests().back().Header("Authorization").has_value());
}

// The "4XX" and "5XX" entries of problems decide when a failure becomes ProblemDetails. Statuses
// outside the map, and bodies that cannot be read, become a plain ApiException that keeps the
// status.
TEST_F(AdapterTest, ErrorStatusesFollowTheErrorMap) {
  // Mapped: the problem details, raised with the answer's status and a fixed message.
  try {
    // The answer is 404 and "4XX" maps it, so the send throws ProblemDetails itself, carrying the
    // parsed fields.
    anonymous->SendForRootNode(client.Api().Tasks().Item(kUnknown).ToGetRequestInformation(), &problems, {});
    FAIL() << "no failure";
  } catch (const ProblemDetails& problem) {
    EXPECT_EQ(problem.ResponseStatusCode(), 404);
    EXPECT_EQ(problem.Status, 404);
    EXPECT_EQ(problem.Title, "Not Found");
    EXPECT_EQ(problem.Detail, "The task does not exist.");
    // what() equals that of a default ProblemDetails, so Title and Detail never change the
    // message.
    EXPECT_STREQ(problem.what(), ProblemDetails().what()) << "the message is not built from the fields";
  }
  // The modify-task send maps its own 400 and 404, and nothing else.
  ModifyTaskCommand modify{.Parameters = ModifyTaskRequestParameters{.TaskIds = std::vector<Guid>{kUnknown}}};
  // The generated Modifytask send brings its own error map, so the unknown task comes back as
  // ProblemDetails without passing problems.
  EXPECT_THROW(client.Api().Tasks().Modifytask().PostAsync(modify), ProblemDetails);
  // The next POST to this path gets the scripted 409 instead of the route's normal answer.
  portal.Enqueue("POST", "/api/tasks/modifytask", {.status = 409, .body = R"({"title":"Conflict"})"});
  try {
    client.Api().Tasks().Modifytask().PostAsync(modify);
    FAIL() << "no failure";
  } catch (const ProblemDetails&) {
    FAIL() << "409 is not in the map";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.ResponseStatusCode(), 409);
    // An unmapped status gives an ApiException whose message says no error factory is registered.
    EXPECT_NE(std::string(e.what()).find("no error factory is registered"), std::string::npos) << e.what();
  }
  // Unmapped statuses, redirects included, and answers that cannot be read keep their status.
  struct Case {
    fake::Script script;
    const ErrorMappings* errors;
    int status;
  };
  // In order: a 302 is neither followed nor mapped; a 503 with no map at all; a 5XX HTML body that
  // is not read as a problem; truncated JSON; an empty body. Each must end as a plain ApiException
  // with the scripted status.
  const Case cases[] = {
      {{.status = 302, .headers = {{"Location", "/elsewhere"}}}, &problems, 302},
      {{.status = 503, .body = R"({"title":"Down"})"}, nullptr, 503},
      {{.status = 502, .body = "<html><body>Bad gateway</body></html>", .content_type = "text/html"}, &problems, 502},
      {{.status = 500, .body = R"({"title": "Broken",)"}, &problems, 500},
      {{.status = 500}, &problems, 500},
  };
  for (const auto& c : cases) {
    // Each case queues one answer, consumed by the single send that follows.
    portal.Enqueue("GET", "/api/auth/me", c.script);
    try {
      anonymous->SendForRootNode(client.Api().Auth().Me().ToGetRequestInformation(), c.errors, {});
      ADD_FAILURE() << c.status << ": no failure";
    } catch (const ProblemDetails&) {
      ADD_FAILURE() << c.status << ": read as problem details";
    } catch (const ApiException& e) {
      EXPECT_EQ(e.ResponseStatusCode(), c.status);
    }
  }
  EXPECT_EQ(portal.Count("GET", "/elsewhere"), 0u) << "redirects are not followed";
}

// For a 404, the exact "404" entry is chosen over "4XX"; a 400 has no exact entry and falls back
// to "4XX".
TEST_F(AdapterTest, AnExactStatusWinsOverItsClass) {
  // Each factory raises an ApiException whose message is its tag, so what() shows which map entry
  // was used.
  auto tagged = [](const char* tag) { return [tag](const Json&) { return std::make_unique<ApiException>(tag); }; };
  ErrorMappings errors = {{"404", tagged("exact")}, {"4XX", tagged("class")}};
  portal.Enqueue("GET", "/api/auth/me", {.status = 404, .body = "{}"});
  portal.Enqueue("GET", "/api/auth/me", {.status = 400, .body = "{}"});
  // Answers are consumed in the order queued: the 404 first, so "exact", then the 400, so "class".
  for (const char* expected : {"exact", "class"}) {
    try {
      anonymous->SendForRootNode(client.Api().Auth().Me().ToGetRequestInformation(), &errors, {});
      ADD_FAILURE() << "no failure";
    } catch (const ApiException& e) {
      EXPECT_STREQ(e.what(), expected);
    }
  }
}

// Streamed downloads hand the body to a sink in chunks, appended here, and return true when a body
// came. No Accept header is sent for them.
TEST_F(AdapterTest, StreamAnswers) {
  std::string file;
  bool had_body = client.Api().Download().ErrorReportFile().GetAsync(
      [&](std::string_view chunk) { file += chunk; },
      [](auto& config) {
        config.QueryParameters.ApplicationErrorReportId = kSeededReport;
        config.QueryParameters.AdditionalErrorFileId = kSeededReportFile;
      });
  EXPECT_TRUE(had_body);
  EXPECT_EQ(file, "stack trace");
  EXPECT_FALSE(portal.Requests().back().Header("Accept").has_value());

  file.clear();
  // An unknown report id fails with ApiException before any chunk is written to the sink.
  EXPECT_THROW(client.Api().Download().ErrorReportFile().GetAsync(
                   [&](std::string_view chunk) { file += chunk; },
                   [](auto& config) { config.QueryParameters.ApplicationErrorReportId = kUnknown; }),
               ApiException);
  EXPECT_TRUE(file.empty()) << "an error body never reaches the sink";

  // SendPrimitiveStream returns the raw body text without parsing it into a model.
  auto raw = anonymous->SendPrimitiveStream(client.Api().Tasks().Item(kSeededTask).Links().ToGetRequestInformation(),
                                            &problems, {});
  EXPECT_EQ(raw, "[]");
}

// Truncated JSON, invalid UTF-8, an enumeration sent as a number, nesting 100000 levels deep and
// an HTML page sent with status 200 must all raise JsonReadError.
TEST_F(AdapterTest, MalformedAnswersFailAsReadingFailures) {
  const char* bodies[] = {
      R"({"queryInfo": {"recordsTotal": 1}, "value": [)",  // truncated
      "{\"value\": [{\"name\": \"caf\xc3\"}]}",            // invalid UTF-8
      R"({"value": [{"ticketSystemType": 1}]})",           // enumeration as a number
  };
  for (const char* body : bodies) {
    portal.Enqueue("POST", "/api/products/list", {.status = 200, .body = body});
    EXPECT_THROW(client.Api().Products().List().PostAsync({}), JsonReadError) << body;
  }
  portal.Enqueue("POST", "/api/products/list",
                 {.status = 200, .body = std::string(100000, '[') + std::string(100000, ']')});
  EXPECT_THROW(client.Api().Products().List().PostAsync({}), JsonReadError) << "nested too deeply";

  // A top-level array is valid JSON, so it is not an error; the model comes back with Value unset.
  portal.Enqueue("POST", "/api/products/list", {.status = 200, .body = R"([{"value": []}])"});
  auto not_an_object = client.Api().Products().List().PostAsync({});
  ASSERT_TRUE(not_an_object.has_value());
  EXPECT_FALSE(not_an_object->Value.has_value());
  portal.Enqueue("POST", "/api/products/list",
                 {.status = 200, .body = "<html>captive portal</html>", .content_type = "text/html"});
  EXPECT_THROW(client.Api().Products().List().PostAsync({}), JsonReadError);
}

// A caller's own Accept header replaces the adapter's rather than being sent alongside it;
// SameHeaderName decides which header names count as Accept.
TEST_F(AdapterTest, ACallersAcceptGoesOutOnce) {
  anonymous->SendPrimitiveStream(
      client.Api().Tasks().Item(kSeededTask).History().ToGetRequestInformation([](auto& config) {
        config.Headers.Add("Accept", "text/plain;q=0.9");
      }),
      nullptr, {});
  auto headers = portal.Requests().back().headers;
  EXPECT_EQ(
      std::count_if(headers.begin(), headers.end(), [](const auto& h) { return SameHeaderName(h.first, "Accept"); }),
      1);
}

// Every trailing slash is removed but the path segment stays, so operation paths are appended
// under /portal.
TEST_F(AdapterTest, ABaseUrlWithAPathKeepsItAndLosesTrailingSlashes) {
  auto adapter = MakeAdapter(std::make_shared<AnonymousAuthenticationProvider>());
  adapter->SetBaseUrl(portal.BaseUrl() + "/portal///");
  EXPECT_EQ(adapter->BaseUrl(), portal.BaseUrl() + "/portal");
  portal.Enqueue("GET", "/portal/api/auth/me", {.status = 200, .body = R"({"username":"via path"})"});
  auto me = ZorvApiClient(adapter).Api().Auth().Me().GetAsync();
  ASSERT_TRUE(me);
  EXPECT_EQ(me->Username, "via path");
}

// The fake portal's routes come from the operation table on their own: every
// description the client makes must find its route with the Accept header and
// body the route expects (TearDown checks what the routes reported).
TEST_F(AdapterTest, EveryOperationFindsItsRouteOnTheFakePortal) {
  // Used only as path ids; every request below must still get an answer below 300.
  const Guid error = *Guid::Parse("e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c");
  const Guid hour = *Guid::Parse("c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f");
  auto api = client.Api();
  auto task = api.Tasks().Item(kSeededTask);
  auto errors = api.Errors().ApplicationErrors();
  auto batch = errors.Batch();
  auto hours = api.BillingHours();
  // The sign-in routes want real credentials, tokens and challenges.
  const fake::Json ann = fake::auth::IssueTokens(portal, "ann");
  const std::string bearer = "Bearer " + ann["accessToken"].get<std::string>();
  const std::vector<RequestInformation> requests = {
      api.Auth().Login().ToPostRequestInformation({.Client = AuthClientType::Wpf, .Password = "secret", .Username = "ann"}),
      api.Auth().Login().TwoFactor().ToPostRequestInformation({.ChallengeToken = fake::auth::IssueChallenge(portal, "grace"),
                                                               .Client = AuthClientType::Wpf,
                                                               .Code = fake::auth::kCode}),
      api.Auth().Refresh().ToPostRequestInformation({.RefreshToken = ann["refreshToken"].get<std::string>()}),
      api.Auth().Logout().ToPostRequestInformation({}),
      api.Auth().Me().ToGetRequestInformation([&](auto& config) { config.Headers.Add("Authorization", bearer); }),
      api.Products().List().ToPostRequestInformation({}),
      api.Crm().Customers().ToPostRequestInformation({}),
      api.Customization().CustomValues().List().ToPostRequestInformation(
          {}, [](auto& config) { config.QueryParameters.Type = CustomValueType::Version; }),
      api.Users().List().ToPostRequestInformation({}),
      api.Tasks().Taskboards().List().ToPostRequestInformation({}),
      task.ToGetRequestInformation([](auto& config) { config.QueryParameters.IncludeHistory = true; }),
      api.Tasks().ByNumber().Item(10211).ToGetRequestInformation(),
      task.Description().ToGetRequestInformation(),
      task.Description().ToPutRequestInformation({.HtmlContent = "<p>New</p>"}),
      task.History().ToGetRequestInformation(),
      task.Links().ToGetRequestInformation(),
      task.Attachments().ToPostRequestInformation({.TaskId = kSeededTask}),
      api.Tasks().Query().ToPostRequestInformation({.Filter = TasksFilter{}}),
      api.Tasks().Modifytask().ToPostRequestInformation(
          {.Parameters = ModifyTaskRequestParameters{.TaskIds = std::vector<Guid>{kSeededTask}}}),
      api.Tasks().Savetask().ToPostRequestInformation({.Task = TaskObject{.TaskName = "New"}}),
      hours.List().ToPostRequestInformation({}),
      hours.Save().ToPostRequestInformation({.BillingHour = BillingHour{.Hours = 2.0}}),
      hours.Item(hour).ToGetRequestInformation(),
      hours.ByNumber().Item(501).ToGetRequestInformation(),
      hours.TimeTracking().Active().ToGetRequestInformation(),
      hours.TimeTracking().Start().ToPostRequestInformation({}),
      hours.TimeTracking().Stop().ToPostRequestInformation({}),
      hours.TimeTracking().Convert().ToPostRequestInformation({}),
      hours.Item(hour).ToDeleteRequestInformation(),
      errors.ToPostRequestInformation({}),
      errors.Item(error).ToGetRequestInformation(),
      errors.Item(error).History().ToGetRequestInformation(),
      errors.Item(error).History().Comments().ToPostRequestInformation({.Text = "seen"}),
      errors.Merge().ToPostRequestInformation({.TargetApplicationErrorId = error}),
      batch.AssignDeveloper().ToPostRequestInformation({}),
      batch.SetComponent().ToPostRequestInformation({}),
      batch.SetStatus().ToPostRequestInformation({}),
      batch.SetTask().ToPostRequestInformation({}),
      batch.SetType().ToPostRequestInformation({}),
      api.Errors().Reports().ToPostRequestInformation({}),
      api.Errors().Reports().Item(kSeededReport).ToGetRequestInformation(),
      api.Errors().Reports().Item(kSeededReport).Files().ToPostRequestInformation({}),
      api.Errors().Reports().Item(kSeededReport).Logs().ToPostRequestInformation({}),
      api.Download().ErrorReportFile().ToGetRequestInformation(
          [](auto& config) { config.QueryParameters.ApplicationErrorReportId = kSeededReport; }),
  };
  // Pins the number of operations, so adding one to the client means adding it here too.
  ASSERT_EQ(requests.size(), 44u);
  for (const auto& request : requests)
    EXPECT_NO_THROW(anonymous->SendPrimitiveStream(request, &problems, {}))
        << request.HttpMethod << " " << request.Uri();
  auto log = portal.Requests();
  ASSERT_EQ(log.size(), 44u);
  // Any status of 300 or more means a route rejected the request the client built.
  for (const auto& entry : log) EXPECT_LT(entry.status, 300) << entry.method << " " << entry.path;
}

// Fifteen threads send at once over the same adapter and HttpClient, and each parses its own root
// node into a TaskObject. Futures from std::async block when destroyed, so the threads are joined
// even if an ASSERT leaves the loop early, before the fixture they capture goes away.
TEST_F(AdapterTest, ParallelLoadsOverOneClient) {
  std::vector<std::future<std::optional<TaskObject>>> loads;
  for (int i = 0; i < 15; ++i)
    loads.push_back(std::async(std::launch::async, [&] {
      auto node = anonymous->SendForRootNode(client.Api().Tasks().ByNumber().Item(10211).ToGetRequestInformation(),
                                             &problems, {});
      return node ? std::optional<TaskObject>(ParseModel<TaskObject>(*node)) : std::nullopt;
    }));
  for (auto& load : loads) {
    auto task = load.get();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->TaskID, kSeededTask);
    EXPECT_EQ(task->Priority, UserPriority::Prio2);
  }
}

}  // namespace
}  // namespace zorv
