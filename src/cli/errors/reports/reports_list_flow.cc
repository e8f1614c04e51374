/*
 * Lists one page of error reports. RunAsync reads the list options, selects the report columns,
 * opens a task session, loads the page through the list service and hands it to the shared
 * list-page writer. Warnings from the options go into the same list that the service appends to,
 * so both kinds reach the output together.
 */
#include "cli/errors/reports/reports_list_flow.h"

#include "cli/command.h"
#include "cli/tasks/list_page.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/tasks/warning_sink.h"

namespace zorv::ErrorsReportsListFlow {

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const ErrorReportListQuery& query,
             const ListOptions& options, const std::optional<std::string>& product, const CancellationToken& cancel) {
  const ListRequest request = options.Read(json);
  const std::vector<Column<ErrorReportRow>> columns = ErrorReportColumns::Set().Select(request.Columns);
  TaskSession session = TaskSession::Open(context, product, cancel);

  WarningList warnings;
  warnings.Items = request.Warnings;
  ErrorReportListService service(session.Session, WarningSink::For(warnings));
  const PagedResult<ErrorReportRow> page = service.ListAsync(session.Product, query, request.Page, columns, cancel);

  // Gives WriteListPage each row's id: rows without an ApplicationErrorReportID give none, the
  // rest give its string form.
  const auto id = [](const ErrorReportRow& row) -> std::optional<std::string> {
    if (!row.Report->ApplicationErrorReportID) return std::nullopt;
    return row.Report->ApplicationErrorReportID->ToString();
  };
  return WriteListPage(context, result, json, request, page, columns, id, warnings.Items, query.FilterJson,
                       "error reports", kFilterAdvice);
}

}  // namespace zorv::ErrorsReportsListFlow
