/*
 * Tests the parts of the overview page. DescribeAreas turns the visible top-level commands into
 * area rows, and BuildNextSteps chooses advice from the host, the remote probe and the session
 * state. HighlightCommands and the Describe helpers format status text with a palette, and Write
 * puts the whole page together. The last test runs CheckAsync against a fake portal, with a held
 * token-refresh request and a manual clock. It checks that a renewal already sent is waited for
 * past the probe's limit, and that the new tokens are stored.
 */
#include "cli/overview/overview_flow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sstream>

#include "cli/command.h"
#include "cli/runner.h"
#include "core/auth/auth_session_scope.h"
#include "core/auth/zorv_client_factory.h"
#include "fake_portal/auth_routes.h"
#include "unit/auth/auth_test_support.h"
#include "unit/test_context.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

const Palette kColors(true);

TEST(OverviewAreas, EveryVisibleTopLevelCommandOnce) {
  Command root("zorv", "root");
  Command* group = root.AddCommand("group", "");
  group->AddCommand("b", "B");
  group->AddCommand("a", "A");
  group->AddCommand("secret", "")->group("");
  root.AddCommand("hidden", "Not shown.")->group("");
  Command* single = root.AddCommand("call", "Call it.");
  single->AddArgument("method", "");
  single->AddArgument("path", "", false);

  // A group lists its visible subcommands in the order they were added (b before a) and skips
  // those given an empty group. A command without subcommands shows its usage line, which leaves
  // out the argument added with false.
  EXPECT_EQ(OverviewFlow::DescribeAreas(root),
            (std::vector<OverviewArea>{{"group", "", "b, a"}, {"call", "Call it.", "zorv call <method> <path>"}}));
}

TEST(OverviewAreas, TheRealTreeListsEveryVisibleGroupInOrder) {
  const CliContext context = testing::TestContext();
  auto root = RootCommandFactory::Create(context);
  const auto areas = OverviewFlow::DescribeAreas(*root);
  // Walks the real root in order and pairs each visible command with the next area, so areas must
  // keep the command order and leave out hidden commands.
  size_t i = 0;
  for (const Command* command : root->Subcommands()) {
    if (command->IsHidden()) continue;
    ASSERT_LT(i, areas.size());
    EXPECT_EQ(areas[i].Name, command->get_name());
    EXPECT_EQ(areas[i].Description, command->get_description());
    EXPECT_FALSE(areas[i].Commands.empty()) << command->get_name();
    ++i;
  }
  EXPECT_EQ(i, areas.size());
  // Fixes the third visible area as the skill group and checks its exact subcommand list.
  EXPECT_EQ(areas.at(2).Name, "skill");
  EXPECT_EQ(areas.at(2).Commands, "install, show, status");
}

TEST(OverviewNextSteps, ByHostRemoteAndSession) {
  const Uri host = *Uri::Parse("https://zorv.example.com/");
  // Remote values read as {checked, reachable, round trip in ms, message}, which matches the
  // DescribeRemote cases below.
  const OverviewRemote up{true, true, 12, std::nullopt}, down{true, false, std::nullopt, "x"};
  const std::string fix = "Fix the host setting: zorv config set host <url>  (or zorv config unset host)";
  const std::string unreachable =
      "https://zorv.example.com cannot be reached. Check the host with 'zorv config get host' and change it with "
      "'zorv config set host <url>'.";
  const std::string sign_in = "Sign in: zorv auth login";
  const std::string again = "Your sign in is no longer valid. Sign in again: zorv auth login";
  // A missing host gives the host-setting fix and an unreachable host gives the reachability hint.
  // Either one is followed by the sign-in step only when the state is "none". With a reachable
  // host, only an invalid session adds advice.
  struct Case {
    std::optional<Uri> host;
    OverviewRemote remote;
    std::string state;
    std::vector<std::string> steps;
  } cases[] = {
      {std::nullopt, {}, "none", {fix, sign_in}},
      {std::nullopt, {}, "unknown", {fix}},
      {host, down, "none", {unreachable, sign_in}},
      {host, down, "unknown", {unreachable}},
      {host, up, "invalid", {again}},
      {host, up, "unknown", {}},
      {host, up, "valid", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OverviewFlow::BuildNextSteps(c.host, c.remote, {c.state, {}, {}, {}}), c.steps) << c.state;
}

TEST(OverviewText, HighlightsOnlyCommandLines) {
  const auto cyan = [](const std::string& s) { return "\x1b[36m" + s + "\x1b[0m"; };
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"Sign in: zorv auth login", "Sign in: " + cyan("zorv auth login")},
      {"Fix the host setting: zorv config set host <url>  (or zorv config unset host)",
       "Fix the host setting: " + cyan("zorv config set host <url>") + "  (or " + cyan("zorv config unset host") + ")"},
      {"Your sign in is no longer valid. Sign in again: zorv auth login",
       "Your sign in is no longer valid. Sign in again: " + cyan("zorv auth login")},
      {"'zorv <area> --help' shows what an area can do.", "'zorv <area> --help' shows what an area can do."},
      {"zorv Auth, zorv 2x, zorv", "zorv Auth, zorv 2x, zorv"},
      {"xzorv ab1 <c>", "x" + cyan("zorv ab") + "1 <c>"},
      {"zorv a <B>", cyan("zorv a") + " <B>"},
  };
  for (const auto& c : cases) EXPECT_EQ(OverviewFlow::HighlightCommands(c.text, kColors), c.expected) << c.text;
}

// The display name is followed by the login in parentheses only when the two differ, and any
// reason follows in parentheses at the end.
TEST(OverviewText, StatusLines) {
  const Palette plain(false);
  struct Case {
    OverviewSession session;
    std::string text;
  } sessions[] = {
      {{"valid", "ada", "Ada Lovelace", {}}, "signed in as Ada Lovelace (ada) - valid"},
      {{"invalid", "ada", "ada", {}}, "signed in as ada - NO LONGER VALID"},
      {{"unknown", {}, {}, "why"}, "signed in as an unknown user - not checked (why)"},
      {{"none", {}, {}, "no keyring"}, "not signed in (no keyring)"},
      {{"none", {}, {}, {}}, "not signed in"},
  };
  for (const auto& c : sessions) EXPECT_EQ(OverviewFlow::DescribeSession(c.session, plain), c.text);

  EXPECT_EQ(OverviewFlow::DescribeRemote({false, false, {}, "bad host"}, plain), "not checked - bad host");
  EXPECT_EQ(OverviewFlow::DescribeRemote({true, true, 7, {}}, plain), "reachable (7 ms)");
  // With colours, "reachable" is green, the timing grey and the message yellow, joined by " - ".
  EXPECT_EQ(OverviewFlow::DescribeRemote({true, true, 7, "The ZORV answered 503 for /health."}, kColors),
            "\x1b[32mreachable\x1b[0m \x1b[90m(7 ms)\x1b[0m - \x1b[33mThe ZORV answered 503 for /health.\x1b[0m");
  // An unreachable remote is printed in bold red, and a missing timing is left out.
  EXPECT_EQ(OverviewFlow::DescribeRemote({true, false, {}, "gone"}, kColors), "\x1b[1;31mNOT reachable\x1b[0m - gone");
  // A host with no value prints only its source label followed by "setting".
  EXPECT_EQ(OverviewFlow::DescribeHost({{}, "invalid"}, plain), "invalid setting");
  EXPECT_EQ(OverviewFlow::DescribeHost({"https://z.example", "config"}, plain), "https://z.example (config)");
}

TEST(OverviewText, WholePageWithoutColours) {
  // The fields in order are: version, build kind, host {value, source}, remote, session, areas and
  // next steps.
  OverviewOutput overview{"1.2.3",
                          "Release",
                          {"https://z.example", "default"},
                          {true, true, 5, {}},
                          {"valid", "ada", {}, {}},
                          {{"auth", "Sign in.", "login, logout"}, {"api", "Raw.", "zorv api <method>"}},
                          {}};
  std::ostringstream out;
  OverviewFlow::Write(out, overview, Palette(false));
  // The areas are printed as a prefixed text table. With no next steps, the page ends with the
  // ready line.
  EXPECT_EQ(out.str(),
            "Orvane Calveen CLI 1.2.3 (Release build)\n"
            "\n"
            "  Host     https://z.example (default)\n"
            "  Remote   reachable (5 ms)\n"
            "  Session  signed in as ada - valid\n"
            "\n"
            "Areas\n"
            "  Area  What it is for  Commands\n"
            "  ----  --------------  -----------------\n"
            "  auth  Sign in.        login, logout\n"
            "  api   Raw.            zorv api <method>\n"
            "\n"
            "Everything is ready. 'zorv <area> --help' shows what an area can do.\n");

  // A step adds a bold "Next steps" heading and a yellow dash bullet, and the command inside the
  // step is highlighted.
  overview.NextSteps = {"Sign in: zorv auth login"};
  std::ostringstream steps;
  OverviewFlow::Write(steps, overview, kColors);
  EXPECT_NE(steps.str().find("\x1b[1mNext steps\x1b[0m\n  \x1b[33m-\x1b[0m Sign in: \x1b[36mzorv auth login\x1b[0m\n"),
            std::string::npos)
      << steps.str();
}

// The probe's limit never cuts off a renewal the portal has been sent: a rotating portal
// has spent the old refresh token, so its answer must be kept.
TEST(OverviewCheck, ARenewalSentBeforeTheLimitIsSeenThrough) {
  ManualClock clock{DateTimeOffset::UtcNow()};
  ScratchDir dir;
  fake::FakePortal portal;
  const Uri host = *Uri::Parse(portal.BaseUrl());
  CliContext context = testing::TestContext({{"ZORV_HOST", portal.BaseUrl()}});
  context.ConfigDirectory = dir.Path();
  context.Time = clock.AsClock();
  // The protector keeps its key in the scratch directory, so the tokens saved here can still be
  // read when the store is opened again at the end.
  context.SecretProtectorFactory = [&dir] {
    return std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding);
  };
  context.AuthApiFactory = [](const std::string& h) { return ZorvClientFactory::CreateAnonymousAuthApi(*Uri::Parse(h)); };
  context.HttpClientFactory = &ZorvClientFactory::CreateHttpClient;

  fake::Json answer = fake::auth::IssueTokens(portal, "ada");
  const std::string old_access = answer["accessToken"];
  // The access token expires in 30 s and the refresh token lasts 24 h, so the check renews the
  // session through the refresh endpoint.
  AuthSessionScope::Open(context).Store->Save({old_access, clock.Now() + 30s, answer["refreshToken"].get<std::string>(),
                                               clock.Now() + 24h, "ada", "Ada Lovelace", host.SchemeAndAuthority()});
  std::atomic<bool> limit_passed{false};
  // The portal holds the refresh request until the limit callback has run, so its answer can only
  // arrive after the limit has passed.
  portal.Hold("POST", "/api/auth/refresh", [&] { return limit_passed.load(); });

  // The limit is 50 ms, and its callback releases the held refresh.
  OverviewFlow::CheckOptions options{50ms, [&] { limit_passed = true; }};
  auto [remote, session] = OverviewFlow::CheckAsync(context, host, {}, options);

  // The probe reports that no answer came within the limit; 50 ms shows as 0 s in the message.
  EXPECT_EQ(remote, (OverviewRemote{true, false, std::nullopt, "No answer from the ZORV within 0 s or the connection failed."}));
  EXPECT_EQ(session.State, "unknown");
  EXPECT_EQ(portal.Arrived("POST", "/api/auth/refresh"), 1u);
  // After the limit, the /api/auth/me request is never sent; only the refresh already in flight is
  // completed.
  EXPECT_EQ(portal.Arrived("GET", "/api/auth/me"), 0u) << "the probe itself keeps the limit";
  auto stored = AuthSessionScope::Open(context).Store->CurrentFor(host.SchemeAndAuthority());
  ASSERT_TRUE(stored);
  EXPECT_NE(stored->AccessToken, old_access) << "the renewed tokens were saved";
  // Any failures the fake portal recorded on its own side are reported as test failures.
  for (const auto& failure : portal.Failures()) ADD_FAILURE() << "fake portal: " << failure;
}

}  // namespace
}  // namespace zorv
