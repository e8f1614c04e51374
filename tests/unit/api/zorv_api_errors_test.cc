/*
 * Tests ZorvApiErrors::Map, which turns a captured failure, a caller context and an optional
 * unauthorized text into a ZorvApiException with a user-facing message, an optional status and a
 * login flag. It also covers the helpers that look through a failure Map has already wrapped.
 * ZorvRequestRunner::RunAsync is tested on top of it: it runs an operation, refreshes the session
 * once after a 401, retries once, and maps any failure that remains with the caller's context.
 * Problem and NoFactory build the two failure shapes the adapter raises for error answers.
 */
#include "api/session/zorv_api_errors.h"

#include <gtest/gtest.h>

#include "api/runtime/api_exception.h"
#include "api/runtime/problem_details.h"
#include "api/session/token_refresher.h"
#include "api/session/zorv_request_runner.h"
#include "core/errors.h"
#include "unit/auth/auth_test_support.h"

namespace zorv {
namespace {

using test_support::ScriptedRefresher;

// Only the response status is set through SetResponse, not the Status field, so the statuses
// expected below come from the response.
std::exception_ptr Problem(int status, std::optional<std::string> detail, std::optional<std::string> title) {
  models::ProblemDetails problem;
  problem.Detail = std::move(detail);
  problem.Title = std::move(title);
  problem.SetResponse(status, {});
  return std::make_exception_ptr(problem);
}

// Carries the same message the adapter raises for a status with no error factory.
std::exception_ptr NoFactory(int status) {
  return std::make_exception_ptr(ApiException(
      "The server returned an unexpected status code and no error factory is registered for this code: " +
          std::to_string(status),
      status));
}

// A kind derived from the request failure: not "no answer" in the strict sense.
class ProxyRefused : public HttpRequestError {
 public:
  using HttpRequestError::HttpRequestError;
};

// A 401 gives the session-expired text and requires login, unless an unauthorized text is passed;
// that text then replaces the message and clears the flag. A problem shows its detail, or its
// title when the detail is blank or whitespace, or else a generic text. A plain status shows the
// context, and status 0 drops the number. HttpRequestError itself and RequestTimeout become the
// reach text with no status; a subclass of HttpRequestError and a read error get the context plus
// their own message.
TEST(ZorvApiErrorsMap, GivesTheFixedTextsAndStatuses) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    std::optional<std::string> unauthorized;
    std::string message;
    std::optional<int> status;
    bool requires_login;
  } cases[] = {
      {"429", NoFactory(429), std::nullopt, "Too many attempts. Please wait before trying again.", 429, false},
      {"401", NoFactory(401), std::nullopt, "Your session expired. Sign in again with 'zorv auth login'.", 401, true},
      {"401 of a sign-in", NoFactory(401), "Invalid user name or password.", "Invalid user name or password.", 401,
       false},
      {"problem with detail and title", Problem(404, "Task 7 does not exist.", "Not Found"),
       std::nullopt, "ZORV API 404: Task 7 does not exist.", 404, false},
      {"blank detail falls back to the title", Problem(500, "  ", "Server Error"), std::nullopt,
       "ZORV API 500: Server Error", 500, false},
      {"both blank: the failure's message", Problem(500, "", " "), std::nullopt,
       "ZORV API 500: The ZORV API reported a problem.", 500, false},
      {"no error map: the context", NoFactory(503), std::nullopt, "ZORV API 503: Sign in failed.", 503, false},
      {"a redirect: the context", NoFactory(302), std::nullopt, "ZORV API 302: Sign in failed.", 302, false},
      {"status 0", std::make_exception_ptr(ApiException("Odd answer.", 0)), std::nullopt, "ZORV API: Odd answer.", 0,
       false},
      {"no answer", std::make_exception_ptr(HttpRequestError("The request failed: refused")), std::nullopt,
       "Cannot reach the ZORV API. Check the host URL.", std::nullopt, false},
      {"time-out", std::make_exception_ptr(RequestTimeout("The request timed out after 100 seconds.")),
       std::nullopt, "Cannot reach the ZORV API. Check the host URL.", std::nullopt, false},
      {"derived request failure", std::make_exception_ptr(ProxyRefused("proxy said no")), std::nullopt,
       "Sign in failed. proxy said no", std::nullopt, false},
      {"answer not readable", std::make_exception_ptr(JsonReadError("The answer is not valid JSON.")), std::nullopt,
       "Sign in failed. The answer is not valid JSON.", std::nullopt, false},
  };
  for (const auto& c : cases) {
    ZorvApiException mapped = ZorvApiErrors::Map(c.failure, "Sign in failed.", c.unauthorized);
    EXPECT_EQ(mapped.what(), c.message) << c.name;
    EXPECT_EQ(mapped.StatusCode(), c.status) << c.name;
    EXPECT_EQ(mapped.RequiresLogin(), c.requires_login) << c.name;
    // Inner is the very exception_ptr that was passed in, not a copy of the failure.
    EXPECT_EQ(mapped.Inner(), c.failure) << c.name;
  }
}

// Mapping an already mapped failure returns it unchanged, and IsUnauthorized, HasStatusCode and
// FindApiException search its inner chain. Here they find the 401 inside.
TEST(ZorvApiErrorsMap, AMappedFailurePassesUnchangedAndTheChainIsSearched) {
  auto inner = NoFactory(401);
  auto mapped = std::make_exception_ptr(ZorvApiException("Could not renew the session.", std::nullopt, false, inner));
  ZorvApiException again = ZorvApiErrors::Map(mapped, "Other context.", std::nullopt);
  EXPECT_STREQ(again.what(), "Could not renew the session.");
  EXPECT_EQ(again.Inner(), inner);
  EXPECT_TRUE(ZorvApiErrors::IsUnauthorized(mapped));
  EXPECT_FALSE(ZorvApiErrors::HasStatusCode(mapped, 404));
  EXPECT_EQ(ZorvApiErrors::FindApiException(mapped)->ResponseStatusCode(), 401);
  EXPECT_EQ(ZorvApiErrors::TryGetProblemText(Problem(400, "bad", std::nullopt)), "bad");
  EXPECT_EQ(ZorvApiErrors::TryGetProblemText(NoFactory(400)), std::nullopt);
}

// The expected runs and refreshes show that only a 401 triggers a refresh: one refresh at most,
// and a retry only when the refresh succeeds. A failure on the retry is mapped like any other.
TEST(ZorvRequestRunner, OneRefreshAndExactlyOneRetryAfterA401) {
  struct Case {
    const char* name;
    bool has_refresher;
    bool refreshes;
    std::vector<std::exception_ptr> answers;  // per run; null means success
    int expected_runs;
    int expected_refreshes;
    std::string expected;  // the value, or the mapped message
  } cases[] = {
      {"401 then success", true, true, {NoFactory(401), nullptr}, 2, 1, "value 2"},
      {"401 twice", true, true, {NoFactory(401), NoFactory(401)}, 2, 1,
       "Your session expired. Sign in again with 'zorv auth login'."},
      {"refresh impossible", true, false, {NoFactory(401)}, 1, 1,
       "Your session expired. Sign in again with 'zorv auth login'."},
      {"no refresher", false, true, {NoFactory(401)}, 1, 0,
       "Your session expired. Sign in again with 'zorv auth login'."},
      {"429 is not refreshed", true, true, {NoFactory(429)}, 1, 0,
       "Too many attempts. Please wait before trying again."},
      {"404 after a successful retry", true, true, {NoFactory(401), Problem(404, "Gone.", std::nullopt)}, 2, 1,
       "ZORV API 404: Gone."},
  };
  for (const auto& c : cases) {
    ScriptedRefresher refresher;
    refresher.result = c.refreshes;
    int runs = 0;
    std::string outcome;
    try {
      outcome = ZorvRequestRunner::RunAsync(
          [&]() -> std::string {
            // at() throws when the runner calls more often than answers are scripted, so an extra
            // retry cannot pass unnoticed.
            auto answer = c.answers.at(runs++);
            if (answer) std::rethrow_exception(answer);
            // The value names the run number, so "value 2" proves the success came from the retry.
            return "value " + std::to_string(runs);
          },
          c.has_refresher ? &refresher : nullptr, "Could not load the task.", {});
    } catch (const ZorvApiException& e) {
      outcome = e.what();
      // RequiresLogin must hold exactly when the message is the session-expired text.
      EXPECT_EQ(e.RequiresLogin(), c.expected.rfind("Your session", 0) == 0) << c.name;
    }
    EXPECT_EQ(outcome, c.expected) << c.name;
    EXPECT_EQ(runs, c.expected_runs) << c.name;
    EXPECT_EQ(refresher.calls, c.expected_refreshes) << c.name;
  }
}

TEST(ZorvRequestRunner, FailedRefreshIsMappedWithTheCallersContext) {
  ScriptedRefresher refresher;
  // The refresh itself fails, so its message is mapped behind the caller's context instead of the
  // 401.
  refresher.failure = std::make_exception_ptr(TimeoutError("Another zorv process holds the session lock for too long."));
  try {
    ZorvRequestRunner::RunAsync([]() -> int { std::rethrow_exception(NoFactory(401)); }, &refresher,
                                "Could not load the task.", {});
    FAIL() << "no failure";
  } catch (const ZorvApiException& e) {
    EXPECT_STREQ(e.what(), "Could not load the task. Another zorv process holds the session lock for too long.");
  }
}

// Once the token is cancelled, failures pass through unmapped, even an HttpRequestError that would
// otherwise become the reach text.
TEST(ZorvRequestRunner, CancellationPassesUnmapped) {
  CancellationSource source;
  source.Cancel();
  // The HTTP client may report a cancelled wait as a failed request: still not mapped.
  EXPECT_THROW(ZorvRequestRunner::RunAsync([]() -> int { throw HttpRequestError("aborted"); }, nullptr, "x",
                                           source.Token()),
               HttpRequestError);
  EXPECT_THROW(
      ZorvRequestRunner::RunAsync([]() -> int { throw OperationCancelled(); }, nullptr, "x", source.Token()),
      OperationCancelled);
}

}  // namespace
}  // namespace zorv
