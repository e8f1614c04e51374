#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "util/atomic_file.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A link at the target (a settings file kept in a dotfiles folder) stays a link: the file it
// names is replaced, also through a chain of links and when that file does not exist yet.
TEST(AtomicFile, ALinkAtTheTargetStaysAndItsFileIsReplaced) {
  const fs::path folder = fs::temp_directory_path() / ("zorv-atomic-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder / "dotfiles");
  std::ofstream(folder / "dotfiles/real") << "old";
  struct Case {
    const char* what;
    std::string link;
    std::string to;  // what the link holds
    fs::path written;
  };
  const Case cases[] = {
      {"absolute", "abs", (folder / "dotfiles/real").string(), folder / "dotfiles/real"},
      {"relative", "rel", "dotfiles/real", folder / "dotfiles/real"},
      {"chain", "chain", "rel", folder / "dotfiles/real"},
      {"to a file not there yet", "new", "dotfiles/new", folder / "dotfiles/new"},
  };
  for (const auto& c : cases) {
    fs::create_symlink(c.to, folder / c.link);
    WriteFileAtomically((folder / c.link).string(), c.what, 0600);
    EXPECT_TRUE(fs::is_symlink(folder / c.link)) << c.what;
    EXPECT_EQ(fs::read_symlink(folder / c.link), c.to) << c.what;
    EXPECT_EQ(Slurp(c.written), c.what) << c.what;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder / "dotfiles"), {}), 2) << "no temporary file is left";

  fs::create_symlink("loop", folder / "loop");
  try {
    WriteFileAtomically((folder / "loop").string(), "x", 0600);
    ADD_FAILURE() << "a loop of links is followed forever";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::make_error_code(std::errc::too_many_symbolic_link_levels));
  }
  fs::remove_all(folder);
}

// A bounded read takes what fits and refuses more without reading on; a read that must not
// wait never opens what is not a regular file.
TEST(BoundedRead, TakesWhatFitsAndNeverWaitsWhenAskedNotTo) {
  const fs::path folder = fs::temp_directory_path() / ("zorv-bounded-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "four") << "1234";
  ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
  using Status = BoundedRead::Status;
  struct Case {
    std::string path;
    bool regular_only;
    Status status;
    std::string data;
  } cases[] = {
      {(folder / "four").string(), false, Status::Read, "1234"},
      {(folder / "four").string(), true, Status::Read, "1234"},
      {(folder / "missing").string(), true, Status::Missing, ""},
      {"/dev/zero", false, Status::TooLarge, ""},
      {"/dev/zero", true, Status::NotRegular, ""},
      {(folder / "fifo").string(), true, Status::NotRegular, ""},  // no writer: opening it would wait
  };
  for (const auto& c : cases) {
    BoundedRead read = ReadFileAtMost(c.path, 4, c.regular_only);
    EXPECT_EQ(read.status, c.status) << c.path;
    EXPECT_EQ(read.data, c.data) << c.path;
  }
  EXPECT_EQ(ReadFileAtMost((folder / "four").string(), 3).status, Status::TooLarge);
  fs::remove_all(folder);
}

// Truncating a file, even one with nothing in it, makes ext4 write the whole file out when it
// is closed; a download's first attempt starts on a fresh, empty file. The kernel reports a
// truncation as a change of the file at once, so a watch sees whether one happened.
TEST(PartFile, RestartTruncatesOnlyAFileThatHoldsData) {
  const fs::path folder = fs::temp_directory_path() / ("zorv-part-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string target = (folder / "report.bin").string();
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  auto changed = [&] {
    char events[4096];
    bool any = false;
    while (read(watch, events, sizeof events) > 0) any = true;
    return any;
  };
  {
    PartFile part(target);
    ASSERT_GE(inotify_add_watch(watch, part.Path().c_str(), IN_MODIFY), 0);
    part.Restart();
    EXPECT_FALSE(changed()) << "a fresh file was truncated";
    part.Write("first try");
    EXPECT_TRUE(changed());
    part.Restart();
    EXPECT_TRUE(changed()) << "the first attempt's data stays";
    EXPECT_EQ(part.Size(), 0);
    part.Restart();
    EXPECT_FALSE(changed()) << "an emptied file was truncated again";
    part.Write("second");
    part.MoveToTarget(false);
  }
  EXPECT_EQ(Slurp(target), "second");
  close(watch);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zorv
