// `errors view`: one error as a detail page or a JSON document.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/errors/error_detail.h"
#include "core/query/column.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace ErrorsViewFlow {

struct ViewInput {
  std::vector<Column<ErrorDetail>> Fields;  // in table order
  int EntryLimit = 0;                       // most comments, history entries and reports
  int MaxLines = 0;
  bool HideEmpty = false;  // leave out empty sections
};

// Everything that needs no portal: usage errors (QueryException) before any request;
// a clamped --history-limit adds its warning to `warnings`.
ViewInput Prepare(const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines, bool json,
                  std::vector<std::string>& warnings);

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& error,
             const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines,
             const std::optional<std::string>& product, const CancellationToken& cancel);

int Present(const CliContext& context, const ParseResult& result, bool json, const ErrorDetail& error,
            const ViewInput& input, const std::vector<std::string>& warnings);

}  // namespace ErrorsViewFlow
}  // namespace zorv
