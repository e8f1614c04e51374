#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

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

// Lets a reader that waits to open `fifo` go on, by opening its other end once someone waits
// there: a build that waits on a FIFO fails the test instead of hanging it.
class FifoOpener {
 public:
  explicit FifoOpener(std::string fifo)
      : thread_([this, fifo = std::move(fifo)] {
          while (!stop_) {
            int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // ENXIO while nobody waits
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
        }) {}
  ~FifoOpener() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// What `path` names, links followed: kind, file and device numbers.
std::string Node(const fs::path& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return "nothing";
  return std::to_string(st.st_mode & S_IFMT) + " " + std::to_string(st.st_ino) + " " + std::to_string(st.st_rdev);
}

// The files zorv keeps: a link to a regular file is read and replaced through; anything else,
// directly or behind a link, is named with what it is, never waited on, never written and
// never replaced. What is read is bounded.
TEST(KeptFiles, ALinkToAFileIsFollowedAndAnythingElseIsNamedAndLeftAsItIs) {
  const fs::path folder = fs::temp_directory_path() / ("zorv-kept-" + std::to_string(getpid()));
  const fs::path others = folder / "others";
  fs::remove_all(folder);
  fs::create_directories(others / "folder");
  ASSERT_EQ(mkfifo((others / "fifo").c_str(), 0600), 0);
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (others / "socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  const bool device = mknod((others / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  struct Case {
    std::string name;  // in `others`; a link to it is tried as well
    std::string kind;  // empty: a regular file
  };
  std::vector<Case> cases = {
      {"file", ""}, {"fifo", "a FIFO"}, {"folder", "a folder"}, {"socket", "a socket"}};
  if (device) cases.push_back({"device", "a character device"});
  for (const auto& c : cases) {
    for (bool linked : {false, true}) {
      if (c.kind.empty()) std::ofstream(others / c.name) << "old";
      const fs::path path = linked ? folder / ("link-to-" + c.name) : others / c.name;
      if (linked) fs::create_symlink("others/" + c.name, path);
      const std::string what = c.name + (linked ? " through a link" : "");
      const std::string before = Node(others / c.name);
      FifoOpener opener((others / "fifo").string());
      if (c.kind.empty()) {
        EXPECT_EQ(ReadFileIfExists(path), "old") << what;
        WriteFileAtomically(path, "new", 0600);
        EXPECT_EQ(Slurp(others / c.name), "new") << what;
        EXPECT_EQ(fs::is_symlink(path), linked) << what;
        continue;
      }
      const std::string named = (linked ? "': it links to " : "': it is ") + c.kind + ", not a regular file.";
      try {
        ReadFileIfExists(path);
        ADD_FAILURE() << what << ": read";
      } catch (const std::system_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot read '" + path.string() + named) << what;
      }
      try {
        WriteFileAtomically(path.string(), "new", 0600);
        ADD_FAILURE() << what << ": written";
      } catch (const std::system_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot write '" + path.string() + named) << what;
      }
      EXPECT_EQ(Node(others / c.name), before) << what << " was replaced";
      EXPECT_EQ(fs::is_symlink(path), linked) << what;
    }
  }
  const std::set<std::string> left = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(others)) names.insert(entry.path().filename().string());
    return names;
  }();
  std::set<std::string> made = {"file", "fifo", "folder", "socket"};
  if (device) made.insert("device");
  EXPECT_EQ(left, made) << "no temporary file is left";

  // A file too large for any of them is refused, not held in memory.
  std::ofstream(folder / "huge").close();
  fs::resize_file(folder / "huge", kMaxInputBytes + 1);
  try {
    ReadFileIfExists((folder / "huge").string());
    ADD_FAILURE() << "a file past the bound was read";
  } catch (const std::system_error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read '" + (folder / "huge").string() + "': File too large");
  }
  close(sock);
  fs::remove_all(folder);
  if (!device) GTEST_SKIP() << "the device case needs root to make a device node";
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
