// `errors list`: one page of errors as a table with footer, or the JSON page document.
#pragma once

#include <optional>
#include <string>

#include "cli/list/list_options.h"
#include "core/errors/error_list_service.h"

namespace zorv {

struct CliContext;

namespace ErrorsListFlow {

inline constexpr const char* kFilterAdvice = "--status, --developer, --since, --search, --match";

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const ErrorListQuery& query,
             const ListOptions& options, const std::optional<std::string>& product, const CancellationToken& cancel);

}  // namespace ErrorsListFlow
}  // namespace zorv
