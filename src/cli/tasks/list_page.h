// How the task and error lists write one page: the JSON page document, or the
// warnings, the table, its footer and the next-page hint.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/list/list_options.h"
#include "cli/output/paged_output.h"
#include "cli/output/rich_tables.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "util/json.h"

namespace zorv {

template <class Row, class Id>
int WriteListPage(const CliContext& context, const ParseResult& result, bool json, const ListRequest& request,
                  const PagedResult<Row>& page, const std::vector<Column<Row>>& columns,
                  const Id& id,
                  const std::vector<std::string>& warnings, const std::optional<std::string>& filter_json,
                  const char* noun, const char* filter_advice) {
  if (json) {
    result.Out() << json::Document(PagedOutput::ToJson(page, columns, id, warnings));
    return 0;
  }
  TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings);
  // A filter read from standard input stands in the hint as the text itself.
  std::optional<ListOptions::ReplacedValue> replaced;
  if (filter_json) replaced = ListOptions::ReplacedValue{"--filter-json", *filter_json};
  const std::string next = ListOptions::NextPageCommand(result, request.Page.Page + 1, replaced);
  PagedOutput::WriteTable(RichTables::CreateConsole(result.Out(), context.OutputPalette(), context.TableWidth()), page,
                          columns, noun, next, filter_advice);
  return 0;
}

}  // namespace zorv
