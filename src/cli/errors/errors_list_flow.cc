/*
 * Runs `errors list`. It reads the list request from the options, keeps only the requested columns
 * and opens a task session for the product. It then asks the error list service for one page and
 * hands that page to the shared list page writer. Warnings from reading the options are copied
 * into the warning list first, and the service reports its own warnings through a sink built on
 * that same list.
 */
#include "cli/errors/errors_list_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/output/paged_output.h"
#include "cli/tasks/list_page.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/tasks/warning_sink.h"

namespace zorv::ErrorsListFlow {

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const ErrorListQuery& query,
             const ListOptions& options, const std::optional<std::string>& product, const CancellationToken& cancel) {
  const ListRequest request = options.Read(json);
  const std::vector<Column<ErrorRow>> columns = ErrorColumns::Set().Select(request.Columns);
  TaskSession session = TaskSession::Open(context, product, cancel);

  WarningList warnings;
  warnings.Items = request.Warnings;
  ErrorListService service(session.Session, WarningSink::For(warnings));
  const PagedResult<ErrorRow> page = service.ListAsync(session.Product, query, request.Page, columns, cancel);

  // Row id for the page writer: the error's application error ID as text, or none when the error
  // has no such ID.
  const auto id = [](const ErrorRow& row) -> std::optional<std::string> {
    if (!row.Error->ApplicationErrorID) return std::nullopt;
    return row.Error->ApplicationErrorID->ToString();
  };
  // The command name "errors" and kFilterAdvice go to the writer together with the query's raw
  // filter JSON and every collected warning.
  return WriteListPage(context, result, json, request, page, columns, id, warnings.Items, query.FilterJson, "errors",
                       kFilterAdvice);
}

}  // namespace zorv::ErrorsListFlow
