// The session lock: "token.lock" in the configuration folder, held while a
// process reloads, refreshes and saves its tokens, so that two processes never
// spend the same refresh token.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "util/cancellation.h"

namespace zorv {

// Releases the lock once; later calls and the destructor do nothing more.
class ISessionLockReleaser {
 public:
  virtual ~ISessionLockReleaser() = default;
  virtual void Dispose() noexcept = 0;
};

class ISessionLock {
 public:
  virtual ~ISessionLock() = default;
  // Waits for the lock. Throws OperationCancelled when `cancel` fires meanwhile.
  virtual std::unique_ptr<ISessionLockReleaser> AcquireAsync(const CancellationToken& cancel) = 0;
};

class FileSessionLock final : public ISessionLock {
 public:
  static constexpr const char* kFileName = "token.lock";
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
  static constexpr std::chrono::milliseconds kPollInterval{50};

  // `name` is what messages call the lock.
  explicit FileSessionLock(std::string path, std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                           std::string name = "session lock");

  // An exclusive flock on the file (created 0600 when missing; never deleted).
  // Only a lock held elsewhere is waited for, in steps of 50 ms; after the time-out
  // it throws TimeoutError. Any other failure (permission denied) throws
  // std::system_error at once.
  std::unique_ptr<ISessionLockReleaser> AcquireAsync(const CancellationToken& cancel) override;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::chrono::milliseconds timeout_;
  std::string name_;
};

}  // namespace zorv
