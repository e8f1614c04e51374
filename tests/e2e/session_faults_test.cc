// Sessions that survive faults: a portal that never answers, unusable folders, session and
// settings files kept as links, as FIFOs or devices, or open to other users.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <set>

#include "e2e/nodes.h"
#include "e2e/portal_fixture.h"
#include "waiting.h"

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

namespace fs = std::filesystem;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

class SessionFiles : public e2e::PortalTest {
 protected:
  RunResult SignIn(const std::string& folder) {
    return Zorv({"auth", "login", "--password-stdin"}, {{"ZORV_USERNAME", "ada"}, {"ZORV_CLI_CONFIG_DIR", folder}},
                std::string(fake::auth::kPassword) + "\n");
  }
};

// A FIFO or a device where a settings or session file belongs, or a link to one: no command
// opens it in a way that waits, reads it or replaces it; each ends at once naming it.
TEST_F(SessionFiles, WhatIsNotARegularFileEndsEveryCommandAtOnceAndStaysAsItIs) {
  const std::string folder = sandbox.ConfigDir();
  const std::string nodes = sandbox.Home() + "/nodes";
  std::map<std::string, std::string> env = Env();
  env.insert({{"ZORV_USERNAME", "ada"}, {"ZORV_PASSWORD", fake::auth::kPassword}});
  const std::vector<std::string> overview, status{"auth", "status"}, login{"auth", "login"},
      api{"api", "GET", "/api/echo"};
  struct File {
    std::string name;
    std::string verb;  // how the failure begins
    std::vector<std::vector<std::string>> commands;
  };
  const File files[] = {
      {"config.json", "Cannot read", {overview, status, login, {"config", "list"}, {"config", "set", "host", "x.example"}}},
      {"token.dat", "Cannot read", {overview, status, login, api}},
      {"token.key", "Cannot read the key file", {overview, status, login, api}},
  };
  struct Kind {
    const char* what;
    e2e::Node node;
    bool linked;
    std::string named;  // in the failure
  };
  const Kind kinds[] = {
      {"a FIFO", e2e::Node::Fifo, false, "it is a FIFO"},
      {"a link to a FIFO", e2e::Node::Fifo, true, "it links to a FIFO"},
      {"a link to a device", e2e::Node::NullDevice, true, "it links to a character device"},
  };
  for (const auto& kind : kinds) {
    for (const auto& file : files) {
      for (const auto& args : file.commands) {
        const std::string what = std::string(kind.what) + " as " + file.name + ", zorv " +
                                 (args.empty() ? "alone" : args[0] + " " + args[1]);
        fs::remove_all(folder);
        fs::remove_all(nodes);
        fs::create_directories(folder);
        fs::create_directories(nodes);
        fs::permissions(folder, fs::perms::owner_all);
        const std::string path = folder + "/" + file.name;
        const std::string node = kind.linked ? nodes + "/" + file.name : path;
        if (!e2e::MakeNode(node, kind.node)) {
          ASSERT_NE(geteuid(), 0u) << what;
          continue;  // device nodes need root
        }
        if (kind.linked) fs::create_symlink(node, path);
        const std::string before = e2e::KindOf(node);
        portal.ClearLog();
        RunResult r = sandbox.Run({.args = args, .env = env, .timeout = std::chrono::seconds(20)});
        EXPECT_EQ(r.exit_code, 1) << what << ": " << r.err;
        EXPECT_EQ(r.err, "Error: " + file.verb + " '" + path + "': " + kind.named + ", not a regular file.\n") << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_TRUE(portal.Requests().empty()) << what << ": nothing goes to the portal, no password";
        EXPECT_EQ(e2e::KindOf(node), before) << what;
        EXPECT_EQ(fs::is_symlink(path), kind.linked) << what;
      }
    }
  }
  if (geteuid() != 0) GTEST_SKIP() << "the device cases need root to make a device node";
}

// A key and a session kept in a dotfiles folder stay linked there: read through the links,
// written through them, deleted behind them.
TEST_F(SessionFiles, AKeyAndASessionKeptAsLinksAreUsedThroughTheLinks) {
  const std::string folder = sandbox.ConfigDir();
  const std::string dotfiles = sandbox.Home() + "/dotfiles";
  ASSERT_EQ(SignIn(folder).exit_code, 0);
  fs::create_directories(dotfiles);
  for (const char* name : {"token.key", "token.dat"}) {
    fs::rename(folder + "/" + name, dotfiles + "/" + name);
    fs::create_symlink(std::string("../dotfiles/") + name, folder + "/" + name);
  }
  const std::string key = e2e::ReadFile(dotfiles + "/token.key");
  auto links_stay = [&](const char* step) {
    for (const char* name : {"token.key", "token.dat"})
      EXPECT_TRUE(fs::is_symlink(folder + "/" + name)) << step << ": " << name;
  };

  RunResult status = Zorv({"auth", "status"});
  EXPECT_EQ(status.exit_code, 0) << status.err;
  RunResult again = SignIn(folder);
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(e2e::ReadFile(dotfiles + "/token.key"), key) << "the key is used, not made anew";
  links_stay("sign-in");

  RunResult logout = Zorv({"auth", "logout"});
  EXPECT_EQ(logout.exit_code, 0) << logout.err;
  EXPECT_EQ(logout.out, "Signed out.\n");
  links_stay("sign-out");
  EXPECT_FALSE(e2e::Exists(dotfiles + "/token.dat")) << "the session itself is gone";

  // A damaged key is replaced whole, as the file it is: through its link.
  e2e::WriteFile(dotfiles + "/token.key", "not a key");
  RunResult fresh = SignIn(folder);
  EXPECT_EQ(fresh.exit_code, 0) << fresh.err;
  EXPECT_EQ(fresh.err, "");
  links_stay("a new key");
  EXPECT_EQ(e2e::ReadFile(dotfiles + "/token.key").size(), 32u);
  EXPECT_EQ(ModeOf(dotfiles + "/token.key"), 0600u);
  EXPECT_EQ(Zorv({"auth", "status"}).exit_code, 0);
  EXPECT_EQ(Names(dotfiles), (std::set<std::string>{"token.dat", "token.key", "token.lock"}))
      << "the lock beside the session, and no temporary file";
}

// Whoever can read the key and the session can use the session: zorv takes other users' rights
// away before it uses either, and says what it changed.
TEST_F(SessionFiles, LooseModesArePutRightBeforeTheSessionIsUsed) {
  const std::string folder = sandbox.ConfigDir();
  const std::string key = folder + "/token.key";
  const std::string file = folder + "/token.dat";
  ASSERT_EQ(SignIn(folder).exit_code, 0);
  const std::string all = "Warning: Other users could reach the session, so zorv changed the permissions of '" +
                          folder + "' from 0777 to 0700, '" + key + "' from 0644 to 0600, '" + file +
                          "' from 0666 to 0600.\n";
  struct Case {
    const char* what;
    std::function<RunResult()> run;
    std::string err;
  };
  const Case cases[] = {
      {"auth status", [&] { return Zorv({"auth", "status"}); }, all},
      {"a new sign-in", [&] { return SignIn(folder); }, all},
      {"--json", [&] { return Zorv({"auth", "status", "--json"}); }, ""},
  };
  for (const auto& c : cases) {
    chmod(folder.c_str(), 0777);
    chmod(key.c_str(), 0644);
    chmod(file.c_str(), 0666);
    RunResult r = c.run();
    EXPECT_EQ(r.exit_code, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.what;
    EXPECT_EQ(ModeOf(folder), 0700u) << c.what;
    EXPECT_EQ(ModeOf(key), 0600u) << c.what;
    EXPECT_EQ(ModeOf(file), 0600u) << c.what;
    EXPECT_EQ(Zorv({"auth", "status"}).err, "") << c.what << ": said once";
  }

  // A first sign-in into a folder that others may enter.
  fs::remove_all(folder);
  fs::create_directories(folder);
  chmod(folder.c_str(), 0777);
  RunResult refused = Zorv({"auth", "login", "--password-stdin"},
                           {{"ZORV_USERNAME", "ada"}, {"ZORV_CLI_CONFIG_DIR", folder}}, "wrong\n");
  EXPECT_NE(refused.exit_code, 0);
  EXPECT_EQ(ModeOf(folder), 0777u) << "a failed sign-in leaves the folder as it was";
  RunResult first = SignIn(folder);
  EXPECT_EQ(first.exit_code, 0) << first.err;
  EXPECT_EQ(first.err, "Warning: Other users could reach the session, so zorv changed the permissions of '" + folder +
                           "' from 0777 to 0700.\n");
  EXPECT_EQ(ModeOf(folder), 0700u);
  EXPECT_EQ(ModeOf(key), 0600u);
  EXPECT_EQ(ModeOf(file), 0600u);
}

// Two settings folders whose token.dat link to one file share one session, so they share the
// lock of its renewal: one renewal goes out, and the other process uses its result.
TEST_F(SessionFiles, FoldersLinkedToOneSessionRenewItOnce) {
  fake::auth::SetLifetimes(portal, 60, 7 * 24 * 3600);  // due for renewal at once
  const std::string folder = sandbox.ConfigDir();
  const std::string other = sandbox.Home() + "/other";
  const std::string dotfiles = sandbox.Home() + "/dotfiles";
  ASSERT_EQ(SignIn(folder).exit_code, 0);
  fake::auth::SetLifetimes(portal, 3600, 7 * 24 * 3600);
  fs::create_directories(dotfiles);
  fs::create_directories(other);
  fs::permissions(other, fs::perms::owner_all);
  fs::rename(folder + "/token.dat", dotfiles + "/token.dat");
  fs::create_symlink(dotfiles + "/token.dat", folder + "/token.dat");
  fs::create_symlink(dotfiles + "/token.dat", other + "/token.dat");
  fs::copy_file(folder + "/token.key", other + "/token.key");
  portal.ClearLog();

  // The first renewal is answered once the other process waits for the lock.
  const std::string lock = dotfiles + "/token.lock";
  std::atomic<bool> overlapped{false};
  portal.Hold("POST", "/api/auth/refresh", [&] { return overlapped = waiting::OpenDescriptors(lock) == 2; });
  auto first = std::async(std::launch::async, [&] { return Zorv({"api", "GET", "/api/echo"}); });
  auto second = std::async(std::launch::async,
                           [&] { return Zorv({"api", "GET", "/api/echo"}, {{"ZORV_CLI_CONFIG_DIR", other}}); });
  RunResult a = first.get(), b = second.get();
  EXPECT_EQ(a.exit_code, 0) << a.err;
  EXPECT_EQ(b.exit_code, 0) << b.err;
  EXPECT_EQ(portal.Count("POST", "/api/auth/refresh"), 1u);
  EXPECT_TRUE(overlapped) << "the other process waited for the lock beside the linked file";
}

}  // namespace
