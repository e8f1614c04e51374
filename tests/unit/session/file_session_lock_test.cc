#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <thread>

#include "cli/command.h"
#include "cli/command_support.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/session/file_session_lock.h"
#include "unit/session/session_test_support.h"
#include "waiting.h"

namespace zorv {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// Another zorv process: a forked child that takes the lock and holds it until it is killed.
class LockHolderProcess {
 public:
  explicit LockHolderProcess(const std::string& path) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      try {
        auto releaser = FileSessionLock(path, 0ms).AcquireAsync({});
        char held = 'x';
        if (write(fds[1], &held, 1) != 1) _exit(2);
        for (;;) pause();
      } catch (...) {
        _exit(1);
      }
    }
    close(fds[1]);
    char held = 0;
    bool ok = read(fds[0], &held, 1) == 1;
    close(fds[0]);
    if (!ok) {
      Kill();
      throw std::runtime_error("the child could not take the lock");
    }
  }
  ~LockHolderProcess() { Kill(); }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class FileSessionLockTest : public ::testing::Test {
 protected:
  ScratchDir dir_;
  std::string folder_ = dir_ / "config";
  std::string path_ = folder_ + "/token.lock";
};

TEST_F(FileSessionLockTest, WaitsForAnotherProcessAndGetsTheLockWhenItDies) {
  LockHolderProcess holder(path_);
  EXPECT_EQ(ModeOf(folder_), 0700u);
  EXPECT_EQ(ModeOf(path_), 0600u);

  std::atomic<bool> acquired{false};
  std::unique_ptr<ISessionLockReleaser> releaser;
  std::exception_ptr failure;
  std::thread waiter([&] {
    try {
      releaser = FileSessionLock(path_).AcquireAsync({});
      acquired = true;
    } catch (...) {
      failure = std::current_exception();
    }
  });
  // The holder's descriptor and the waiter's: the waiter has opened the file and polls for the lock.
  EXPECT_TRUE(waiting::Until([&] { return waiting::OpenDescriptors(path_) == 2; }));
  EXPECT_FALSE(acquired.load());
  holder.Kill();
  waiter.join();

  ASSERT_EQ(failure, nullptr);
  EXPECT_TRUE(acquired.load());
  releaser->Dispose();
  EXPECT_TRUE(Exists(path_));
}

TEST_F(FileSessionLockTest, HeldTooLongIsATimeOut) {
  LockHolderProcess holder(path_);
  try {
    FileSessionLock(path_, 120ms).AcquireAsync({});
    FAIL() << "the lock was taken while another process held it";
  } catch (const TimeoutError& e) {
    EXPECT_STREQ(e.what(), "Another zorv process holds the session lock for too long.");
  }
}

TEST_F(FileSessionLockTest, TimeOutReachesTheUserAsAnErrorWithExitCode1) {
  auto held = FileSessionLock(path_).AcquireAsync({});
  CliContext context;
  std::ostringstream out, err;
  ParseResult result;
  result.io = {&out, &err};
  int code = CommandSupport::ExecuteAsync(context, result, true, [&] {
    FileSessionLock(path_, 0ms).AcquireAsync({});
    return 0;
  });
  EXPECT_EQ(code, 1);
  EXPECT_EQ(err.str(),
            "{\n  \"error\": {\n    \"code\": \"error\",\n    \"message\": \"Another zorv process holds the session "
            "lock for too long.\",\n    \"exitCode\": 1\n  }\n}\n");
}

TEST_F(FileSessionLockTest, CancellationEndsTheWait) {
  auto held = FileSessionLock(path_).AcquireAsync({});  // a second open file conflicts even in one process
  CancellationSource source;
  std::thread canceller([&] {
    EXPECT_TRUE(waiting::Until([&] { return waiting::OpenDescriptors(path_) == 2; })) << "the second one waits";
    source.Cancel();
  });
  EXPECT_THROW(FileSessionLock(path_).AcquireAsync(source.Token()), OperationCancelled);
  canceller.join();

  held->Dispose();
  EXPECT_THROW(FileSessionLock(path_).AcquireAsync(source.Token()), OperationCancelled);
}

TEST_F(FileSessionLockTest, OtherFailuresEndAtOnceWithTheirOwnMessage) {
  std::filesystem::create_directories(folder_);
  struct Case {
    const char* what;
    void (*arrange)(const std::string& path);
    std::errc code;
  };
  const Case cases[] = {
      {"a folder in its place", [](const std::string& p) { std::filesystem::create_directory(p); },
       std::errc::is_a_directory},
      // Never opened in a way that waits, whether there or behind a link.
      {"a FIFO in its place", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, std::errc::invalid_argument},
      {"a link to a FIFO in its place",
       [](const std::string& p) {
         mkfifo((p + ".target").c_str(), 0600);
         std::filesystem::create_symlink(p + ".target", p);
       },
       std::errc::invalid_argument},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path_);
    c.arrange(path_);
    try {
      // With the full 30 seconds: a retry of such a failure would end in a TimeoutError instead.
      FileSessionLock(path_).AcquireAsync({});
      ADD_FAILURE() << c.what << ": no failure";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::make_error_code(c.code)) << c.what;
      EXPECT_EQ(std::string(e.what()).rfind("Cannot open the session lock file '" + path_ + "': ", 0), 0u) << e.what();
    }
  }
  EXPECT_TRUE(std::filesystem::is_fifo(path_ + ".target")) << "left as it was";
}

TEST_F(FileSessionLockTest, PermissionDeniedEndsAtOnce) {
  // Root reads and writes files whatever their mode, so there is nothing to deny.
  if (geteuid() == 0) GTEST_SKIP() << "running as root: file modes do not deny root";
  std::filesystem::create_directories(folder_);
  Spill(path_, "");
  std::filesystem::permissions(path_, std::filesystem::perms::none);
  try {
    FileSessionLock(path_).AcquireAsync({});
    FAIL() << "no failure";
  } catch (const std::system_error& e) {
    EXPECT_STREQ(e.what(), ("Cannot open the session lock file '" + path_ + "': Permission denied").c_str());
  }
}

TEST_F(FileSessionLockTest, DisposingTwiceClosesTheFileOnce) {
  auto releaser = FileSessionLock(path_).AcquireAsync({});
  releaser->Dispose();
  // The freed descriptor number is likely reused at once; a second close would hit this file.
  int other = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  releaser->Dispose();
  releaser.reset();
  EXPECT_NE(fcntl(other, F_GETFD), -1);
  close(other);

  // Free again: a lock with no time to wait gets it on the first attempt.
  auto again = FileSessionLock(path_, 0ms).AcquireAsync({});
  EXPECT_NE(again, nullptr);
}

}  // namespace
}  // namespace zorv
