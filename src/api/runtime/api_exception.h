// Failures of the API-client runtime: an answer with an error status, and an
// answer body that cannot be read.
#pragma once

#include <stdexcept>
#include <string>

#include "api/runtime/http_client.h"

namespace zorv {

// An answer with an error status (anything outside 2xx, redirects included).
class ApiException : public std::runtime_error {
 public:
  explicit ApiException(const std::string& message, int status = 0, HttpHeaders headers = {})
      : std::runtime_error(message), status_(status), headers_(std::move(headers)) {}

  int ResponseStatusCode() const { return status_; }
  const HttpHeaders& ResponseHeaders() const { return headers_; }
  void SetResponse(int status, HttpHeaders headers) {
    status_ = status;
    headers_ = std::move(headers);
  }

  // Throws this failure as its own most derived type.
  [[noreturn]] virtual void Raise() const { throw *this; }

 private:
  int status_;
  HttpHeaders headers_;
};

// An answer body that is not the JSON it should be: not JSON at all, nested
// too deeply, invalid UTF-8, or an enumeration given as a non-string.
class JsonReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zorv
