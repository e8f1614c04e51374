/*
 * Runs `tasks view`. The reference and the options are checked first. Then the session opens, the
 * detail service loads the task with the chosen fields and entry limit, and Present writes the
 * result. Prepare and the service report into one WarningList, so the warnings of both come out
 * together: on standard error beside the page, or inside the JSON document.
 */
#include "cli/tasks/tasks_view_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/tasks/task_detail_output.h"
#include "cli/tasks/task_session.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/query/paging.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/task_detail_service.h"
#include "util/text.h"

namespace zorv::TasksViewFlow {

// Fields are compared by their keys only, then the three plain values.
bool ViewInput::operator==(const ViewInput& other) const {
  if (Fields.size() != other.Fields.size()) return false;
  for (size_t i = 0; i < Fields.size(); ++i)
    if (Fields[i].Key != other.Fields[i].Key) return false;
  return EntryLimit == other.EntryLimit && MaxLines == other.MaxLines && HideEmpty == other.HideEmpty;
}

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
             const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines,
             const std::optional<std::string>& product, const CancellationToken& cancel) {
  // Parsed before Prepare and before the session opens.
  const TaskReference reference = TaskReference::Parse(task);
  WarningList warnings;
  const ViewInput input = Prepare(fields, history_limit, max_lines, json, warnings);
  TaskSession session = TaskSession::Open(context, product, cancel);
  TaskDetailService service(session.Host(), session.Session, WarningSink::For(warnings));
  TaskDetail loaded = service.LoadAsync(session.Product, reference, input.Fields, input.EntryLimit, cancel);
  return Present(context, result, json, loaded, input, warnings.Items);
}

ViewInput Prepare(const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines, bool json,
                  WarningList& warnings) {
  ViewInput input;
  input.Fields = TaskDetailColumns::Set().Select(fields);
  if (max_lines < 0) throw QueryException("--max-lines must be 0 (no limit) or more.");
  input.MaxLines = max_lines;
  const EffectiveLimit limit = QueryLimits::Default().Resolve(history_limit, json, "--history-limit");
  // Clamped means the request was above the maximum, and Requested then holds that value; for
  // example, 500 asked and 200 taken warns that the last 200 entries are shown.
  if (limit.Clamped) {
    const std::string take = std::to_string(limit.Take);
    // Items is guarded by the list's own Mutex.
    std::lock_guard lock(warnings.Mutex);
    warnings.Items.push_back("--history-limit " + std::to_string(*limit.Requested) + " is more than the maximum of " +
                             take + (json ? " for --json" : "") + "; showing the last " + take + " entries.");
  }
  input.EntryLimit = limit.Take;
  const std::string chosen(text::Trim(fields.value_or("")));
  // Empty sections are hidden for the default choice, for a choice starting with '+' and for 'all'
  // in any case; a plain list of keys shows even its empty sections.
  input.HideEmpty = chosen.empty() || chosen.front() == '+' || text::EqualsIgnoreCase(chosen, "all");
  return input;
}

int Present(const CliContext& context, const ParseResult& result, bool json, TaskDetail& task, const ViewInput& input,
            const std::vector<std::string>& warnings) {
  task.AsOf = context.Time().ToUtc();
  if (json) {
    result.Out() << json::Document(TaskDetailOutput::ToJson(task, input.Fields, warnings));
    return 0;
  }
  // Warnings go to standard error before the page, so standard output holds the page alone.
  TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings);
  TaskDetailOutput::Write(result.Out(), context.OutputPalette(), context.DetailWidth(), task, input.Fields,
                          input.MaxLines, input.HideEmpty);
  return 0;
}

}  // namespace zorv::TasksViewFlow
