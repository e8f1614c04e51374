// zorv api against a portal that sends its answers two bytes at a time. The request's time-out
// is lowered through the context's HTTP client, so the test need not wait the real 100 s.
#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "api/runtime/http_client.h"
#include "cli/runner.h"
#include "core/auth/auth_session_scope.h"
#include "core/auth/zorv_client_factory.h"
#include "fake_portal/auth_routes.h"
#include "unit/auth/auth_test_support.h"
#include "unit/test_context.h"
#include "util/cancellation.h"
#include "util/json.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

constexpr auto kTimeOut = 3s;
constexpr auto kTrickle = 50ms;  // two bytes each: 40 bytes a second

// An answer held to be read (an error, a 401 before the renewal) comes whole within the
// request's time-out or not at all; a success streamed to the output has no overall limit.
TEST(ApiAnswerTime, AnAnswerHeldToBeReadEndsWithinTheTimeOutAndAStreamedSuccessDoesNot) {
  const std::string problem = R"({"title":"Busy","detail":"Try again later."})";
  struct Case {
    const char* name;
    fake::Script first;  // the answer to the first GET /api/echo
    int exit_code;
    bool echo;        // the output is the echo of the request sent again after the renewal
    std::string err;  // "$host" stands for the portal's address
    size_t sends;
    size_t renewals;
  };
  // 4000 bytes take 100 s or more; 240 take 6 s or more, twice the time-out.
  const std::vector<Case> cases = {
      {"an error answer",
       {.status = 500, .body = problem, .content_type = "application/problem+json", .size = 4000, .trickle = kTrickle},
       5,
       false,
       "Error: The answer of the ZORV API at $host did not come in whole within 3 s.\n",
       1,
       0},
      {"a 401 before the renewal", {.status = 401, .body = "{", .size = 4000, .trickle = kTrickle}, 0, true, "", 2, 1},
      {"a success", {.body = "ok:", .size = 240, .repeat = "ab", .trickle = kTrickle}, 0, false, "", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fake::FakePortal portal;
    const Uri host = *Uri::Parse(portal.BaseUrl());
    CliContext context = testing::TestContext({{"ZORV_HOST", portal.BaseUrl()}});
    context.ConfigDirectory = dir.Path();
    context.SecretProtectorFactory = [&dir] {
      return std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding);
    };
    context.AuthApiFactory = [](const std::string& h) {
      return ZorvClientFactory::CreateAnonymousAuthApi(*Uri::Parse(h));
    };
    context.HttpClientFactory = [] { return std::make_shared<HttpClient>(HttpClient::Options{kTimeOut}); };
    fake::Json tokens = fake::auth::IssueTokens(portal, "ada");
    AuthSessionScope::Open(context).Store->Save(
        {tokens["accessToken"], context.Time() + 1h, tokens["refreshToken"].get<std::string>(), context.Time() + 24h,
         "ada", "Ada Lovelace", host.SchemeAndAuthority()});

    fake::Script first = c.first;
    auto sent = std::make_shared<std::atomic<int64_t>>(0);
    first.sent = sent;
    portal.Enqueue("GET", "/api/echo", first);
    std::ostringstream out, err;
    // Bounds a run that would not end: it is cancelled, and fails as such.
    TimeLimit bound({}, 30s);
    int code = CliRunner::Run({"api", "GET", "/api/echo"}, context, Invocation{&out, &err}, bound.Token());

    EXPECT_EQ(code, c.exit_code) << err.str();
    std::string expected_err = c.err;
    if (size_t at = expected_err.find("$host"); at != std::string::npos)
      expected_err.replace(at, 5, portal.BaseUrl());
    EXPECT_EQ(err.str(), expected_err);
    std::string whole = c.first.body;
    while (whole.size() < static_cast<size_t>(c.first.size)) whole += c.first.repeat.empty() ? " " : c.first.repeat;
    whole.resize(static_cast<size_t>(c.first.size));
    if (c.echo) {
      const Json echo = Json::parse(out.str(), nullptr, false);
      EXPECT_TRUE(echo.is_object() && echo["user"] == "ada") << out.str();
    } else if (c.exit_code == 0) {
      EXPECT_EQ(out.str(), whole + "\n") << "the whole body";
    } else {
      EXPECT_LT(out.str().size(), whole.size());
      EXPECT_EQ(whole.substr(0, out.str().size()), out.str()) << "only what came is printed";
    }
    if (c.exit_code != 0 || c.echo) {
      EXPECT_LT(sent->load(), c.first.size / 2) << "read past the time-out";
    }
    EXPECT_EQ(portal.Count("GET", "/api/echo"), c.sends);
    EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), c.renewals);
    for (const auto& failure : portal.Failures()) ADD_FAILURE() << "fake portal: " << failure;
  }
}

}  // namespace
}  // namespace zorv
