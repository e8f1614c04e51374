#include "cli/errors/errors_list_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/output/paged_output.h"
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

  if (json) {
    const auto id = [](const ErrorRow& row) -> std::optional<std::string> {
      if (!row.Error->ApplicationErrorID) return std::nullopt;
      return row.Error->ApplicationErrorID->ToString();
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
                          columns, "errors", next, kFilterAdvice);
  return 0;
}

}  // namespace zorv::ErrorsListFlow
