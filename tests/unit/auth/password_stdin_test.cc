// `auth login --password-stdin` over the real console input: one line of
// bounded length, and no echo at a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <sstream>
#include <thread>

#include "cli/console.h"
#include "cli/runner.h"
#include "unit/auth/auth_test_support.h"
#include "unit/test_context.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// Puts `fd` in the place of standard input for the test, and the old one back after.
class StandardInputFrom {
 public:
  // dup keeps a copy of the current standard input, and dup2 puts `fd` at descriptor 0. `fd`
  // itself stays open and belongs to the caller.
  explicit StandardInputFrom(int fd) : saved_(dup(STDIN_FILENO)) { dup2(fd, STDIN_FILENO); }
  // Restores the saved descriptor and closes the copy. The pipe or terminal opened by the test is
  // still the test's to close.
  ~StandardInputFrom() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }
  StandardInputFrom(const StandardInputFrom&) = delete;
  StandardInputFrom& operator=(const StandardInputFrom&) = delete;

 private:
  int saved_;
};

struct StdinOutcome {
  int code;
  std::string err;
};

class PasswordStdin : public ::testing::Test {
 protected:
  // Runs the whole `auth login --password-stdin` command with a real ConsoleInput, so the password
  // comes from whatever descriptor 0 is at that moment. The FakeAuthApi records what would have
  // been sent.
  StdinOutcome Login() {
    CliContext context = testing::TestContext({{"ZORV_HOST", "https://zorv.example.com"}, {"ZORV_USERNAME", "ada"}});
    context.ConfigDirectory = dir.Path();
    context.SecretProtectorFactory = [this] {
      return std::make_shared<SodiumSecretProtector>(dir / "token.key", kBinding);
    };
    context.AuthApiFactory = [this](const std::string&) -> std::shared_ptr<IZorvAuthApi> { return api; };
    context.Input = std::make_shared<ConsoleInput>();
    std::ostringstream out, err;
    int code = CliRunner::Run({"auth", "login", "--password-stdin"}, context, Invocation{&out, &err});
    return {code, err.str()};
  }

  ScratchDir dir;
  std::shared_ptr<FakeAuthApi> api = std::make_shared<FakeAuthApi>();
};

TEST_F(PasswordStdin, OneLineOfAtMost4096BytesIsRead) {
  // `longest` is exactly at the limit, and `too_long` is one byte over.
  const std::string longest(4096, 'p');
  const std::string too_long = longest + "p";
  const char* refused = "Error: The password on standard input is longer than 4096 bytes.\n";
  // The refused cases show how much is consumed. `too_long + "p\nrest"` is 4098 bytes before "\n",
  // and those are gone; 60000 x's leave 60000 - 4098. So a refusal stops after reading 4098 bytes.
  struct Case {
    std::string input;
    std::optional<std::string> sent;  // none: refused with `refused`
    std::string left;                 // what stays unread in the pipe
  } cases[] = {
      {"correct horse\n", "correct horse", ""},
      {"correct horse\r\n", "correct horse", ""},
      {"correct horse", "correct horse", ""},
      {" spaced \nsecond line\n", " spaced ", "second line\n"},
      {longest + "\r\n", longest, ""},
      {too_long + "\n", std::nullopt, ""},
      {too_long + "p\nrest", std::nullopt, "\nrest"},
      {std::string(60000, 'x'), std::nullopt, std::string(60000 - 4098, 'x')},
  };
  // Each case gets a fresh pipe. The write end is closed after writing, so the reader meets end of
  // input once the case's bytes are read.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input.substr(0, 40));
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // Nothing reads yet, so each input must fit in the pipe's buffer for this write to finish.
    ASSERT_EQ(write(pipe_fds[1], c.input.data(), c.input.size()), static_cast<ssize_t>(c.input.size()));
    close(pipe_fds[1]);
    api->on_login = [](auto&&...) { return LoginAttempt{}; };
    // `api` lives across cases, so calls are compared against the count before this case.
    size_t calls = api->Calls().size();
    {
      // Standard input is put back when this block ends, before the leftover bytes are drained
      // from the pipe.
      StandardInputFrom in(pipe_fds[0]);
      StdinOutcome r = Login();
      if (c.sent) {
        ASSERT_EQ(api->Calls().size(), calls + 1) << r.err;
        EXPECT_EQ(api->Calls().back(), "login ada " + *c.sent);
      } else {
        EXPECT_EQ(r.code, 2);
        // Only the first line of standard error is compared.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1), refused);
        EXPECT_EQ(api->Calls().size(), calls) << "nothing sent";
      }
    }
    std::string left;
    char buffer[65536];
    // The write end is closed, so read returns 0 once the pipe is empty.
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<size_t>(n));
    close(pipe_fds[0]);
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(PasswordStdin, APasswordTypedAtATerminalIsNotEchoed) {
  // A pseudo-terminal pair: the terminal side becomes standard input, so the console sees a real
  // terminal, and the test types on the master side.
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminals here";
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  api->on_login = [](auto&&...) { return LoginAttempt{}; };

  std::future<StdinOutcome> login;
  {
    StandardInputFrom in(terminal);
    // Login blocks reading the terminal, so it runs on another thread while this one waits for
    // echo to go off and then types.
    login = std::async(std::launch::async, [this] { return Login(); });
    // Typed once the terminal no longer echoes; the terminal's echo happens as the bytes arrive.
    bool quiet = false;
    // Checks every 5 ms, for up to 30 s, whether the reader has cleared ECHO on the terminal.
    for (auto limit = std::chrono::steady_clock::now() + 30s; !quiet && std::chrono::steady_clock::now() < limit;) {
      termios now{};
      quiet = tcgetattr(terminal, &now) == 0 && !(now.c_lflag & ECHO);
      if (!quiet) poll(nullptr, 0, 5);
    }
    EXPECT_TRUE(quiet) << "echo was never switched off";
    const std::string typed = quiet ? "tr0ub4dor\n" : "tr0ub4dor\n\x04";  // without the fix: end the input
    ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    // Waits for the login to finish while the terminal is still standard input.
    login.get();
  }
  EXPECT_EQ(api->Calls().back(), "login ada tr0ub4dor");
  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_TRUE(after.c_lflag & ECHO) << "echo is on again";

  // Non-blocking, so the loop ends when the master has no more output. Anything the terminal
  // echoed would be read back here.
  fcntl(master, F_SETFL, O_NONBLOCK);
  std::string shown;
  char buffer[256];
  for (ssize_t n; (n = read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(n));
  EXPECT_EQ(shown.find("tr0ub4dor"), std::string::npos) << shown;
  close(terminal);
  close(master);
}

}  // namespace
}  // namespace zorv
