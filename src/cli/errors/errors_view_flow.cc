/*
 * Runs `errors view` in three steps. Prepare checks and resolves the options without any request.
 * RunAsync parses the error reference, opens the session and loads the detail, limited to the
 * chosen fields and the entry limit. Present writes the result as a JSON document or as a text
 * page. The reference is parsed and the options prepared before the session opens, so malformed
 * input fails before any connection is made.
 */
#include "cli/errors/errors_view_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/errors/error_detail_output.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_detail_service.h"
#include "core/errors/error_reference.h"
#include "core/query/paging.h"
#include "core/tasks/warning_sink.h"
#include "util/text.h"

namespace zorv::ErrorsViewFlow {

ViewInput Prepare(const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines, bool json,
                  std::vector<std::string>& warnings) {
  ViewInput input;
  input.Fields = ErrorDetailColumns::All().Select(fields);
  if (max_lines < 0) throw QueryException("--max-lines must be 0 (no limit) or more.");
  if (history_limit && *history_limit < 1) throw QueryException("--history-limit must be at least 1.");
  // Resolve picks the effective count from the request and whether the output is JSON. Clamped
  // marks a request above the maximum, and Take then holds that maximum. Requested.value_or(0)
  // only guards the message text.
  const EffectiveLimit limit = QueryLimits::Default().Resolve(history_limit, json, "--history-limit");
  if (limit.Clamped)
    warnings.push_back("--history-limit " + std::to_string(limit.Requested.value_or(0)) +
                       " is more than the maximum of " + std::to_string(limit.Take) + (json ? " for --json" : "") +
                       "; showing the last " + std::to_string(limit.Take) + " entries.");
  // HideEmpty is on for the default fields (no or blank --fields), for a '+' list that adds to the
  // defaults, and for 'all'. An explicit list shows even its empty sections, so '--fields message'
  // keeps an empty Message section while '+message' hides it.
  const std::string_view chosen = fields ? text::Trim(*fields) : std::string_view();
  input.HideEmpty = chosen.empty() || chosen.front() == '+' || text::EqualsIgnoreCase(chosen, "all");
  input.EntryLimit = limit.Take;
  input.MaxLines = max_lines;
  return input;
}

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& error,
             const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines,
             const std::optional<std::string>& product, const CancellationToken& cancel) {
  const ErrorReference reference = ErrorReference::Parse(error);
  WarningList warnings;
  const ViewInput input = Prepare(fields, history_limit, max_lines, json, warnings.Items);
  TaskSession session = TaskSession::Open(context, product, cancel);
  ErrorDetailService service(session.Host(), session.Session, WarningSink::For(warnings));
  const ErrorDetail detail = service.LoadAsync(session.Product, reference, input.Fields, input.EntryLimit, cancel);
  return Present(context, result, json, detail, input, warnings.Items);
}

int Present(const CliContext& context, const ParseResult& result, bool json, const ErrorDetail& error,
            const ViewInput& input, const std::vector<std::string>& warnings) {
  // JSON goes to standard output as one document with the warnings inside it. Text output writes
  // the warnings to standard error first and then the page to standard output.
  if (json) {
    result.Out() << json::Document(ErrorDetailOutput::ToJson(error, input.Fields, warnings));
    return 0;
  }
  TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings);
  ErrorDetailOutput::Write(result.Out(), context.OutputPalette(), context.DetailWidth(), error, input.Fields,
                           input.MaxLines, input.HideEmpty);
  return 0;
}

}  // namespace zorv::ErrorsViewFlow
