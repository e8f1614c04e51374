#include "cli/output/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace zorv {

DescriptorOutputBuffer::DescriptorOutputBuffer(int fd, size_t size)
    : fd_(fd), buffer_(new char[size]), size_(size) {
  setp(buffer_.get(), buffer_.get() + size_);
}

DescriptorOutputBuffer::~DescriptorOutputBuffer() { Drain(); }

bool DescriptorOutputBuffer::Drain() {
  const char* data = pbase();
  size_t left = static_cast<size_t>(pptr() - pbase());
  while (left > 0 && error_ == 0) {
    ssize_t n = ::write(fd_, data, left);
    if (n < 0 && errno == EINTR) continue;  // a signal arrived; the cancellation is seen elsewhere
    if (n <= 0) {
      error_ = n < 0 ? errno : EIO;
      break;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  // After a failure what is left is dropped: the stream reports the failure once.
  setp(buffer_.get(), buffer_.get() + size_);
  return error_ == 0;
}

DescriptorOutputBuffer::int_type DescriptorOutputBuffer::overflow(int_type ch) {
  if (!Drain()) return traits_type::eof();
  if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
  *pptr() = traits_type::to_char_type(ch);
  pbump(1);
  return ch;
}

int DescriptorOutputBuffer::sync() { return Drain() ? 0 : -1; }

namespace StandardOutput {

void Install() {
  // Lives to the end of the process: static destructors may still flush std::cout.
  static DescriptorOutputBuffer* buffer = new DescriptorOutputBuffer(STDOUT_FILENO);
  std::cout.rdbuf(buffer);
}

int FailureError(const std::ostream& out) {
  const auto* buffer = dynamic_cast<const DescriptorOutputBuffer*>(out.rdbuf());
  return buffer && buffer->Error() != 0 ? buffer->Error() : EIO;
}

}  // namespace StandardOutput
}  // namespace zorv
