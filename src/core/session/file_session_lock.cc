#include "core/session/file_session_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "core/errors.h"
#include "util/atomic_file.h"

namespace zorv {
namespace {

// Holds the open lock file; closing it ends the lock.
class FileLockReleaser final : public ISessionLockReleaser {
 public:
  explicit FileLockReleaser(int fd) : fd_(fd) {}
  ~FileLockReleaser() override { Dispose(); }

  void Dispose() noexcept override {
    int fd = fd_.exchange(-1);
    if (fd >= 0) close(fd);
  }

 private:
  std::atomic<int> fd_;
};

// Closes the descriptor on every way out unless it was handed on.
struct OpenFile {
  int fd;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
  int Release() { return std::exchange(fd, -1); }
};

}  // namespace

FileSessionLock::FileSessionLock(std::string path, std::optional<std::chrono::milliseconds> timeout, std::string name)
    : path_(std::move(path)), timeout_(timeout.value_or(kDefaultTimeout)), name_(std::move(name)) {}

std::unique_ptr<ISessionLockReleaser> FileSessionLock::AcquireAsync(const CancellationToken& cancel) {
  cancel.ThrowIfCancelled();
  CreateParentDirectories(path_, 0700);
  const auto start = std::chrono::steady_clock::now();
  // A link is followed, as for every file zorv keeps; what is not a regular file fails at once.
  OpenFile file{OpenRegularFile(path_, O_RDWR | O_CREAT, "Cannot open the " + name_ + " file", 0600)};
  for (;;) {
    cancel.ThrowIfCancelled();
    if (flock(file.fd, LOCK_EX | LOCK_NB) == 0) return std::make_unique<FileLockReleaser>(file.Release());
    if (errno == EINTR) continue;
    // Only a lock held by another holder is worth waiting for.
    if (errno != EWOULDBLOCK)
      throw std::system_error(errno, std::generic_category(), "Cannot lock the " + name_ + " file '" + path_ + "'");
    if (std::chrono::steady_clock::now() - start > timeout_)
      throw TimeoutError("Another zorv process holds the " + name_ + " for too long.");
    if (!cancel.SleepFor(kPollInterval)) throw OperationCancelled();
  }
}

}  // namespace zorv
