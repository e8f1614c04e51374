// Failures of the service connection. ZorvApiException is what every command
// sees when a portal call fails; the transport failures below are its causes.
#pragma once

#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>

namespace zorv {

// What the HTTP client knows of a request that got no whole answer.
struct NoAnswer {
  enum class Kind {
    kOther,         // not known (a failure of the HTTP library itself)
    kHostNotFound,  // the host name did not resolve
    kNoConnection,  // no connection: refused, unreachable, no secure connection
    kTimeOut,       // the time limit struck
    kBroken,        // the connection broke after the request went out, or the answer broke off or was malformed
  };
  Kind kind = Kind::kOther;
  std::string host;    // the host name of the request
  std::string origin;  // scheme, host and port; empty when not known
  // The request went out, whole or in part: whatever it asked for may have been done.
  bool sent = false;
  bool answered = false;  // a part of the answer came
  int status = 0;         // the status of an answer whose head came whole, else 0
  bool stalled = false;   // kTimeOut: a streamed body stopped moving for `limit`
  std::chrono::milliseconds limit{0};  // kTimeOut: the limit that struck
  std::string detail;                  // the HTTP library's own words, when they say more
};

// The request got no answer: connection refused, DNS, TLS, dropped connection.
class HttpRequestError : public std::runtime_error {
 public:
  explicit HttpRequestError(const std::string& message, NoAnswer facts = {})
      : std::runtime_error(message), facts_(std::move(facts)) {}
  const NoAnswer& Facts() const { return facts_; }

 private:
  NoAnswer facts_;
};

// The HTTP library is not installed (or too old): no request can be sent at all.
class HttpLibraryMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request got no answer within the client's time-out.
class RequestTimeout : public std::runtime_error {
 public:
  explicit RequestTimeout(const std::string& message, NoAnswer facts = {})
      : std::runtime_error(message), facts_(std::move(facts)) {}
  const NoAnswer& Facts() const { return facts_; }

 private:
  NoAnswer facts_;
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
  // What the HTTP client knows of that failure; none for other inner failures.
  const NoAnswer* InnerNoAnswer() const;
  // The request went out and its answer was lost: a change it carried may have been made.
  bool AnswerLost() const {
    const NoAnswer* facts = InnerNoAnswer();
    return facts && facts->sent;
  }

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

inline bool ZorvApiException::InnerIsNoAnswer() const { return InnerNoAnswer() != nullptr; }

inline const NoAnswer* ZorvApiException::InnerNoAnswer() const {
  if (!inner_) return nullptr;
  try {
    std::rethrow_exception(inner_);
  } catch (const HttpRequestError& e) {
    return &e.Facts();
  } catch (const RequestTimeout& e) {
    return &e.Facts();
  } catch (...) {
    return nullptr;
  }
}

}  // namespace zorv
