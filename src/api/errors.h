// Failures of the service connection. ZorvApiException is what every command
// sees when a portal call fails; the transport failures below are its causes.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace zorv {

// The request got no answer: connection refused, DNS, TLS, dropped connection.
class HttpRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The HTTP library is not installed (or too old): no request can be sent at all.
class HttpLibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request got no answer within the client's time-out.
class RequestTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An answer longer than zorv reads into memory; nothing of it is used.
class AnswerTooLarge : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ZorvApiException : public std::runtime_error {
 public:
  explicit ZorvApiException(const std::string& message, std::optional<int> status = std::nullopt,
                            bool requires_login = false, std::exception_ptr inner = nullptr)
      : std::runtime_error(message), status_(status), requires_login_(requires_login), inner_(std::move(inner)) {}

  std::optional<int> StatusCode() const { return status_; }
  bool RequiresLogin() const { return requires_login_; }
  const std::exception_ptr& Inner() const { return inner_; }

  // The inner failure is a failed request or a time-out: the portal did not answer.
  bool InnerIsNoAnswer() const;
  // The inner failure is an answer over the size zorv reads: a load that would end in a
  // warning fails the command instead, since the rest of the answer is not there.
  bool InnerIsTooLarge() const;

  // This failure under another message. Status, sign-in flag and the transport failure
  // behind it stay, so an expired session or an unreachable portal keeps its exit code.
  ZorvApiException Rewrapped(const std::string& message) const {
    return ZorvApiException(message, status_, requires_login_, inner_ ? inner_ : std::make_exception_ptr(*this));
  }

 private:
  std::optional<int> status_;
  bool requires_login_;
  std::exception_ptr inner_;
};

namespace detail {
// The failure `failure` holds is an E.
template <class E>
bool Holds(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}
}  // namespace detail

inline bool ZorvApiException::InnerIsNoAnswer() const {
  return detail::Holds<HttpRequestError>(inner_) || detail::Holds<RequestTimeout>(inner_);
}

inline bool ZorvApiException::InnerIsTooLarge() const { return detail::Holds<AnswerTooLarge>(inner_); }

}  // namespace zorv
