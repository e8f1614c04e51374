// Standard output through a buffer that remembers why a write failed, so the
// runner can report a full disk or an I/O error instead of ending silently.
#pragma once

#include <ostream>
#include <memory>
#include <streambuf>

namespace zorv {

class DescriptorOutputBuffer final : public std::streambuf {
 public:
  explicit DescriptorOutputBuffer(int fd, size_t size = 1 << 16);
  ~DescriptorOutputBuffer() override;

  // The system's error number of the first failed write; 0 while none failed.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type ch) override;
  int sync() override;

 private:
  bool Drain();

  int fd_;
  // Left uninitialised: a page is touched only once output reaches it.
  std::unique_ptr<char[]> buffer_;
  size_t size_;
  int error_ = 0;
};

namespace StandardOutput {

// Sends std::cout through a DescriptorOutputBuffer on file descriptor 1.
void Install();

// Why writing to `out` failed: the system's error number when `out` writes
// through a DescriptorOutputBuffer, else EIO.
int FailureError(const std::ostream& out);

}  // namespace StandardOutput
}  // namespace zorv
