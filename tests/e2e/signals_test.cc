// A command that does not end after Ctrl+C or SIGTERM is ended two seconds later.
#include <gtest/gtest.h>

#include <chrono>

#include "e2e/harness.h"

namespace {

using namespace std::chrono_literals;

TEST(Signals, ACommandStillRunningTwoSecondsAfterTheSignalIsEnded) {
  e2e::Sandbox sandbox;
  for (auto [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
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

}  // namespace
