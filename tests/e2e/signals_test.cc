// Signals and what the process is handed at its start: a command that does not end after
// Ctrl+C, SIGTERM or SIGHUP is ended two seconds later; a closed terminal, a file-size limit
// and closed standard descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>

#include "e2e/harness.h"
#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/report_routes.h"

namespace {

using namespace std::chrono_literals;
using e2e::RunResult;
using fake::lookup::kDesktopId;

TEST(Signals, ACommandStillRunningTwoSecondsAfterTheSignalIsEnded) {
  e2e::Sandbox sandbox;
  for (auto [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
    // Reading a request body from a standard input that never ends cannot be interrupted.
    e2e::RunOptions options{.args = {"api", "POST", "/api/echo", "--input", "-"},
                            .env = {{"ZORV_HOST", "http://127.0.0.1:9"}},
                            .stdin_data = "{"};
    options.keep_stdin_open = true;
    // Once it has read what was sent, it is blocked reading the rest, with its handlers in place.
    options.signal_when = [](const e2e::RunProgress& p) { return p.stdin_unread == 0; };
    options.signal = signal;
    auto start = std::chrono::steady_clock::now();
    e2e::RunResult r = sandbox.Run(options);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.exit_code, code) << r.err;
    EXPECT_GE(elapsed, 2s) << "ended by the watchdog, not by the signal itself";
    EXPECT_EQ(r.out, "");
  }
}

// What a run leaves when the terminal closes, when a file-size limit stops a write, and what
// it reads and writes when the caller closed a standard descriptor.
class ProcessE2e : public e2e::PortalTest {
 protected:
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    Login();
    std::filesystem::create_directories(Home("out"));
  }
  void TearDown() override {
    fake::reports::ReleaseStalled(portal);
    PortalTest::TearDown();
  }
  std::string Home(const std::string& name) const { return sandbox.Home() + "/" + name; }
  // A file of report R5000 whose body the portal makes as it sends it.
  void AddFile(const std::string& name, int64_t size, fake::reports::Body body = fake::reports::Body::Whole) {
    fake::reports::AddGeneratedFile(portal, "d0000000-0000-4000-8000-000000005000", 5000,
                                    "f0000000-0000-4000-8000-000000000001", name, size, body);
  }
  // Every name in the folder, sorted.
  static std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Whether a temporary file of out/<file> ("<file>.part", "<file>.tmp-…") holds `bytes` or more.
  bool TemporaryHolds(const std::string& file, int64_t bytes) const {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(Home("out"), error))
      if (entry.path().filename().string().starts_with(file + ".") &&
          static_cast<int64_t>(entry.file_size(error)) >= bytes)
        return true;
    return false;
  }
  // zorv started by a shell line that ends in `exec "$0" "$@"`, the way a user's shell would.
  e2e::RunOptions Shell(const std::string& line, std::vector<std::string> args) const {
    e2e::RunOptions options{.args = {"-c", line, ZORV_BINARY}, .env = Env()};
    options.args.insert(options.args.end(), args.begin(), args.end());
    options.program = "/bin/sh";
    return options;
  }
  static std::vector<std::string> Download(const std::string& file) {
    return {"errors", "reports", "download", "R5000", file, "-o", "out", "--force", "--product", kDesktopId};
  }
};

TEST_F(ProcessE2e, AWriteOverTheFileSizeLimitFailsAndKeepsTheOldFile) {
  AddFile("screen.png", 1 << 20);
  portal.Enqueue("GET", "/api/echo", {.content_type = "application/octet-stream", .size = 1 << 20});
  struct Case {
    std::vector<std::string> args;
    std::string file;
    std::string error;
  } cases[] = {
      {{"api", "GET", "/api/echo", "-o", "out/x.bin"}, "x.bin", "Cannot write 'out/x.bin': File too large"},
      {Download("screen.png"), "screen.png",
       "Could not download screen.png. Cannot write '" + Home("out/screen.png.part") + "': File too large"},
  };
  for (const auto& c : cases) {
    e2e::WriteFile(Home("out/" + c.file), "old");
    RunResult r = sandbox.Run(Shell("ulimit -f 64; exec \"$0\" \"$@\"", c.args));
    EXPECT_EQ(r.exit_code, 1) << c.file << ": " << r.err;
    EXPECT_EQ(r.err, "Error: " + c.error + "\n");
    EXPECT_EQ(e2e::ReadFile(Home("out/" + c.file)), "old");
    EXPECT_EQ(Listing(Home("out")), std::vector<std::string>{c.file}) << "no temporary file is left";
    std::filesystem::remove(Home("out/" + c.file));
  }
}

TEST_F(ProcessE2e, AClosedTerminalCancelsAndLeavesNoTemporaryFile) {
  constexpr int64_t kHalf = 2 << 20;
  AddFile("screen.png", 2 * kHalf, fake::reports::Body::Stall);
  // Shared with the portal's thread, which may still look at it after the test.
  auto go_on = std::make_shared<std::atomic<bool>>(false);
  fake::Script paused{.content_type = "application/octet-stream", .size = 2 * kHalf, .pause_at = kHalf};
  paused.resume = [go_on] { return go_on->load(); };
  portal.Enqueue("GET", "/api/echo", paused);
  struct Case {
    std::vector<std::string> args;
    std::string file;
  } cases[] = {
      {{"api", "GET", "/api/echo", "-o", "out/x.bin"}, "x.bin"},
      {Download("screen.png"), "screen.png"},
  };
  for (const auto& c : cases) {
    e2e::WriteFile(Home("out/" + c.file), "old");
    e2e::RunOptions options{.args = c.args, .env = Env()};
    options.signal = SIGHUP;
    // Once the first half is on disk, in the temporary file beside the target.
    options.signal_when = [&](const e2e::RunProgress&) { return TemporaryHolds(c.file, kHalf); };
    RunResult r = sandbox.Run(options);
    EXPECT_EQ(r.exit_code, 130) << c.file << ": " << r.err;
    EXPECT_EQ(r.err, "Error: Cancelled.\n") << c.file;
    EXPECT_EQ(e2e::ReadFile(Home("out/" + c.file)), "old");
    EXPECT_EQ(Listing(Home("out")), std::vector<std::string>{c.file}) << "no temporary file is left";
    std::filesystem::remove(Home("out/" + c.file));
  }
  go_on->store(true);

  // Under nohup the signal stays ignored: the answer, let go as the signal is sent, is saved.
  auto let_go = std::make_shared<std::atomic<bool>>(false);
  paused.resume = [let_go] { return let_go->load(); };
  portal.Enqueue("GET", "/api/echo", paused);
  e2e::RunOptions nohup = Shell("trap '' HUP; exec \"$0\" \"$@\"", {"api", "GET", "/api/echo", "-o", "out/kept.bin"});
  nohup.signal = SIGHUP;
  nohup.signal_when = [&](const e2e::RunProgress&) {
    if (!TemporaryHolds("kept.bin", kHalf)) return false;
    let_go->store(true);
    return true;
  };
  RunResult kept = sandbox.Run(nohup);
  EXPECT_EQ(kept.exit_code, 0) << kept.err;
  EXPECT_EQ(e2e::ReadFile(Home("out/kept.bin")).size(), static_cast<size_t>(2 * kHalf));
}

// A descriptor the caller closed is not taken by one of zorv's own: "-" reads an empty
// standard input, and output goes nowhere, as with the null device.
TEST_F(ProcessE2e, ClosedStandardDescriptorsActAsTheNullDevice) {
  struct Reader {
    std::vector<std::string> args;
    int code;  // of an empty input: nothing to comment, no filter, an empty body sent
  } readers[] = {
      {{"errors", "comment", "90", "-", "--product", kDesktopId}, 2},
      {{"errors", "list", "--filter-json", "-", "--product", kDesktopId}, 2},
      {{"api", "POST", "/api/echo", "--input", "-"}, 0},
  };
  for (const auto& [args, code] : readers) {
    RunResult empty = Zorv(args, {}, std::string());
    EXPECT_EQ(empty.exit_code, code) << args[1] << ": " << empty.err;
    RunResult closed = sandbox.Run(Shell("exec \"$0\" \"$@\" <&-", args));
    EXPECT_EQ(closed.exit_code, code) << args[1] << ": " << closed.err;
    EXPECT_EQ(closed.err, empty.err) << args[1];
    EXPECT_EQ(closed.out, empty.out) << args[1];
  }
  for (const std::string line : {"exec \"$0\" \"$@\" >&-", "exec \"$0\" \"$@\" >&- 2>&-"}) {
    RunResult r = sandbox.Run(Shell(line, {"api", "GET", "/api/echo"}));
    EXPECT_EQ(r.exit_code, 0) << line << ": " << r.err;
    EXPECT_EQ(r.err, "") << line;
  }
}

}  // namespace
