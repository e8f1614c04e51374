#include "util/atomic_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "util/cancellation.h"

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

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  return "an unknown kind of file";
}

bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Closes the descriptor on every way out.
struct Closer {
  int fd;
  ~Closer() { close(fd); }
};

// The mode a newly created file gets from the process's umask.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The descriptor that /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N stands for. Such a
// name is written through the descriptor itself, as shells do: reopening it would start a file
// that standard output appends to from its beginning, and cannot open a socket at all.
int DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(prefix) || path.size() == prefix.size()) continue;
    int fd = -1;
    const char* end = path.data() + path.size();
    auto [ptr, ec] = std::from_chars(path.data() + prefix.size(), end, fd);
    if (ec == std::errc() && ptr == end) return fd;
  }
  return -1;
}

void WriteAll(int fd, std::string_view data, const std::string& shown) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot write", shown);
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
}

// A socket is written through a connection to it; anything else is opened (a FIFO waits for its reader).
int OpenInPlace(const std::string& path, const std::string& shown) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
      errno = ENAMETOOLONG;
      Fail("Cannot write", shown);
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) Fail("Cannot write", shown);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      int saved = errno;
      close(fd);
      errno = saved;
      Fail("Cannot write", shown);
    }
    return fd;
  }
  for (;;) {
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd >= 0) return fd;
    if (errno != EINTR) Fail("Cannot write", shown);
  }
}

// The temporary files that exist right now, readable from a signal handler:
// fixed slots, each free, being filled, or listed.
constexpr int kSlots = 16;
enum SlotState : int { kFree, kFilling, kListed };
struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
// Zeros at load time, with no code run at start: a start that wrote each slot's
// state would touch sixteen pages that most runs never use.
constinit Slot g_slots[kSlots]{};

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

// Whether `path` names the file open at `fd`, not a link or a file put there since.
bool Names(const std::string& path, int fd) {
  struct stat named {}, opened {};
  return lstat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 && named.st_dev == opened.st_dev &&
         named.st_ino == opened.st_ino;
}

// Whether the ".part" at `path` is one that no running download holds (see PartFile). With
// `remove` it is removed while this holds its lock, so no download that starts meanwhile loses it.
bool PartLeftBehind(const std::string& path, bool remove) {
  struct stat st {};
  // Looked at before it is opened: a device or FIFO there is never opened.
  if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  bool left = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 && Names(path, fd);
  if (left && remove) left = unlink(path.c_str()) == 0;
  close(fd);
  return left;
}

}  // namespace

NotRegularFile::NotRegularFile(const std::string& verb, const std::string& path, mode_t mode, bool linked)
    : std::system_error(std::make_error_code(S_ISDIR(mode) ? std::errc::is_a_directory : std::errc::invalid_argument),
                        verb + " '" + path + "'"),
      message_(verb + " '" + path + "': " + (linked ? "it links to " : "it is ") + KindOf(mode) +
               ", not a regular file.") {}

void RemoveTemporaryFilesNow() noexcept {
  for (auto& slot : g_slots)
    if (slot.state.load() == kListed) unlink(slot.path);
}


std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::vector<char> buffer(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    ssize_t n = readlink(current.c_str(), buffer.data(), buffer.size());
    if (n < 0) Fail("Cannot follow the link", current);
    if (static_cast<size_t>(n) == buffer.size()) continue;  // grew meanwhile: read it again
    std::string target(buffer.data(), static_cast<size_t>(n));
    current = target.starts_with('/') ? target : Join(DirOf(current), target);
  }
  errno = ELOOP;
  Fail("Cannot follow the link", path);
}

std::string BesideTarget(const std::string& path, const std::string& name) {
  std::string folder = DirOf(FollowLinks(path));
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) folder = DirOf(path);
  return Join(folder, name);
}

int OpenRegularFile(const std::string& path, int flags, const std::string& verb, mode_t mode) {
  const bool create = (flags & O_CREAT) != 0;
  struct stat st {};
  // Seen before it is opened: a device is never opened at all, a FIFO never waited on.
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw NotRegularFile(verb, path, st.st_mode, IsLink(path));
  } else if ((errno == ENOENT || errno == ENOTDIR) && !create) {
    return -1;
  }
  int fd = -1;
  for (;;) {
    fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    if (fd >= 0) break;
    if (errno == EINTR) {
      ProcessCancellation().Token().ThrowIfCancelled();
      continue;
    }
    if ((errno == ENOENT || errno == ENOTDIR) && !create) return -1;
    Fail(verb, path);
  }
  // It may have been swapped for something else since.
  if (fstat(fd, &st) != 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    Fail(verb, path);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    throw NotRegularFile(verb, path, st.st_mode, IsLink(path));
  }
  return fd;
}

OutputTarget OutputTarget::Inspect(const std::string& path, const std::string& shown) {
  OutputTarget target;
  if (int fd = DescriptorNamed(path); fd >= 0) {
    if (fcntl(fd, F_GETFD) < 0) Fail("Cannot write", shown);
    target.kind_ = Kind::InPlace;
    target.fd_ = fd;
    return target;
  }
  target.path_ = FollowLinks(path);
  struct stat st {};
  if (stat(target.path_.c_str(), &st) != 0) {
    if (errno != ENOENT) Fail("Cannot write", shown);
    // A new file: its folder must take it.
    target.mode_ = NewFileMode();
    if (access(DirOf(target.path_).c_str(), W_OK | X_OK) != 0) Fail("Cannot write", shown);
    return target;
  }
  if (S_ISDIR(st.st_mode)) {
    target.kind_ = Kind::Folder;
    return target;
  }
  if (!S_ISREG(st.st_mode)) {
    target.kind_ = Kind::InPlace;
    target.fd_ = OpenInPlace(target.path_, shown);
    target.owned_ = true;
    return target;
  }
  // Replacing needs the folder; a file the user may not write is never replaced behind its back.
  target.mode_ = st.st_mode & 07777;
  int fd = open(target.path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) Fail("Cannot write", shown);
  close(fd);
  if (access(DirOf(target.path_).c_str(), W_OK | X_OK) != 0) Fail("Cannot write", shown);
  return target;
}

OutputTarget::OutputTarget(OutputTarget&& other) noexcept
    : kind_(other.kind_),
      path_(std::move(other.path_)),
      mode_(other.mode_),
      fd_(std::exchange(other.fd_, -1)),
      owned_(std::exchange(other.owned_, false)),
      file_(std::move(other.file_)) {}

OutputTarget::~OutputTarget() {
  if (owned_) close(fd_);
}

void OutputTarget::Write(std::string_view data, const std::string& shown) {
  if (kind_ == Kind::Folder) {
    errno = EISDIR;
    Fail("Cannot write", shown);
  }
  if (kind_ == Kind::InPlace) {
    WriteAll(fd_, data, shown);
    return;
  }
  if (!file_) file_ = std::make_unique<AtomicFile>(path_, mode_);
  try {
    file_->Write(data);
  } catch (const std::system_error& failure) {
    // Named as the user named it, not by the temporary file, which is removed.
    throw std::system_error(failure.code(), "Cannot write '" + shown + "'");
  }
}

void OutputTarget::Finish(const std::string& shown) {
  if (kind_ != Kind::InPlace) {
    Write({}, shown);  // an empty content still makes the file
    file_->Commit();
    file_.reset();
    return;
  }
  if (owned_) {
    owned_ = false;
    if (close(fd_) != 0 && errno != EINTR) Fail("Cannot write", shown);
  }
}

AtomicFile::AtomicFile(std::string path, mode_t mode) : shown_(std::move(path)), path_(FollowLinks(shown_)) {
  struct stat target {};
  const bool replaces = lstat(path_.c_str(), &target) == 0;
  if (replaces && !S_ISREG(target.st_mode)) throw NotRegularFile("Cannot write", shown_, target.st_mode, path_ != shown_);
  std::vector<char> tmpl(path_.begin(), path_.end());
  const std::string suffix = ".tmp-XXXXXX";
  tmpl.insert(tmpl.end(), suffix.begin(), suffix.end());
  tmpl.push_back('\0');
  fd_ = mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("Cannot create a temporary file for", path_);
  temp_path_ = tmpl.data();
  slot_ = List(temp_path_);
  // Root editing a user's file leaves it the user's. Before the mode: a change of owner may
  // clear bits of it.
  struct stat temp {};
  if (replaces && fstat(fd_, &temp) == 0 && (temp.st_uid != target.st_uid || temp.st_gid != target.st_gid)) {
    // Where the process may not give it away, it is the process's, as any file it creates.
    [[maybe_unused]] const int given = fchown(fd_, target.st_uid, target.st_gid);
  }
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

void AtomicFile::Write(std::string_view data) { WriteAll(fd_, data, temp_path_); }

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
  // Whatever took the target's place meanwhile is replaced only when it is a file.
  struct stat now {};
  if (lstat(path_.c_str(), &now) == 0 && !S_ISREG(now.st_mode))
    throw NotRegularFile("Cannot write", shown_, now.st_mode, path_ != shown_);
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

PartFile::PartFile(std::string target) : target_(std::move(target)), part_path_(target_ + ".part") {
  constexpr int kCreate = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  fd_ = open(part_path_.c_str(), kCreate, 0600);
  if (fd_ < 0 && errno == EEXIST) {
    if (PartLeftBehind(part_path_, true)) fd_ = open(part_path_.c_str(), kCreate, 0600);
    else errno = EEXIST;
  }
  if (fd_ < 0) Fail("Cannot create", part_path_);
  // Held until the file is moved or removed. Already taken: another run took the new file for
  // one left behind and removes it, which is then its own to do. A file system without locks
  // keeps the file unlocked.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close(std::exchange(fd_, -1));
    errno = EEXIST;
    Fail("Cannot create", part_path_);
  }
  slot_ = List(part_path_);
  // The umask may only take rights away; the file must not get more than its owner's.
  if (fchmod(fd_, 0600) != 0) {
    int saved = errno;
    unlink(part_path_.c_str());
    close(std::exchange(fd_, -1));
    Unlist(std::exchange(slot_, -1));
    errno = saved;
    Fail("Cannot set permissions on", part_path_);
  }
}

PartFile::~PartFile() {
  // Removed while its lock is held: once the lock goes, another run may take the name.
  if (!moved_ && Names(part_path_, fd_)) unlink(part_path_.c_str());
  if (fd_ >= 0) close(fd_);
  Unlist(slot_);
}

bool PartFile::LeftBehind(const std::string& target) { return PartLeftBehind(target + ".part", false); }

void PartFile::Write(std::string_view data) {
  written_ = written_ || !data.empty();  // also when the write fails halfway
  WriteAll(fd_, data, part_path_);
  size_ += static_cast<long long>(data.size());
}

void PartFile::Restart() {
  // Only a file that holds data: ext4 flushes a file truncated to nothing, whole, when it is
  // closed, which for a large download costs more than a tenth of its time.
  if (!written_) return;
  if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0) Fail("Cannot write", part_path_);
  written_ = false;
  size_ = 0;
}

void PartFile::MoveToTarget(bool replace) {
  // The lock stays until the file has its new name: a copy of the descriptor holds it while the
  // file is closed, which is where a write that could not be finished shows.
  const int held = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (held < 0) Fail("Cannot write", part_path_);
  if (close(std::exchange(fd_, held)) != 0 && errno != EINTR) Fail("Cannot write", part_path_);
  if (replace) {
    if (rename(part_path_.c_str(), target_.c_str()) != 0) Fail("Cannot replace", target_);
  } else if (renameat2(AT_FDCWD, part_path_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) Fail("Cannot create", target_);
    // A file system without the flag: a hard link appears whole or not at all, and fails
    // when the name is taken.
    if (link(part_path_.c_str(), target_.c_str()) != 0) Fail("Cannot create", target_);
    unlink(part_path_.c_str());
  }
  moved_ = true;
  Unlist(std::exchange(slot_, -1));
  close(std::exchange(fd_, -1));
}

void WriteFileAtomically(const std::string& path, std::string_view data, mode_t mode) {
  AtomicFile file(path, mode);
  file.Write(data);
  file.Commit();
}

std::optional<std::string> ReadFileIfExists(const std::string& path) {
  const int fd = OpenRegularFile(path, O_RDONLY, "Cannot read");
  if (fd < 0) return std::nullopt;
  Closer closer{fd};
  std::optional<std::string> data = ReadAtMost(fd, kMaxInputBytes, path);
  if (!data) {
    errno = EFBIG;
    Fail("Cannot read", path);
  }
  return data;
}

std::optional<std::string> ReadAtMost(int fd, size_t max_bytes, const std::string& shown) {
  std::string data;
  char buf[65536];
  for (;;) {
    // One byte past the bound tells that there is more.
    const size_t room = max_bytes - data.size();
    ssize_t n = read(fd, buf, room < sizeof buf ? room + 1 : sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot read", shown);
    }
    if (n == 0) return data;
    if (static_cast<size_t>(n) > room) return std::nullopt;
    data.append(buf, static_cast<size_t>(n));
  }
}

BoundedRead ReadFileAtMost(const std::string& path, size_t max_bytes, bool regular_only) {
  int fd = -1;
  if (regular_only) {
    try {
      fd = OpenRegularFile(path, O_RDONLY, "Cannot read");
    } catch (const NotRegularFile&) {
      return {BoundedRead::Status::NotRegular, {}};
    }
    if (fd < 0) return {BoundedRead::Status::Missing, {}};
  } else {
    fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) return {BoundedRead::Status::Missing, {}};
      Fail("Cannot read", path);
    }
  }
  Closer closer{fd};
  std::optional<std::string> data = ReadAtMost(fd, max_bytes, path);
  if (!data) return {BoundedRead::Status::TooLarge, {}};
  return {BoundedRead::Status::Read, std::move(*data)};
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
