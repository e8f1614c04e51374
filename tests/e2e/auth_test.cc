/*
 * End-to-end tests that run the zorv command line against a fake portal in a per-test sandbox.
 * Each test checks exit codes, exact output texts, the session and settings files left behind, and
 * the requests the portal received. The PortalTest fixture supplies portal and sandbox, Zorv runs
 * one command there, and Login creates a session for later commands. Before a run, tests may queue
 * or hold the portal's answers with Enqueue or Hold, and they clear its request log between steps.
 * Some tests also start extra servers or processes to check redirects, certificate checks, the
 * token.lock file and signals.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "e2e/portal_fixture.h"
#include "waiting.h"
#include "e2e/unwritable.h"

namespace {

using namespace std::chrono_literals;
using e2e::RunResult;
using Json = nlohmann::ordered_json;


// Adds nothing to PortalTest; it only gives these tests their suite name.
class AuthE2e : public e2e::PortalTest {};

TEST_F(AuthE2e, LoginStatusLogoutInTextAndJson) {
  // The password on standard input ends in a carriage return and line feed, and the checks below
  // expect both to be dropped from what is sent.
  RunResult login = Zorv({"auth", "login", "--password-stdin"}, {{"ZORV_USERNAME", "ada"}}, "correct horse\r\n");
  ASSERT_EQ(login.exit_code, 0) << login.err;
  EXPECT_EQ(login.out, "Signed in to " + portal.BaseUrl() + " as Ada Lovelace (ada).\n");
  EXPECT_EQ(login.err, "") << "no prompt when standard input is redirected";
  Json sent = Json::parse(portal.Requests().at(0).body);
  EXPECT_EQ(sent["username"], "ada");
  EXPECT_EQ(sent["password"], "correct horse") << "without the line break";
  EXPECT_EQ(sent["client"], "Wpf");

  // The session file must be readable by its owner only, and the config folder must be private to
  // its owner, compared as octal permission bits.
  EXPECT_EQ(ModeOf(TokenFile()), 0600u);
  EXPECT_EQ(ModeOf(sandbox.ConfigDir()), 0700u);
  // The raw file is searched for the token texts, so finding either one would mean a token stored
  // as plain text.
  std::string file = e2e::ReadFile(TokenFile());
  EXPECT_EQ(file.find("access-1"), std::string::npos) << "tokens are not stored in the clear";
  EXPECT_EQ(file.find("refresh-1"), std::string::npos);

  RunResult status = Zorv({"auth", "status", "--json"});
  EXPECT_EQ(status.exit_code, 0);
  Json doc = Json::parse(status.out);
  EXPECT_EQ(doc["host"], portal.BaseUrl());
  EXPECT_EQ(doc["signedIn"], true);
  EXPECT_EQ(doc["username"], "ada");
  EXPECT_EQ(doc["displayName"], "Ada Lovelace");
  EXPECT_TRUE(doc["accessTokenExpiresAt"].is_string());
  EXPECT_EQ(Zorv({"auth", "status"}).out, "Signed in to " + portal.BaseUrl() + " as Ada Lovelace (ada).\n");

  // Clearing the log makes the logout request the first entry, which the next checks read at index
  // zero.
  portal.ClearLog();
  RunResult logout = Zorv({"auth", "logout"});
  EXPECT_EQ(logout.exit_code, 0);
  EXPECT_EQ(logout.out, "Signed out.\n");
  ASSERT_EQ(portal.Count("POST", "/api/auth/logout"), 1u);
  EXPECT_EQ(Json::parse(portal.Requests().at(0).body)["refreshToken"], "refresh-1");
  EXPECT_FALSE(e2e::Exists(TokenFile()));

  // A second sign-out with no session still reports signedOut, and wasSignedIn false tells it
  // apart from a real sign-out.
  RunResult again = Zorv({"auth", "logout", "--json"});
  EXPECT_EQ(again.out, "{\n  \"signedOut\": true,\n  \"wasSignedIn\": false\n}\n");
  RunResult signed_out = Zorv({"auth", "status"});
  // With no session, status exits 3 and prints its hint on standard output, leaving standard error
  // empty.
  EXPECT_EQ(signed_out.exit_code, 3);
  EXPECT_EQ(signed_out.out, "Not signed in. Run 'zorv auth login'.\n");
  EXPECT_EQ(signed_out.err, "");
}

// Bytes that are not UTF-8 cannot be sent as they are: any stand-in would be another password.
TEST_F(AuthE2e, APasswordThatIsNotUtf8IsRefusedAndNothingIsSent) {
  // Each case names where the password comes from and gives its extra arguments, environment,
  // optional standard input and the message expected in both output modes.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::optional<std::string> input;
    std::string message;
  } cases[] = {
      {"standard input, Latin-1", {"--password-stdin"}, {}, "caf\xe9\n",
       "The password on standard input is not valid UTF-8."},
      {"standard input, a cut character", {"--password-stdin"}, {}, "correct horse\xe2\x82",
       "The password on standard input is not valid UTF-8."},
      {"standard input, an encoded surrogate", {"--password-stdin"}, {}, "pass\xed\xa0\x80word",
       "The password on standard input is not valid UTF-8."},
      {"ZORV_PASSWORD", {}, {{"ZORV_PASSWORD", "caf\xe9"}}, std::nullopt,
       "The password in ZORV_PASSWORD is not valid UTF-8."},
  };
  // Each case runs twice, once as text and once with --json, and both runs must exit 2 without a
  // login request or a session file.
  for (const auto& c : cases) {
    std::vector<std::string> args = {"auth", "login", "-u", "ada"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunResult text = Zorv(args, c.env, c.input);
    EXPECT_EQ(text.exit_code, 2) << c.name;
    // In text mode the message is followed by a blank line and the start of the command's
    // description, so only this prefix is compared.
    EXPECT_TRUE(text.err.starts_with("Error: " + c.message + "\n\nDescription:")) << c.name << "\n" << text.err;
    args.push_back("--json");
    RunResult json = Zorv(args, c.env, c.input);
    EXPECT_EQ(json.exit_code, 2) << c.name;
    EXPECT_EQ(Json::parse(json.err)["error"]["message"], c.message) << c.name;
    // The request count adds up over the loop, so it must still be zero after every case.
    EXPECT_EQ(portal.Count("POST", "/api/auth/login"), 0u) << c.name << ": nothing sent";
    EXPECT_FALSE(e2e::Exists(TokenFile())) << c.name;
  }
  // A valid password afterwards must succeed, which shows the refusals came from the bytes and
  // left nothing that blocks a sign-in.
  RunResult valid = Zorv({"auth", "login", "-u", "ada", "--password-stdin"}, {},
                         std::string(fake::auth::kPassword) + "\n");
  EXPECT_EQ(valid.exit_code, 0) << valid.err;
}

TEST_F(AuthE2e, SecondFactorPathsEndWith0Or4Or3) {
  const std::map<std::string, std::string> grace = {{"ZORV_USERNAME", "grace"}, {"ZORV_PASSWORD", fake::auth::kPassword}};
  RunResult missing = Zorv({"auth", "login"}, grace);
  // Without --code the command stops with exit 4 and stores nothing, so it can be run again with a
  // code.
  EXPECT_EQ(missing.exit_code, 4);
  EXPECT_EQ(missing.err, "Error: This user needs a two-factor code. Run the command again with --code <code>.\n");
  EXPECT_FALSE(e2e::Exists(TokenFile()));

  // A wrong code counts as an authentication failure, exit 3, and again leaves no session file.
  RunResult wrong = Zorv({"auth", "login", "--code", "000000"}, grace);
  EXPECT_EQ(wrong.exit_code, 3);
  EXPECT_EQ(wrong.err, "Error: The authentication code is invalid.\n");
  EXPECT_FALSE(e2e::Exists(TokenFile()));

  portal.ClearLog();
  // The right code padded with spaces must be trimmed before sending. Clearing the log first makes
  // the login and the code request the only two entries.
  RunResult ok = Zorv({"auth", "login", "--code", std::string(" ") + fake::auth::kCode + " ", "--json"}, grace);
  EXPECT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(Json::parse(ok.out)["displayName"], "Grace Hopper");
  ASSERT_EQ(portal.Requests().size(), 2u);
  // The second request carries the code together with the challenge token from the first answer of
  // this run.
  Json second = Json::parse(portal.Requests()[1].body);
  EXPECT_EQ(second["code"], fake::auth::kCode) << "trimmed";
  EXPECT_EQ(second["challengeToken"], "challenge-3") << "the challenge of this sign-in";
  EXPECT_EQ(second["client"], "Wpf");
}

TEST_F(AuthE2e, SignInFailuresHaveTheirTextsAndExitCodesAndStoreNothing) {
  // A case with no script lets the fake portal answer normally, so only the password decides the
  // result. Every other case queues one scripted answer for the next login request.
  struct Case {
    const char* name;
    std::optional<fake::Script> script;
    std::string password;
    int code;
    std::string err;
  } cases[] = {
      {"wrong password", std::nullopt, "wrong", 3, "Error: Invalid user name or password.\n"},
      {"throttled", fake::Script{.status = 429, .body = ""}, fake::auth::kPassword, 1,
       "Error: Too many attempts. Please wait before trying again.\n"},
      {"server error with problem details",
       fake::Script{.status = 503, .body = R"({"title":"Unavailable","detail":"Down for maintenance."})",
                    .content_type = "application/problem+json"},
       fake::auth::kPassword, 1, "Error: ZORV API 503: Sign in failed.\n"},
      {"HTML gateway page", fake::Script{.status = 502, .body = "<html>Bad Gateway</html>", .content_type = "text/html"},
       fake::auth::kPassword, 1, "Error: ZORV API 502: Sign in failed.\n"},
      {"answer without session", fake::Script{.status = 200, .body = "{}"}, fake::auth::kPassword, 1,
       "Error: Sign in failed. Login response did not include a session.\n"},
      {"blank challenge", fake::Script{.status = 200, .body = R"({"requiresTwoFactor":true,"challengeToken":" "})"},
       fake::auth::kPassword, 1, "Error: Sign in failed. Login response did not include a session.\n"},
      {"answer not JSON", fake::Script{.status = 200, .body = "Welcome!", .content_type = "text/plain"},
       fake::auth::kPassword, 1, "Error: Sign in failed. The answer is not valid JSON.\n"},
      {"dropped connection", fake::Script{.status = 200, .drop = true}, fake::auth::kPassword, 5,
       "Error: The answer of the ZORV API at " + portal.BaseUrl() +
           " broke off or was malformed (transfer closed with outstanding read data remaining).\n"},
  };
  // Each case must leave no session file, whatever its exit code: 3 for bad credentials, 1 for
  // other answers the portal gave, 5 for a transfer that broke off.
  for (const auto& c : cases) {
    if (c.script) portal.Enqueue("POST", "/api/auth/login", *c.script);
    RunResult r = Zorv({"auth", "login"}, {{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", c.password}});
    EXPECT_EQ(r.exit_code, c.code) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_FALSE(e2e::Exists(TokenFile())) << c.name;
  }

  // A portal that is started and at once stopped leaves a URL whose port refuses connections,
  // which must map to exit 5 and the connection-refused text.
  fake::FakePortal closed;
  std::string gone = closed.BaseUrl();
  closed.Stop();
  RunResult unreachable = Zorv({"auth", "login", "--host", gone}, {{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", "x"}});
  EXPECT_EQ(unreachable.exit_code, 5);
  EXPECT_EQ(unreachable.err, "Error: Cannot reach the ZORV API: could not connect to " + gone +
                                 " (Connection refused). Check the host URL.\n");
  // Because --host was given, a successful sign-in would have written config.json, so the file
  // must not appear after a failure.
  EXPECT_FALSE(e2e::Exists(sandbox.ConfigDir() + "/config.json")) << "a failed sign-in stores no host";
}

// A sign-in never succeeds at the portal while the command reports that the host could not be saved.
TEST_F(AuthE2e, LoginWithAHostChecksTheSettingsCanBeSavedBeforeSendingThePassword) {
  const std::string folder = sandbox.ConfigDir();
  const std::string file = folder + "/config.json";
  const std::map<std::string, std::string> env{{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}};
  // Each case sets up one way the settings cannot be saved. arrange returns an Unwritable that
  // must stay alive during the run, or null when the damage is in the file itself.
  struct Case {
    const char* what;
    std::function<std::unique_ptr<e2e::Unwritable>()> arrange;
    std::string error;  // the start of the message
  };
  // A host given as a number makes the file a JSON object whose values are not all text.
  const std::string damaged = "{\"host\": 5}";
  std::vector<Case> cases = {
      {"damaged", [&] { e2e::WriteFile(file, damaged); return nullptr; },
       "Error: Cannot save the settings: '" + file + "' is not a JSON object of text values and was left unchanged."},
      {"a link to a folder that is not there",
       [&] {
         // config.json becomes a link into a folder that does not exist, so creating a file beside
         // its target fails.
         std::filesystem::create_symlink(sandbox.Home() + "/gone/config.json", file);
         return nullptr;
       },
       "Error: Cannot create a temporary file for '" + sandbox.Home() +
           "/gone/config.json': No such file or directory"},
  };
  {
    std::filesystem::create_directories(folder);
    // The unwritable case is added only when the probe reports an errno, and its expected message
    // ends with that errno's text. The probe itself is destroyed when the block ends.
    if (e2e::Unwritable probe(folder); probe.Errno()) {
      cases.push_back({"an unwritable folder",
                       [&] { return std::make_unique<e2e::Unwritable>(folder); },
                       "Error: Cannot open the settings lock file '" + folder +
                           "/config.lock': " + std::strerror(probe.Errno())});
    }
  }
  for (const auto& c : cases) {
    // Each case starts from an empty folder with owner-only permissions, so nothing is left over
    // from earlier cases.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);  // private, as a sign-in keeps it
    // Keeping the result in a variable keeps any Unwritable in force until the iteration ends,
    // after the command has run.
    auto locked = c.arrange();
    RunResult r = Zorv({"auth", "login", "--host", portal.BaseUrl()}, env);
    EXPECT_EQ(r.exit_code, 1) << c.what;
    // Only the start of each message is fixed, so it is searched for rather than compared whole.
    EXPECT_NE(r.err.find(c.error), std::string::npos) << c.what << ": " << r.err;
    // The request log is never cleared in this loop, so an empty log shows that no case sent the
    // password.
    EXPECT_TRUE(portal.Requests().empty()) << c.what << ": the password was sent";
    EXPECT_FALSE(e2e::Exists(TokenFile())) << c.what;
  }
}

// A damaged config.json is read as no settings: every command names it once; a sign-in cannot
// tell which portal was meant unless the host is given.
TEST_F(AuthE2e, ADamagedSettingsFileIsNamedOnceAndStopsASignInWithoutAHost) {
  Login();
  const std::string file = sandbox.ConfigDir() + "/config.json";
  // A trailing comma makes the file invalid JSON even though it still names a host.
  e2e::WriteFile(file, "{\"host\": \"https://mine.example\",}");
  const std::string warning = "Warning: '" + file +
                              "' is not a JSON object of text values, so its settings are not used. Repair the file "
                              "or remove it.\n";
  const std::vector<std::vector<std::string>> commands = {
      {"config", "list"},    {"config", "set", "host", "https://x.example"}, {"products", "current"},
      {"products", "unset"}, {"api", "GET", "/api/echo"},                   {"auth", "status"},
  };
  // Each command must print the warning first and only once. Searching again from position one
  // finds any second copy.
  for (const auto& args : commands) {
    RunResult r = Zorv(args);
    EXPECT_EQ(r.err.substr(0, warning.size()), warning) << args[0] << " " << args[1] << ": " << r.err;
    EXPECT_EQ(r.err.find(warning, 1), std::string::npos) << args[0] << " " << args[1] << ": once";
  }
  EXPECT_EQ(Zorv({"config", "list", "--json"}).err, "") << "JSON output has no warning text";

  portal.ClearLog();
  const std::map<std::string, std::string> env{{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}};
  std::map<std::string, std::string> no_host = env;
  // An empty ZORV_HOST leaves no host from the environment, so only the damaged file could have
  // named the portal.
  no_host["ZORV_HOST"] = "";
  RunResult refused = Zorv({"auth", "login"}, no_host);
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, warning + "Error: Cannot tell which ZORV to sign in to: '" + file +
                             "' is not a JSON object of text values. Repair the file or remove it, or give --host.\n");
  EXPECT_TRUE(portal.Requests().empty()) << "no password goes to a portal the user may not have meant";

  // Without the override the environment names the portal, so the sign-in goes ahead and only the
  // warning reaches standard error.
  RunResult from_env = Zorv({"auth", "login"}, env);
  EXPECT_EQ(from_env.exit_code, 0) << "ZORV_HOST names the portal: " << from_env.err;
  EXPECT_EQ(from_env.err, warning);
  RunResult logout = Zorv({"auth", "logout"});
  EXPECT_EQ(logout.exit_code, 0);
  EXPECT_EQ(logout.err, warning);
}

TEST_F(AuthE2e, DamagedOrForeignSessionFileIsSignedOutAndALoginReplacesIt) {
  Login();
  std::string mine = e2e::ReadFile(TokenFile());
  // A second sandbox stands in for another user's home. It gets a copy of this session file and
  // runs with the same environment.
  e2e::Sandbox other;
  std::filesystem::create_directories(other.ConfigDir());
  std::filesystem::copy_file(TokenFile(), other.ConfigDir() + "/token.dat");
  RunResult foreign = other.Run({.args = {"auth", "status"}, .env = Env()});
  EXPECT_EQ(foreign.exit_code, 3) << "another user's file does not open";
  EXPECT_EQ(e2e::ReadFile(other.ConfigDir() + "/token.dat"), mine) << "and stays as it is";

  std::string damaged = mine;
  // Flipping bit 0x20 of the middle byte damages the file but keeps its length; in a 200-byte
  // file, for example, offset 100 changes.
  damaged[damaged.size() / 2] ^= 0x20;
  e2e::WriteFile(TokenFile(), damaged);
  EXPECT_EQ(Zorv({"auth", "status"}).exit_code, 3);
  RunResult api = Zorv({"api", "GET", "/api/echo"});
  EXPECT_EQ(api.exit_code, 3);
  EXPECT_EQ(api.err, "Error: Not signed in. Run 'zorv auth login'.\n");
  // A damaged session file is read as signed out and left as it is. Only the new sign-in below
  // replaces it.
  EXPECT_EQ(e2e::ReadFile(TokenFile()), damaged);

  Login();
  EXPECT_EQ(Zorv({"auth", "status"}).exit_code, 0);
}

TEST_F(AuthE2e, NoTokenReachesASecondServer) {
  // The second server must receive no request at any step of this test, and its log is checked at
  // the end.
  fake::FakePortal second;
  // A redirect of the sign-in: the password is not replayed there.
  portal.Enqueue("POST", "/api/auth/login",
                 {.status = 307, .headers = {{"Location", second.BaseUrl() + "/api/auth/login"}}});
  // A 307 on the sign-in is reported as a failure with exit 1 instead of being followed.
  RunResult redirected = Zorv({"auth", "login"}, {{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}});
  EXPECT_EQ(redirected.exit_code, 1);
  EXPECT_EQ(redirected.err, "Error: ZORV API 307: Sign in failed.\n");

  Login();
  // After a real sign-in, a 302 on an authenticated call is reported as its status instead of
  // being followed with the token.
  portal.Enqueue("GET", "/api/echo", {.status = 302, .headers = {{"Location", second.BaseUrl() + "/api/echo"}}});
  RunResult raw = Zorv({"api", "GET", "/api/echo"});
  EXPECT_EQ(raw.exit_code, 1);
  EXPECT_EQ(raw.err, "Error: ZORV API 302: Found\n");

  // The setting now names the second server: the session is not offered there.
  const std::map<std::string, std::string> moved = {{"ZORV_HOST", second.BaseUrl()}};
  // With ZORV_HOST pointing at the second server, the session stored for the first is neither
  // shown as signed in nor sent.
  RunResult status = Zorv({"auth", "status"}, moved);
  EXPECT_EQ(status.exit_code, 3);
  RunResult api = Zorv({"api", "GET", "/api/echo"}, moved);
  EXPECT_EQ(api.exit_code, 3);
  EXPECT_EQ(api.err, "Error: Not signed in. Run 'zorv auth login'.\n");
  // Sign-out still succeeds, and the revocation is counted at the portal that issued the session.
  RunResult logout = Zorv({"auth", "logout"}, moved);
  EXPECT_EQ(logout.exit_code, 0);
  EXPECT_EQ(portal.Count("POST", "/api/auth/logout"), 1u) << "revoked where it was issued";

  // gtest evaluates the streamed message only when the check fails. In that case the log is not
  // empty, so front() names the first stray request.
  EXPECT_TRUE(second.Requests().empty()) << second.Requests().front().method << " " << second.Requests().front().path;
}

TEST_F(AuthE2e, TwoProcessesRefreshingAtOnceSendOneRefresh) {
  // A 60-second access lifetime makes the session due for renewal at once. The second call gives
  // renewed tokens 3600 seconds, so they are not due again; the refresh lifetime is 604800
  // seconds, seven days.
  fake::auth::SetLifetimes(portal, 60, 7 * 24 * 3600);  // due for renewal at once
  Login();
  fake::auth::SetLifetimes(portal, 3600, 7 * 24 * 3600);
  // The first renewal is answered once the second process waits for "token.lock".
  const std::string lock = sandbox.ConfigDir() + "/token.lock";
  std::atomic<bool> overlapped{false};
  // The predicate also stores in overlapped whether it saw two descriptors on the lock, and the
  // final check reads that after both processes end.
  portal.Hold("POST", "/api/auth/refresh", [&] { return overlapped = waiting::OpenDescriptors(lock) == 2; });
  // std::launch::async runs each command on its own thread so that the two overlap, and get waits
  // for each result.
  auto first = std::async(std::launch::async, [&] { return Zorv({"api", "GET", "/api/echo"}); });
  auto second = std::async(std::launch::async, [&] { return Zorv({"api", "GET", "/api/echo"}); });
  RunResult a = first.get(), b = second.get();
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(b.exit_code, 0) << b.err;
  // Two successful calls with only one refresh in total show that the waiting process sent no
  // refresh of its own.
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u);
  EXPECT_TRUE(overlapped) << "the second process waited while the renewal was out";
  EXPECT_EQ(Json::parse(a.out)["user"], "ada");
}

TEST_F(AuthE2e, ExactlyOneRetryAfterA401) {
  Login();
  // One queued 401 answers the first call. After a single refresh, the retry gets the portal's
  // normal answer.
  portal.Enqueue("GET", "/api/echo", {.status = 401, .body = "{}"});
  RunResult once = Zorv({"api", "GET", "/api/echo"});
  EXPECT_EQ(once.exit_code, 0) << once.err;
  EXPECT_EQ(portal.Count("GET", "/api/echo"), 2u);
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u);

  portal.ClearLog();
  // With the 401 queued twice the retry also fails, and the command gives up with exit 3 after one
  // refresh instead of renewing again.
  portal.Enqueue("GET", "/api/echo", {.status = 401, .body = "{}", .times = 2});
  RunResult twice = Zorv({"api", "GET", "/api/echo", "--json"});
  EXPECT_EQ(twice.exit_code, 3);
  EXPECT_EQ(Json::parse(twice.err)["error"]["message"],
            "Your session expired. Sign in again with 'zorv auth login'.");
  EXPECT_EQ(portal.Count("GET", "/api/echo"), 2u);
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u);
}

// The body of a 401 only delays the renewal: past what zorv holds of an answer it is not read.
TEST_F(AuthE2e, A401OfAnyLengthStillRenewsTheSession) {
  // kHeld is 64 << 20 = 67,108,864 bytes, and each scripted body below is sized at twice that, 128
  // MiB.
  constexpr int64_t kHeld = int64_t{64} << 20;
  // huge builds a 401 whose body starts with '[' and repeats "0,". It is sent chunked unless its
  // length is announced, and the shared sent counter is read by the checks below.
  auto huge = [](bool announced, std::shared_ptr<std::atomic<int64_t>> sent) {
    return fake::Script{.status = 401,
                        .body = "[",
                        .size = 2 * kHeld,
                        .repeat = "0,",
                        .chunked = !announced,
                        .sent = std::move(sent)};
  };
  // run sets a 100-second timeout for these large answers and uses the fixture's environment.
  auto run = [&](std::vector<std::string> args) {
    e2e::RunOptions options;
    options.args = std::move(args);
    options.env = Env();
    options.timeout = std::chrono::seconds(100);  // 64 MiB under the sanitizers on a loaded machine
    return sandbox.Run(std::move(options));
  };
  Login();
  // Without a length the body is read up to the bound.
  auto sent = std::make_shared<std::atomic<int64_t>>(0);
  portal.Enqueue("GET", "/api/echo", huge(false, sent));
  RunResult renewed = run({"api", "GET", "/api/echo"});
  EXPECT_EQ(renewed.exit_code, 0) << renewed.err;
  EXPECT_EQ(portal.Count("GET", "/api/echo"), 2u);
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u);
  // Reading must stop near the bound, below kHeld + kHeld / 2, which is about 96 MiB of the 128
  // MiB offered.
  EXPECT_LT(sent->load(), kHeld + kHeld / 2) << "read past the bound";

  // No renewal: the session expired, and nothing of the body is printed. A length
  // beyond the bound is not read at all.
  portal.ClearLog();
  sent = std::make_shared<std::atomic<int64_t>>(0);
  portal.Enqueue("GET", "/api/echo", huge(true, sent));
  // A 401 from the refresh as well ends the session, so the command must exit 3 without retrying
  // the echo.
  portal.Enqueue("POST", "/api/auth/refresh", {.status = 401, .body = "{}"});
  RunResult expired = run({"api", "GET", "/api/echo"});
  EXPECT_EQ(expired.exit_code, 3);
  EXPECT_EQ(expired.out, "");
  EXPECT_EQ(expired.err, "Error: Your session expired. Sign in again with 'zorv auth login'.\n");
  EXPECT_EQ(portal.Count("GET", "/api/echo"), 1u);
  // When the announced length is beyond the bound, the body is skipped, so less than kHeld / 4, 16
  // MiB, may have gone out.
  EXPECT_LT(sent->load(), kHeld / 4) << "read an announced body beyond the bound";
}

// Another zorv process holding "token.lock": a child that takes the lock and waits to be killed.
pid_t HoldLock(const std::string& path) {
  // The pipe tells the parent that the child holds the lock. If the child exits first, or fork
  // fails, no writer is left, the read sees end of file and the function returns -1.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    // The child takes the exclusive flock before it writes the ready byte. _exit skips the exit
    // handlers the child inherited from the test process.
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    char held = 'x';
    if (write(ready[1], &held, 1) != 1) _exit(2);
    // The loop around pause keeps the lock held until the test kills the process.
    for (;;) pause();
  }
  // The parent closes its own write end so that the child's death shows up as end of file instead
  // of a hang.
  close(ready[1]);
  char held = 0;
  bool ok = read(ready[0], &held, 1) == 1;
  close(ready[0]);
  return ok ? pid : -1;
}

TEST_F(AuthE2e, ALockHeldByAnotherProcessIsWaitedForAndFreedWhenItDies) {
  Login();
  pid_t holder = HoldLock(sandbox.ConfigDir() + "/token.lock");
  ASSERT_GT(holder, 0);
  auto logout = std::async(std::launch::async, [&] { return Zorv({"auth", "logout"}); });
  const std::string lock = sandbox.ConfigDir() + "/token.lock";
  // Two open descriptors on the lock, the holder's and the sign-out's, show that the sign-out is
  // waiting, and the session file must still exist at that point.
  EXPECT_TRUE(waiting::Until([&] { return waiting::OpenDescriptors(lock) == 2; })) << "the sign-out tries the lock";
  EXPECT_TRUE(e2e::Exists(TokenFile())) << "the sign-out waits for the lock";
  // Killing the holder closes its descriptor and so releases the flock. waitpid reaps the child
  // before the sign-out result is read.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  RunResult r = logout.get();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Signed out.\n");
  EXPECT_FALSE(e2e::Exists(TokenFile()));
}

TEST_F(AuthE2e, InterruptedRequestsEndWith130AndChangeNoFile) {
  Login();
  const std::string before = e2e::ReadFile(TokenFile());
  // Both SIGINT and SIGTERM must end a request with exit 130, leave the session file unchanged
  // byte for byte and write no output file.
  for (int signal : {SIGINT, SIGTERM}) {
    // Answered only after the portal stops: the command is signalled once the portal has its request.
    portal.Enqueue("GET", "/api/echo", {.status = 200, .body = "{}", .delay = 60s});
    // Arrival counts add up across iterations, so the signal waits for one more arrival than
    // before this run.
    const size_t sent = portal.Arrived("GET", "/api/echo");
    e2e::RunOptions options{.args = {"api", "GET", "/api/echo", "-o", "answer.json"}, .env = Env()};
    options.signal_when = [&](const e2e::RunProgress&) { return portal.Arrived("GET", "/api/echo") > sent; };
    options.signal = signal;
    RunResult r = sandbox.Run(options);
    EXPECT_EQ(r.exit_code, 130) << r.err;
    EXPECT_EQ(r.err, "Error: Cancelled.\n");
    EXPECT_EQ(e2e::ReadFile(TokenFile()), before);
    EXPECT_FALSE(e2e::Exists(sandbox.Home() + "/answer.json"));
  }

  // The sign-in is cancelled after its request arrives. With the session file removed first,
  // neither a session nor the --host setting may be written.
  portal.Enqueue("POST", "/api/auth/login", {.status = 200, .body = "{}", .delay = 60s});
  std::filesystem::remove(TokenFile());
  const size_t logins = portal.Arrived("POST", "/api/auth/login");
  e2e::RunOptions login{.args = {"auth", "login", "--host", portal.BaseUrl()},
                        .env = {{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}}};
  login.signal_when = [&](const e2e::RunProgress&) { return portal.Arrived("POST", "/api/auth/login") > logins; };
  RunResult r = sandbox.Run(login);
  EXPECT_EQ(r.exit_code, 130);
  EXPECT_FALSE(e2e::Exists(TokenFile()));
  EXPECT_FALSE(e2e::Exists(sandbox.ConfigDir() + "/config.json"));
}

TEST_F(AuthE2e, AnHttpsServerWithASelfSignedCertificateIsUnreachable) {
  // The test needs the openssl tool to make a certificate and is skipped without it.
  if (system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl binary";
  e2e::TempDir dir;
  std::string cert = dir.Path() + "/cert.pem", key = dir.Path() + "/key.pem";
  // The certificate is self-signed for one day and carries a matching IP subject alternative name,
  // so the client can reject it only for being self-signed.
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
                     "subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(system(make.c_str()), 0);
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  std::atomic<int> requests{0};
  // Every POST is counted, so a nonzero count would mean the login got past the TLS handshake.
  server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
    ++requests;
    res.set_content("{}", "application/json");
  });
  // The server binds any free loopback port and listens on its own thread, and the test waits
  // until it is running before signing in.
  int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });
  EXPECT_TRUE(waiting::Until([&] { return server.is_running(); }));

  RunResult r = Zorv({"auth", "login", "--host", "https://127.0.0.1:" + std::to_string(port)},
                     {{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}});
  // stop must come before join because listen_after_bind returns only after the server stops.
  server.stop();
  thread.join();
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_EQ(r.err, "Error: Cannot reach the ZORV API: could not connect to https://127.0.0.1:" + std::to_string(port) +
                       " (SSL certificate problem: self-signed certificate). Check the host URL.\n");
  EXPECT_EQ(requests.load(), 0) << "the password never went out";
}

}  // namespace
