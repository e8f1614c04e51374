// `zorv tasks list` after its options are read: the columns, the session and
// product, one page of the task query, and the table or the page document.
#pragma once

#include <optional>
#include <string>

#include "cli/list/list_options.h"
#include "core/tasks/task_list_service.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace TasksListFlow {

inline constexpr const char* kFilterAdvice = "--status, --developer, --since, --search";

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const TaskListQuery& query,
             const ListOptions& options, const std::optional<std::string>& product, const CancellationToken& cancel);

}  // namespace TasksListFlow
}  // namespace zorv
