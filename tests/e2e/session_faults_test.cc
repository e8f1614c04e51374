// Sessions that survive faults: a portal that never answers, unusable folders.
#include <gtest/gtest.h>

#include <future>

#include "e2e/portal_fixture.h"

namespace {

using namespace std::chrono_literals;
using e2e::RunResult;
using Json = nlohmann::ordered_json;

// Releases held answers on every way out of a test, before the portal stops.
struct Released {
  fake::Hold& hold;
  ~Released() { hold.Release(); }
};

TEST(SessionFaults, RequestsSentUnderTheSessionLockEndWellWithinAnotherProcesssWait) {
  struct Case {
    const char* name;
    std::string path;  // the sign-in operation whose answer never comes
    std::vector<std::string> args;
    int exit_code;
    std::string out;
    bool token_file_after;
    bool limit_told;  // the failure names the limit that struck
  };
  const std::vector<Case> cases = {
      {"revocation", "/api/auth/logout", {"auth", "logout"}, 0, "Signed out.\n", false, false},
      {"renewal", "/api/auth/refresh", {"api", "GET", "/api/echo"}, 0, "", true, false},
      {"sign-in", "/api/auth/login", {"auth", "login", "--password-stdin"}, 5, "", true, true},
  };
  // Each case waits out the sign-in time-out; they run side by side.
  std::vector<std::future<void>> runs;
  for (const auto& c : cases) {
    runs.push_back(std::async(std::launch::async, [c] {
      SCOPED_TRACE(c.name);
      fake::Hold hold;
      fake::FakePortal portal;
      Released released{hold};
      e2e::Sandbox sandbox;
      std::map<std::string, std::string> env = {{"ZORV_HOST", portal.BaseUrl()}, {"ZORV_USERNAME", "ada"}};
      fake::auth::SetLifetimes(portal, 60, 3600);  // the access token is due for renewal, and still valid
      RunResult login = sandbox.Run({.args = {"auth", "login", "--password-stdin"}, .env = env,
                                     .stdin_data = std::string(fake::auth::kPassword)});
      ASSERT_EQ(login.exit_code, 0) << login.err;

      portal.Enqueue("POST", c.path, {.status = 500, .hold = hold.Blocker()});
      RunResult r = sandbox.Run(
          {.args = c.args, .env = env, .stdin_data = std::string(fake::auth::kPassword), .timeout = 25s});
      EXPECT_TRUE(hold.WaitForArrivals(1, 0ms)) << "the request went out";
      EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
      if (!c.out.empty()) {
        EXPECT_EQ(r.out, c.out);
      }
      if (c.limit_told) {
        EXPECT_EQ(r.err, "Error: The ZORV API at " + portal.BaseUrl() + " sent no answer within 10 s.\n");
      }
      EXPECT_EQ(e2e::Exists(sandbox.ConfigDir() + "/token.dat"), c.token_file_after);
    }));
  }
  for (auto& run : runs) run.get();
}

class UnicodeHosts : public e2e::PortalTest {};

TEST_F(UnicodeHosts, TheSessionStaysBoundToTheOneHostWhicheverFormIsTyped) {
  const std::string port = std::to_string(portal.Port());
  RunResult login = sandbox.Run({.args = {"auth", "login", "--host", "http://例え.localhost:" + port, "--password-stdin"},
                                 .env = {{"ZORV_USERNAME", "ada"}},
                                 .stdin_data = std::string(fake::auth::kPassword)});
  ASSERT_EQ(login.exit_code, 0) << login.err;
  EXPECT_EQ(portal.Requests().at(0).Header("Host"), "xn--r8jz45g.localhost:" + port) << "the connection's form";

  struct Case {
    std::string host;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {"http://例え.localhost:" + port, 0},
      {"http://例え.LOCALHOST:" + port + "/", 0},
      {"http://xn--r8jz45g.localhost:" + port, 0},
      {"http://XN--R8JZ45G.localhost:" + port, 0},
      {"http://localhost:" + port, 3},  // the same server under another name is another portal
      {"http://例.localhost:" + port, 3},
  };
  for (const auto& c : cases) {
    portal.ClearLog();
    RunResult r = sandbox.Run({.args = {"api", "GET", "/api/echo"}, .env = {{"ZORV_HOST", c.host}}});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.host << ": " << r.err;
    if (c.exit_code == 0) {
      EXPECT_EQ(Json::parse(r.out)["user"], "ada") << c.host;
    } else {
      EXPECT_TRUE(portal.Requests().empty()) << c.host << ": no token, no request";
    }
  }
}

}  // namespace
