// Makes a file or folder unwritable for the duration of a test, also for root,
// whose writes file modes do not stop: then the immutable flag does it.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace e2e {

class Unwritable {
 public:
  explicit Unwritable(std::string path) : path_(std::move(path)) {
    if (geteuid() != 0) {
      struct stat st {};
      stat(path_.c_str(), &st);
      if (chmod(path_.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0444) == 0) errno_ = EACCES;
      return;
    }
    if (SetImmutable(true)) errno_ = EPERM;
  }
  ~Unwritable() {
    if (errno_ == EPERM) SetImmutable(false);
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  // The error a write gets; 0 when this machine cannot make the path unwritable.
  int Errno() const { return errno_; }

 private:
  bool SetImmutable(bool on) const {
    int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
      flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
      done = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return done;
  }

  std::string path_;
  int errno_ = 0;
};

}  // namespace e2e
