/*
 * Shows one error report. Prepare checks the options and resolves the log-line limit without any
 * request. RunAsync then opens a session, loads the detail with the chosen fields and limit, and
 * writes either one JSON document or the warnings followed by the detail page. The report
 * reference is parsed first, so a malformed reference fails before Prepare runs or a session
 * opens.
 */
#include "cli/errors/reports/reports_view_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/errors/reports/report_detail_output.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/report_detail_columns.h"
#include "core/errors/report_detail_service.h"
#include "core/errors/report_reference.h"
#include "core/query/paging.h"
#include "core/tasks/warning_sink.h"
#include "util/text.h"

namespace zorv::ErrorsReportsViewFlow {

ViewInput Prepare(const std::optional<std::string>& fields, std::optional<int> log_limit, int max_lines, bool json,
                  std::vector<std::string>& warnings) {
  ViewInput input;
  input.Fields = ErrorReportDetailColumns::All().Select(fields);
  // A negative value is rejected here; 0 passes through unchanged as MaxLines.
  if (max_lines < 0) throw QueryException("--max-lines must be 0 (no limit) or more.");
  // Checked before Resolve, so Resolve only ever sees no value or a value of at least 1.
  if (log_limit && *log_limit < 1) throw QueryException("--log-limit must be at least 1.");
  const EffectiveLimit limit = QueryLimits::Default().Resolve(log_limit, json, "--log-limit");
  // Clamped means the request was above the maximum for this output mode. Asking for 5000 with a
  // maximum of 1000 gives "--log-limit 5000 is more than the maximum of 1000; showing the last
  // 1000 log lines."
  if (limit.Clamped)
    warnings.push_back("--log-limit " + std::to_string(limit.Requested.value_or(0)) + " is more than the maximum of " +
                       std::to_string(limit.Take) + (json ? " for --json" : "") + "; showing the last " +
                       std::to_string(limit.Take) + " log lines.");
  const std::string_view chosen = fields ? text::Trim(*fields) : std::string_view();
  // Empty sections are hidden when no field list is given, when it is blank, when it starts with
  // '+', or when it is "all" in any case. A plain list such as "Stack,Logs" shows its fields even
  // when they are empty.
  input.HideEmpty = chosen.empty() || chosen.front() == '+' || text::EqualsIgnoreCase(chosen, "all");
  input.EntryLimit = limit.Take;
  input.MaxLines = max_lines;
  return input;
}

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& report,
             const std::optional<std::string>& fields, std::optional<int> log_limit, int max_lines,
             const std::optional<std::string>& product, const CancellationToken& cancel) {
  const ErrorReportReference reference = ErrorReportReference::Parse(report);
  WarningList warnings;
  const ViewInput input = Prepare(fields, log_limit, max_lines, json, warnings.Items);
  TaskSession session = TaskSession::Open(context, product, cancel);
  ErrorReportDetailService service(session.Host(), session.Session, WarningSink::For(warnings));
  const ErrorReportDetail detail =
      service.LoadAsync(session.Product, reference, input.Fields, input.EntryLimit, cancel);
  // In JSON mode the warnings go inside the document instead of to standard error.
  if (json) {
    result.Out() << json::Document(ErrorReportDetailOutput::ToJson(detail, input.Fields, warnings.Items));
    return 0;
  }
  // Warnings go to standard error before the page reaches standard output.
  TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
  ErrorReportDetailOutput::Write(result.Out(), context.OutputPalette(), context.DetailWidth(), detail, input.Fields,
                                 input.MaxLines, input.HideEmpty);
  return 0;
}

}  // namespace zorv::ErrorsReportsViewFlow
