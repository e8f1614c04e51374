// Validation of the portal address: http(s) only, no credentials, query or
// fragment, and plain http only to this machine.
#pragma once

#include <optional>
#include <string>

#include "util/uri.h"

namespace zorv {

struct HostParseResult {
  bool Success = false;
  std::optional<Uri> Value;  // scheme, lower-case host, port unless default, path without trailing "/"
  std::optional<std::string> Error;
};

namespace ZorvHost {

// A text without "://" is taken as an https address. A host name in Unicode
// gives its ASCII form (libcurl is loaded for that).
HostParseResult TryParse(const std::optional<std::string>& text);

// "localhost", a name ending in ".localhost", 127.0.0.0/8 or ::1.
bool IsLoopback(const Uri& uri);

}  // namespace ZorvHost
}  // namespace zorv
