// `errors reports view`: one error report as a detail page or a JSON document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/report_detail.h"
#include "core/query/column.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace ErrorsReportsViewFlow {

struct ViewInput {
  std::vector<Column<ErrorReportDetail>> Fields;  // in table order
  int EntryLimit = 0;                             // most log lines
  int MaxLines = 0;
  bool HideEmpty = false;  // leave out empty sections
};

// Everything that needs no portal: usage errors (QueryException) before any request;
// a clamped --log-limit adds its warning to `warnings`.
ViewInput Prepare(const std::optional<std::string>& fields, std::optional<int> log_limit, int max_lines, bool json,
                  std::vector<std::string>& warnings);

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& report,
             const std::optional<std::string>& fields, std::optional<int> log_limit, int max_lines,
             const std::optional<std::string>& product, const CancellationToken& cancel);

}  // namespace ErrorsReportsViewFlow
}  // namespace zorv
