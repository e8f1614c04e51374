// The runs of `tasks create`, `tasks edit` and `tasks status`: checks that need
// no portal first, then the session, the product, the service and the output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tasks/task_edit_properties.h"
#include "core/tasks/task_status_service.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace TasksCreateFlow {
int RunAsync(const CliContext& context, const ParseResult& result, bool json,
             const std::vector<TaskEditRequest>& requests, const std::optional<std::string>& description,
             const std::optional<std::string>& description_file, const std::optional<std::string>& fields,
             const std::optional<int>& history_limit, int max_lines, bool dry_run,
             const std::optional<std::string>& product, const CancellationToken& cancel);
}  // namespace TasksCreateFlow

namespace TasksEditFlow {
int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
             const std::vector<TaskEditRequest>& requests, const std::optional<std::string>& priority_reason,
             bool dry_run, const std::optional<std::string>& product, const CancellationToken& cancel);
}  // namespace TasksEditFlow

namespace TasksStatusFlow {
int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::vector<std::string>& tasks,
             const TaskStatusRequest& request, bool dry_run, const std::optional<std::string>& product,
             const CancellationToken& cancel);
}  // namespace TasksStatusFlow

}  // namespace zorv
