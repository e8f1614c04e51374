/*
 * Runs one page of `tasks list`. The options give the page and the column keys, and the columns
 * are picked from the task column set. One service call then fetches that page for the session's
 * product, and WriteListPage prints either the table or the JSON document.
 */
#include "cli/tasks/tasks_list_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/output/paged_output.h"
#include "cli/tasks/list_page.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/tasks/task_columns.h"
#include "core/tasks/warning_sink.h"

namespace zorv::TasksListFlow {

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const TaskListQuery& query,
             const ListOptions& options, const std::optional<std::string>& product, const CancellationToken& cancel) {
  const ListRequest request = options.Read(json);
  const std::vector<Column<TaskRow>> columns = TaskColumns::Set().Select(request.Columns);
  TaskSession session = TaskSession::Open(context, product, cancel);

  WarningList warnings;
  // The warnings from reading the options go into the list before the service gets its sink, so
  // they reach the output together with the service's own.
  warnings.Items = request.Warnings;
  TaskListService service(session.Session, WarningSink::For(warnings));
  const PagedResult<TaskRow> page = service.ListAsync(session.Product, query, request.Page, columns, cancel);

  // A row whose task has no TaskID gets no id; WriteListPage receives this function and the rows.
  const auto id = [](const TaskRow& row) -> std::optional<std::string> {
    return row.Task.TaskID ? std::optional<std::string>(row.Task.TaskID->ToString()) : std::nullopt;
  };
  return WriteListPage(context, result, json, request, page, columns, id, warnings.Items, query.FilterJson, "tasks",
                       kFilterAdvice);
}

}  // namespace zorv::TasksListFlow
