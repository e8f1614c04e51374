// The runs of `errors comment`, `errors edit` and `errors merge`: every check that
// needs no portal first, then the session, the product, the service and the output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/error_edit_service.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace ErrorsCommentFlow {
int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& error,
             const std::optional<std::string>& comment, bool dry_run, const std::optional<std::string>& product,
             const CancellationToken& cancel);
}  // namespace ErrorsCommentFlow

namespace ErrorsEditFlow {
int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::vector<std::string>& errors,
             const ErrorEditRequest& request, bool dry_run, const std::optional<std::string>& product,
             const CancellationToken& cancel);
}  // namespace ErrorsEditFlow

namespace ErrorsMergeFlow {
int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::vector<std::string>& errors,
             const std::optional<std::string>& into, bool dry_run, const std::optional<std::string>& product,
             const CancellationToken& cancel);
}  // namespace ErrorsMergeFlow

}  // namespace zorv
