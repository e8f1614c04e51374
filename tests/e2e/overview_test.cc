// `zorv` without a command against a portal that answers, fails or never answers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "e2e/portal_fixture.h"

namespace e2e {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The detail for a probe that got no answer: the same for a portal that holds the request and one
// that refuses the connection.
const std::string kNoAnswer = "No answer from the ZORV within 3 s or the connection failed.";

class OverviewE2e : public PortalTest {
 protected:
  // The overview as JSON; it always ends with exit code 0 and nothing on standard error.
  Json Overview(std::map<std::string, std::string> env = {}) {
    RunOptions options;
    options.args = {"--json"};
    options.env = Env();
    // The caller's variables are applied after Env(), so a key given here, such as ZORV_HOST,
    // replaces the one from Env().
    for (auto& [k, v] : env) options.env[k] = v;
    // The probe gives up after 3 s; this bound fails a run that waits longer.
    options.timeout = 15s;
    RunResult r = sandbox.Run(options);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Json::parse throws unless the output is one JSON document, so stray text on standard output
    // fails the test.
    return Json::parse(r.out);
  }
  // The first next step for a portal that cannot be reached; it names the fake portal's address.
  std::string Unreachable() const {
    return portal.BaseUrl() +
           " cannot be reached. Check the host with 'zorv config get host' and change it with 'zorv config set host "
           "<url>'.";
  }
};

// An ftp URL is refused when the setting is read, so the remote is never checked and no request is
// sent.
TEST_F(OverviewE2e, InvalidHostIsReportedWithoutARequest) {
  Json none = Overview({{"ZORV_HOST", "ftp://nope"}});
  EXPECT_EQ(none["host"], Json::parse(R"({"url": null, "source": "invalid"})"));
  EXPECT_EQ(none["remote"]["checked"], false);
  EXPECT_EQ(none["remote"]["reachable"], false);
  EXPECT_EQ(none["remote"]["latencyMs"], nullptr);
  EXPECT_EQ(none["remote"]["detail"], "The environment variable ZORV_HOST is invalid: 'ftp://nope' is not a valid http(s) URL.");
  EXPECT_EQ(none["session"], Json::parse(R"({"state": "none", "username": null, "displayName": null, "detail": null})"));
  EXPECT_EQ(none["nextSteps"],
            Json::array({"Fix the host setting: zorv config set host <url>  (or zorv config unset host)",
                         "Sign in: zorv auth login"}));

  // Signed in, the stored username still shows, but the session cannot be checked without a host.
  Login();
  Json stored = Overview({{"ZORV_HOST", "ftp://nope"}});
  EXPECT_EQ(stored["session"]["state"], "unknown");
  EXPECT_EQ(stored["session"]["username"], "ada");
  EXPECT_EQ(stored["session"]["detail"], "It cannot be checked without a valid host.");
  // Only the host step is left; no sign-in step appears.
  EXPECT_EQ(stored["nextSteps"].size(), 1u);
  // Neither run sent any request to the portal.
  EXPECT_TRUE(portal.Requests().empty());
}

// The user part of an address is a password more often than not: it is refused, never shown.
TEST_F(OverviewE2e, AHostWithAUserPartIsRefusedAndTheUserPartIsNeverShown) {
  // Each host carries "a:b" and "b@c" in its user part; the last has no scheme and an '@' in its
  // path as well.
  const std::string port = std::to_string(portal.Port());
  const std::string credentials = "The ZORV host must not contain credentials, a query or a fragment.";
  const std::string from_env = "The environment variable ZORV_HOST is invalid: " + credentials;
  const std::string from_file = "The setting 'host' in config.json is invalid: " + credentials;
  const std::string file = sandbox.ConfigDir() + "/config.json";
  const std::vector<std::string> hosts = {"http://a:b@c@127.0.0.1:" + port, "ftp://a:b@c@zorv.example.com",
                                          "a:b@c@127.0.0.1:" + port + "/x@y"};
  for (const std::string& host : hosts) {
    // Neither piece of the user part may appear on either stream.
    const auto shows_nothing = [&](const RunResult& r, const std::string& what) {
      for (const std::string secret : {"a:b", "b@c"}) {
        EXPECT_EQ(r.out.find(secret), std::string::npos) << host << ", " << what << ":\n" << r.out;
        EXPECT_EQ(r.err.find(secret), std::string::npos) << host << ", " << what << ":\n" << r.err;
      }
    };
    Json overview = Overview({{"ZORV_HOST", host}});
    EXPECT_EQ(overview["remote"]["detail"], from_env) << host;
    // The whole JSON document is searched, not only the detail.
    EXPECT_EQ(overview.dump().find("a:b"), std::string::npos) << host;
    RunOptions text;
    text.env = {{"ZORV_HOST", host}};
    RunResult shown = sandbox.Run(text);
    // The text overview, without --json, shows the same detail on its Remote line.
    EXPECT_NE(shown.out.find("Remote   not checked - " + from_env + "\n"), std::string::npos) << shown.out;
    shows_nothing(shown, "the overview");

    RunResult status = Zorv({"auth", "status"}, {{"ZORV_HOST", host}});
    EXPECT_EQ(status.exit_code, 2);
    EXPECT_EQ(status.err, "Error: " + from_env + "\n");
    // The password goes on standard input as --password-stdin asks; only the first line of the
    // error is compared.
    RunResult login = Zorv({"auth", "login", "--host", host, "-u", "ada", "--password-stdin"}, {},
                           std::string(fake::auth::kPassword));
    EXPECT_EQ(login.exit_code, 2);
    EXPECT_EQ(login.err.substr(0, login.err.find('\n') + 1), "Error: " + credentials + "\n");
    shows_nothing(login, "auth login --host");
    RunResult set = Zorv({"config", "set", "host", host, "--json"});
    EXPECT_EQ(set.exit_code, 2);
    // With --json the error is a JSON document on standard error.
    EXPECT_EQ(Json::parse(set.err)["error"]["message"], "Invalid value for 'host': " + credentials);

    std::filesystem::create_directories(sandbox.ConfigDir());
    // The same host stored in config.json: the message names the file's setting instead of the
    // variable.
    e2e::WriteFile(file, Json{{"host", host}}.dump());
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"config", "get", "host"}, {"auth", "status"}}) {
      RunOptions options;
      options.args = args;
      RunResult stored = sandbox.Run(options);
      EXPECT_EQ(stored.exit_code, 2) << args[1];
      EXPECT_EQ(stored.err, "Error: " + from_file + "\n") << args[1];
    }
    // No arguments and no extra variables: the text overview with the stored host.
    RunResult stored = sandbox.Run(RunOptions{});
    EXPECT_NE(stored.out.find("Remote   not checked - " + from_file + "\n"), std::string::npos) << stored.out;
    shows_nothing(stored, "the overview of a stored host");
    // Removed so the next host starts without a stored setting.
    std::filesystem::remove(file);
  }
  // None of the refusals above sent a request.
  EXPECT_TRUE(portal.Requests().empty());
}

// Not signed in, the probe is GET /health; signed in, GET /api/auth/me.
TEST_F(OverviewE2e, APortalThatNeverAnswersIsGivenThreeSeconds) {
  for (bool signed_in : {false, true}) {
    if (signed_in) Login();
    const std::string probe = signed_in ? "/api/auth/me" : "/health";
    // A hold whose condition stays false keeps the probe unanswered for the whole run.
    portal.Hold("GET", probe, [] { return false; });
    const auto start = std::chrono::steady_clock::now();
    Json overview = Overview();
    // At least 3 s shows the probe waited its whole limit rather than giving up early; the 15 s
    // timeout of Overview fails a run that waits far longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3s) << "the probe waits its whole limit";
    // Exactly one probe: no retry after the limit.
    EXPECT_EQ(portal.Arrived("GET", probe), 1u);
    EXPECT_EQ(overview["remote"],
              Json({{"checked", true}, {"reachable", false}, {"latencyMs", nullptr}, {"detail", kNoAnswer}}));
    EXPECT_EQ(overview["nextSteps"][0], Unreachable());
    if (signed_in) {
      EXPECT_EQ(overview["session"]["state"], "unknown");
      EXPECT_EQ(overview["session"]["detail"], "A sign in is stored, but the ZORV could not be asked.");
      EXPECT_EQ(overview["nextSteps"].size(), 1u);
    } else {
      EXPECT_EQ(overview["session"]["state"], "none");
      EXPECT_EQ(overview["nextSteps"][1], "Sign in: zorv auth login");
    }
  }
}

// Nothing listens, so the connection fails at once; the detail is the same as for a timeout.
TEST_F(OverviewE2e, APortalThatIsDownAtOnce) {
  portal.Stop();
  Json overview = Overview();
  EXPECT_EQ(overview["remote"]["reachable"], false);
  EXPECT_EQ(overview["remote"]["detail"], kNoAnswer);
  EXPECT_EQ(overview["nextSteps"], Json::array({Unreachable(), "Sign in: zorv auth login"}));
}

TEST_F(OverviewE2e, NotSignedInProbesHealthWithoutAToken) {
  // Enqueued once: only the next /health gets the 503.
  portal.Enqueue("GET", "/health", {.status = 503, .body = "{}"});
  Json failing = Overview();
  EXPECT_EQ(failing["remote"]["checked"], true);
  EXPECT_EQ(failing["remote"]["reachable"], true);
  EXPECT_TRUE(failing["remote"]["latencyMs"].is_number_integer());
  EXPECT_EQ(failing["remote"]["detail"], "The ZORV answered 503 for /health.");
  EXPECT_EQ(failing["session"]["state"], "none");
  EXPECT_EQ(failing["nextSteps"], Json::array({"Sign in: zorv auth login"}));
  auto requests = portal.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // Without a stored sign in, the probe sends no Authorization header.
  EXPECT_EQ(requests[0].Header("Authorization"), std::nullopt);

  // The 503 used up, the next probe succeeds and the detail is null.
  EXPECT_EQ(Overview()["remote"]["detail"], nullptr);
}

// Only the status of /health counts: a body that breaks off or never comes changes nothing.
TEST_F(OverviewE2e, HealthIsAnsweredWithTheHeadOfItsAnswer) {
  // The status line of each answer arrives; the body then breaks off or never comes.
  const std::pair<const char*, fake::Script> cases[] = {
      {"body broken off", {.status = 503, .drop = true}},
      {"body stalled", {.status = 503, .stall = true}},
  };
  for (const auto& [name, script] : cases) {
    portal.Enqueue("GET", "/health", script);
    Json overview = Overview();
    // Waited for, the body would have taken the probe's 3 s and made the portal unreachable.
    EXPECT_EQ(overview["remote"]["reachable"], true) << name;
    EXPECT_EQ(overview["remote"]["detail"], "The ZORV answered 503 for /health.") << name;
  }
}

TEST_F(OverviewE2e, SignedInAsksForTheUser) {
  Login();
  struct Case {
    std::optional<int> status;
    std::string state;
    Json detail;
    Json steps;
  } cases[] = {
      {std::nullopt, "valid", nullptr, Json::array()},
      {401, "invalid", "The ZORV rejected the stored sign in.",
       Json::array({"Your sign in is no longer valid. Sign in again: zorv auth login"})},
      {500, "unknown", "The ZORV answered 500.", Json::array()},
  };
  for (const auto& c : cases) {
    // Scripts and log are cleared so each case's request count starts at zero.
    portal.ClearScripts();
    portal.ClearLog();
    // times = -1 is set so the 401 case's retry gets the same status; the valid case keeps the
    // portal's own answer.
    if (c.status) portal.Enqueue("GET", "/api/auth/me", {.status = *c.status, .body = "{}", .times = -1});
    Json overview = Overview();
    EXPECT_EQ(overview["remote"]["reachable"], true) << c.state;
    EXPECT_EQ(overview["remote"]["detail"], nullptr);
    EXPECT_EQ(overview["session"]["state"], c.state);
    EXPECT_EQ(overview["session"]["username"], "ada");
    EXPECT_EQ(overview["session"]["detail"], c.detail);
    EXPECT_EQ(overview["nextSteps"], c.steps) << c.state;
    // A 401 is retried once after a renewal, so it counts two requests; the other cases count one.
    EXPECT_EQ(portal.Count("GET", "/api/auth/me"), c.status == 401 ? 2u : 1u) << "one retry after a renewal";
  }
}

// Ctrl+C while the probe waits must end the run as cancelled, not report the portal as
// unreachable.
TEST_F(OverviewE2e, CtrlCDuringTheProbeIsACancelNotAnUnreachablePortal) {
  portal.Hold("GET", "/health", [] { return false; });
  RunOptions options;
  options.args = {"--json"};
  options.env = Env();
  // Sends SIGINT, the default signal, once the probe has reached the portal, so the signal lands
  // while the probe waits.
  options.signal_when = [this](const RunProgress&) { return portal.Arrived("GET", "/health") > 0; };
  RunResult r = sandbox.Run(options);
  // 128 + 2, the number of SIGINT, by the exit_code rule of RunResult.
  EXPECT_EQ(r.exit_code, 130);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Json::parse(r.err)["error"]["code"], "cancelled");
}

// The overview with no command, standard output being a pipe, not a terminal.
TEST_F(OverviewE2e, TextWithoutColoursWhenRedirected) {
  RunResult r = Zorv({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("Orvane Calveen CLI ")) << r.out;
  EXPECT_NE(r.out.find("\n  Host     " + portal.BaseUrl() + " (environment)\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nNext steps\n  - Sign in: zorv auth login\n"), std::string::npos) << r.out;
  // ESC starts every ANSI colour sequence, so no ESC byte means no colour.
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
}

}  // namespace
}  // namespace e2e
