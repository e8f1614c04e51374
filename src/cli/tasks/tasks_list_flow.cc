#include "cli/tasks/tasks_list_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/output/paged_output.h"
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
  warnings.Items = request.Warnings;
  TaskListService service(session.Session, WarningSink::For(warnings));
  const PagedResult<TaskRow> page = service.ListAsync(session.Product, query, request.Page, columns, cancel);

  if (json) {
    const auto id = [](const TaskRow& row) -> std::optional<std::string> {
      return row.Task.TaskID ? std::optional<std::string>(row.Task.TaskID->ToString()) : std::nullopt;
    };
    result.Out() << json::Document(PagedOutput::ToJson(page, columns, id, warnings.Items));
    return 0;
  }
  TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
  // A filter read from standard input stands in the hint as the text itself.
  std::optional<ListOptions::ReplacedValue> replaced;
  if (query.FilterJson) replaced = ListOptions::ReplacedValue{"--filter-json", *query.FilterJson};
  const std::string next = ListOptions::NextPageCommand(result, request.Page.Page + 1, replaced);
  PagedOutput::WriteTable(RichTables::CreateConsole(result.Out(), context.OutputPalette(), context.TableWidth()), page,
                          columns, "tasks", next, kFilterAdvice);
  return 0;
}

}  // namespace zorv::TasksListFlow
