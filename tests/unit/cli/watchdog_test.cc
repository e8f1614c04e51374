// A command still running two seconds after Ctrl+C or SIGTERM is ended without
// unwinding; the temporary files it had open go with it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>

#include "cli/signals.h"
#include "unit/session/session_test_support.h"
#include "util/atomic_file.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(Watchdog, TemporaryFilesAreRemovedWhenItEndsACommand) {
  for (auto [signal, code] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    SCOPED_TRACE(signal);
    test_support::ScratchDir dir;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Signals::Install();
      WriteFileAtomically(dir / "kept.json", "kept", 0600);
      AtomicFile first(dir / "config.json", 0600);
      first.Write("half");
      AtomicFile second(dir / "answer.bin", 0644);
      raise(signal);
      for (;;) pause();  // a command that does not react to the cancellation
    }
    int status = 0;
    auto limit = std::chrono::steady_clock::now() + 60s;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > limit) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the watchdog never ended the command";
      }
      usleep(10000);
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), code);
    EXPECT_EQ(Names(dir.Path()), std::set<std::string>{"kept.json"});
    EXPECT_EQ(test_support::Slurp(dir / "kept.json"), "kept");
  }
}

}  // namespace
}  // namespace zorv
