// `errors reports list`: one page of error reports as a table with footer, or the JSON page document.
#pragma once

#include <optional>
#include <string>

#include "cli/list/list_options.h"
#include "core/errors/report_list_service.h"

namespace zorv {

struct CliContext;

namespace ErrorsReportsListFlow {

inline constexpr const char* kFilterAdvice = "--error, --customer, --since, --search, --match";

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const ErrorReportListQuery& query,
             const ListOptions& options, const std::optional<std::string>& product, const CancellationToken& cancel);

}  // namespace ErrorsReportsListFlow
}  // namespace zorv
