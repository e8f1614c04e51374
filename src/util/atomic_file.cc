#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

namespace zorv {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::system_error(errno, std::generic_category(), what + " '" + path + "'");
}

std::string DirOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The temporary files that exist right now, readable from a signal handler:
// fixed slots, each free, being filled, or listed.
constexpr int kSlots = 16;
enum SlotState : int { kFree, kFilling, kListed };
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
Slot g_slots[kSlots];

int List(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(kListed);
    return i;
  }
  return -1;  // all taken: this one is only removed by its owner
}

void Unlist(int slot) {
  if (slot >= 0) g_slots[slot].state.store(kFree);
}

}  // namespace

void RemoveTemporaryFilesNow() noexcept {
  for (auto& slot : g_slots)
    if (slot.state.load() == kListed) unlink(slot.path);
}

AtomicFile::AtomicFile(std::string path, mode_t mode) : path_(std::move(path)) {
  std::vector<char> tmpl(path_.begin(), path_.end());
  const std::string suffix = ".tmp-XXXXXX";
  tmpl.insert(tmpl.end(), suffix.begin(), suffix.end());
  tmpl.push_back('\0');
  fd_ = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("Cannot create a temporary file for", path_);
  temp_path_ = tmpl.data();
  slot_ = List(temp_path_);
  if (fchmod(fd_, mode) != 0) {
    int saved = errno;
    close(fd_);
    unlink(temp_path_.c_str());
    Unlist(slot_);
    fd_ = -1;
    errno = saved;
    Fail("Cannot set permissions on", temp_path_);
  }
}

AtomicFile::~AtomicFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temp_path_.empty()) unlink(temp_path_.c_str());
  Unlist(slot_);
}

void AtomicFile::Write(std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write", temp_path_);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

void AtomicFile::Flush() {
  if (fsync(fd_) != 0) Fail("Cannot flush", temp_path_);
  if (close(fd_) != 0) {
    fd_ = -1;
    Fail("Cannot close", temp_path_);
  }
  fd_ = -1;
}

void AtomicFile::SyncFolder() const {
  int dir = open(DirOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
}

void AtomicFile::Commit() {
  Flush();
  if (rename(temp_path_.c_str(), path_.c_str()) != 0) Fail("Cannot replace", path_);
  committed_ = true;
  Unlist(std::exchange(slot_, -1));
  SyncFolder();
}

bool AtomicFile::CommitIfAbsent() {
  Flush();
  // A hard link appears whole or not at all, and fails when the name is taken.
  if (link(temp_path_.c_str(), path_.c_str()) != 0) {
    if (errno == EEXIST) return false;
    Fail("Cannot create", path_);
  }
  unlink(temp_path_.c_str());
  committed_ = true;
  Unlist(std::exchange(slot_, -1));
  SyncFolder();
  return true;
}

void WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode) {
  AtomicFile file(path, mode);
  file.Write(data);
  file.Commit();
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    Fail("Cannot read", path);
  }
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int saved = errno;
      close(fd);
      errno = saved;
      Fail("Cannot read", path);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  return data;
}

void CreateDirectories(const std::string& path, mode_t mode) {
  if (path.empty()) return;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    errno = ENOTDIR;
    Fail("Cannot create the folder", path);
  }
  std::string parent = DirOf(path);
  if (parent != path && parent != "." && parent != "/") CreateDirectories(parent, mode);
  if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) Fail("Cannot create the folder", path);
}

void CreateParentDirectories(const std::string& path, mode_t mode) {
  if (path.find('/') == std::string::npos) return;
  std::string folder = DirOf(path);
  if (folder != "/") CreateDirectories(folder, mode);
}

}  // namespace zorv
