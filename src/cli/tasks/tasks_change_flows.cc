/*
 * Runs the three change commands after parsing. Each run first checks what needs no server, then
 * opens a TaskSession for the product and calls the matching core service. It prints the result
 * either as one JSON document on the output stream, or as warnings on the error stream followed by
 * rich tables. Service warnings collect in a WarningList through WarningSink and are written only
 * after the service call returns. Every run shown returns ExitCodes::Success; rejected input
 * leaves by exception instead.
 */
#include "cli/tasks/tasks_change_flows.h"

#include <ostream>

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/output/rich_tables.h"
#include "cli/tasks/description_input.h"
#include "cli/tasks/task_create_output.h"
#include "cli/tasks/task_edit_output.h"
#include "cli/tasks/task_session.h"
#include "cli/tasks/task_status_output.h"
#include "cli/tasks/tasks_view_flow.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/tasks/task_create_service.h"
#include "core/tasks/task_edit_service.h"
#include "core/tasks/task_reference.h"
#include "core/tasks/warning_sink.h"
#include "util/json.h"

namespace zorv {
namespace {

// Tables go to result.Out() with the output palette and table width, while the warnings beside
// them use the error stream and the error palette.
RichTables::Console Console(const CliContext& context, const ParseResult& result) {
  return RichTables::CreateConsole(result.Out(), context.OutputPalette(), context.TableWidth());
}

}  // namespace

int TasksCreateFlow::RunAsync(const CliContext& context, const ParseResult& result, bool json,
                              const std::vector<TaskEditRequest>& requests,
                              const std::optional<std::string>& description,
                              const std::optional<std::string>& description_file,
                              const std::optional<std::string>& fields, const std::optional<int>& history_limit,
                              int max_lines, bool dry_run, const std::optional<std::string>& product,
                              const CancellationToken& cancel) {
  // Checking first, before the description is read and before a session opens, lets invalid
  // property requests fail without reading standard input or contacting the server.
  TaskCreateService::Check(requests);
  const std::optional<std::string> text =
      DescriptionInput::Read(context, description, "--description", description_file, "--description-file");
  WarningList warnings;
  // The view input is prepared before creation, so a bad --fields value fails before anything is
  // created. Its Fields and EntryLimit also go to CreateAsync.
  const TasksViewFlow::ViewInput view = TasksViewFlow::Prepare(fields, history_limit, max_lines, json, warnings);
  TaskSession opened = TaskSession::Open(context, product, cancel);
  TaskCreateService service(opened.Host(), opened.Session, WarningSink::For(warnings));
  TaskCreateResult created =
      service.CreateAsync(opened.Product, requests, text, view.Fields, view.EntryLimit, dry_run, cancel);
  // A dry run ends here with the preview and never calls TasksViewFlow::Present; created.Task is
  // dereferenced only after this branch.
  if (dry_run) {
    if (json) {
      result.Out() << json::Document(TaskCreateOutput::ToJson(created, warnings.Items));
    } else {
      TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
      TaskCreateOutput::Write(Console(context, result), created);
    }
    return ExitCodes::Success;
  }
  TaskDetail& task = *created.Task;
  if (!json)
    result.Err() << context.ErrorPalette().Green("Created") << ' '
                 << (task.Number ? "T" + std::to_string(*task.Number) : task.Id.value_or(Guid()).ToString()) << ".\n";
  // The new task is then shown as 'view' shows it, using the view settings prepared before
  // creation.
  return TasksViewFlow::Present(context, result, json, task, view, warnings.Items);
}

int TasksEditFlow::RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
                            const std::vector<TaskEditRequest>& requests,
                            const std::optional<std::string>& priority_reason, bool dry_run,
                            const std::optional<std::string>& product, const CancellationToken& cancel) {
  const TaskReference reference = TaskReference::Parse(task);
  // A GUID parses into a reference without a number and is refused here, before any check of the
  // requests or any session.
  if (!reference.Number) throw QueryException("Tasks are changed by task number (10211 or T10211), not by id.");
  // The priority reason is checked together with the requests, still without a server.
  TaskEditService::Check(requests, priority_reason);
  TaskSession opened = TaskSession::Open(context, product, cancel);
  WarningList warnings;
  TaskEditService service(opened.Host(), opened.Session, WarningSink::For(warnings));
  TaskEditResult edit = service.EditAsync(opened.Product, reference, requests, priority_reason, dry_run, cancel);
  // Edit prints dry runs and real changes the same way; dry_run only changes what EditAsync does.
  if (json) {
    result.Out() << json::Document(TaskEditOutput::ToJson(edit, warnings.Items));
  } else {
    TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
    TaskEditOutput::Write(Console(context, result), edit);
  }
  return ExitCodes::Success;
}

int TasksStatusFlow::RunAsync(const CliContext& context, const ParseResult& result, bool json,
                              const std::vector<std::string>& tasks, const TaskStatusRequest& request, bool dry_run,
                              const std::optional<std::string>& product, const CancellationToken& cancel) {
  std::vector<TaskReference> references;
  // Every argument is parsed before the check, so TaskStatusService::Check sees all references at
  // once, together with the request.
  for (const auto& task : tasks) references.push_back(TaskReference::Parse(task));
  TaskStatusService::Check(references, request);
  TaskSession opened = TaskSession::Open(context, product, cancel);
  WarningList warnings;
  TaskStatusService service(opened.Host(), opened.Session, WarningSink::For(warnings));
  TaskStatusResult status = service.SetAsync(opened.Product, references, request, dry_run, cancel);
  if (json) {
    result.Out() << json::Document(TaskStatusOutput::ToJson(status, warnings.Items));
  } else {
    TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings.Items);
    TaskStatusOutput::Write(Console(context, result), status);
  }
  return ExitCodes::Success;
}

}  // namespace zorv
