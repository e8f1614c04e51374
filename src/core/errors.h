// The program's own failures; CommandSupport turns them into error output and exit codes.
#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace zorv {

class CliException : public std::runtime_error {
 public:
  CliException(const std::string& message, int exit_code, std::string code)
      : std::runtime_error(message), code_(std::move(code)), exit_code_(exit_code) {}

  static CliException Usage(const std::string& message) { return CliException(message, 2, "usage"); }
  static CliException TwoFactorRequired(const std::string& message) {
    return CliException(message, 4, "twoFactorRequired");
  }
  static CliException AuthRequired(const std::string& message) { return CliException(message, 3, "authRequired"); }

  const std::string& Code() const { return code_; }
  int ExitCode() const { return exit_code_; }

 private:
  std::string code_;
  int exit_code_;
};

// An invalid query value (limit, page, sort key, column, date, name); reported as a usage error with help.
class QueryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An invalid setting value; reported as a usage error without help.
class SettingsException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An I/O failure whose message says it all (std::system_error would add the text of its
// code); reported as "error", exit code 1.
class IoFailure : public std::system_error {
 public:
  IoFailure(std::errc code, const std::string& message)
      : std::system_error(std::make_error_code(code), message), message_(message) {}
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A local wait that ran out of time (the session lock); reported as "error", exit code 1.
// Not a RequestTimeout: nothing here means the portal did not answer.
class TimeoutError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace zorv
