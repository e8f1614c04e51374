// `zorv api`: one raw request of the user's choosing to the configured host,
// the answer body printed (or saved) as it came.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/session/zorv_raw_client.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

struct ApiRequest {
  std::string Method;
  std::string Path;
  std::optional<std::string> Body;
  std::optional<std::string> InputFile;
  std::vector<std::string> Headers;  // "Name: value"
  std::optional<std::string> OutputFile;

  bool operator==(const ApiRequest&) const = default;
};

namespace ApiFlow {

inline const std::vector<std::string>& Methods() {
  static const std::vector<std::string> methods = {"GET", "POST", "PUT", "PATCH", "DELETE"};
  return methods;
}

// Checks everything on the command line; usage failures before anything is opened.
RawZorvRequest BuildRequest(const CliContext& context, const ApiRequest& request);

// "Name: value" with a token as name and a value without CR, LF or NUL (both
// trimmed); the reserved names are refused.
std::pair<std::string, std::string> ParseHeader(const std::string& text);

// The problem's "detail", "title" or "message", else the reason phrase, else "The request failed.".
std::string DescribeFailure(const RawZorvResponse& response);

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const ApiRequest& request,
             const CancellationToken& cancel);

}  // namespace ApiFlow
}  // namespace zorv
