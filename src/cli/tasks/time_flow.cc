/*
 * Runs the `tasks time` subcommands. Each one first parses its references; add and edit also check
 * their time values against the current instant. Then OpenAsync gives the session, a warning list
 * and the time service, one service call does the work, and Emit writes the JSON document or the
 * warnings and the text. The warning list lives on the heap, so the sink given to the service
 * keeps pointing at it when Opened is returned by value.
 */
#include "cli/tasks/time_flow.h"

#include <ostream>

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/tasks/time_output.h"
#include "core/context.h"
#include "core/tasks/task_reference.h"

namespace zorv::TasksTimeFlow {
namespace {

// Parses every record, in the order given, into a reference; delete and convert call it before
// OpenAsync.
std::vector<TimeEntryReference> References(const std::vector<std::string>& records) {
  std::vector<TimeEntryReference> references;
  for (const auto& record : records) references.push_back(TimeEntryReference::Parse(record));
  return references;
}

}  // namespace

Opened OpenAsync(const CliContext& context, const Text& product, const CancellationToken& cancel) {
  // Service starts null because it needs the warning list and the session that this same
  // initializer creates.
  Opened opened{TaskSession::Open(context, product, cancel), std::make_unique<WarningList>(), nullptr};
  opened.Service = std::make_unique<TaskTimeService>(opened.Session.Host(), opened.Session.Session,
                                                     WarningSink::For(*opened.Warnings));
  return opened;
}

// The caller builds document even when json is false; only the chosen output is written.
int Emit(const CliContext& context, const ParseResult& result, bool json, const Json& document,
         const std::vector<std::string>& warnings, const std::function<void(const RichTables::Console&)>& write) {
  if (json) {
    result.Out() << json::Document(document);
  } else {
    TaskWarnings::Write(result.Err(), context.ErrorPalette(), warnings);
    write(RichTables::CreateConsole(result.Out(), context.OutputPalette(), context.TableWidth()));
  }
  return ExitCodes::Success;
}

int ActiveAsync(const CliContext& context, const ParseResult& result, bool json, const Text& product,
                const CancellationToken& cancel) {
  Opened opened = OpenAsync(context, product, cancel);
  // An empty optional means no record is running; both output forms print that case.
  const std::optional<TimeEntry> entry = opened.Service->ActiveAsync(opened.Session.Product, cancel);
  // The clock is read after the service call, so the elapsed time of a running record reaches the
  // moment of output.
  const DateTimeOffset now = context.Time();
  return Emit(context, result, json, TaskTimeOutput::ActiveJson(entry, now), opened.Warnings->Items,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteActive(console, entry, now); });
}

int StopAsync(const CliContext& context, const ParseResult& result, bool json, const Text& product,
              const CancellationToken& cancel) {
  Opened opened = OpenAsync(context, product, cancel);
  // An empty optional means nothing was running; Emit still returns success.
  const std::optional<TimeEntry> entry = opened.Service->StopAsync(opened.Session.Product, cancel);
  const DateTimeOffset now = context.Time();
  return Emit(context, result, json, TaskTimeOutput::StopJson(entry, now), opened.Warnings->Items,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteStop(console, entry); });
}

int StartAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
               const Text& product, const CancellationToken& cancel) {
  const TaskReference reference = TaskReference::Parse(task);
  Opened opened = OpenAsync(context, product, cancel);
  const TimeStartResult started = opened.Service->StartAsync(opened.Session.Product, reference, cancel);
  const DateTimeOffset now = context.Time();
  // A reference to the list that the sink filled, taken after the service call.
  const std::vector<std::string>& warnings = opened.Warnings->Items;
  return Emit(context, result, json, TaskTimeOutput::StartJson(started, now, warnings), warnings,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteStart(console, started, now); });
}

int ListAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
              const ListOptions& options, const Text& product, const CancellationToken& cancel) {
  const TaskReference reference = TaskReference::Parse(task);
  const ListRequest request = options.Read(json);
  Opened opened = OpenAsync(context, product, cancel);
  // The option warnings replace the list's contents before the service call, so they are emitted
  // along with the service's.
  opened.Warnings->Items = request.Warnings;
  const TaskTimeList list = opened.Service->ListAsync(opened.Session.Product, reference, request.Page, cancel);
  const DateTimeOffset now = context.Time();
  // The command line for the next page; WriteList shows it only when there are more records.
  const std::string next = ListOptions::NextPageCommand(result, request.Page.Page + 1);
  const std::vector<std::string>& warnings = opened.Warnings->Items;
  return Emit(context, result, json, TaskTimeOutput::ListJson(list, now, warnings), warnings,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteList(console, list, now, next); });
}

int AddAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
             const TimeAddRequest& request, bool dry_run, const Text& product, const CancellationToken& cancel) {
  const TaskReference reference = TaskReference::Parse(task);
  // One instant serves the check, the service call and the output, so 'today' and the limit on
  // future ends mean the same thing in each.
  const DateTimeOffset now = context.Time();
  // Runs before OpenAsync, while no session exists yet.
  TaskTimeService::ReadNewTime(request, now);
  Opened opened = OpenAsync(context, product, cancel);
  const TimeChangeResult added =
      opened.Service->AddAsync(opened.Session.Product, reference, request, now, dry_run, cancel);
  const std::vector<std::string>& warnings = opened.Warnings->Items;
  return Emit(context, result, json, TaskTimeOutput::SaveJson(added, now, warnings), warnings,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteSave(console, added, now); });
}

int EditAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& record,
              const TimeEditRequest& request, bool dry_run, const Text& product, const CancellationToken& cancel) {
  const TimeEntryReference reference = TimeEntryReference::Parse(record);
  const DateTimeOffset now = context.Time();
  // Same order as add: the edit values are checked against now before the session opens.
  TaskTimeService::CheckEdit(request, now);
  Opened opened = OpenAsync(context, product, cancel);
  const TimeChangeResult changed =
      opened.Service->EditAsync(opened.Session.Product, reference, request, now, dry_run, cancel);
  const std::vector<std::string>& warnings = opened.Warnings->Items;
  return Emit(context, result, json, TaskTimeOutput::SaveJson(changed, now, warnings), warnings,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteSave(console, changed, now); });
}

int DeleteAsync(const CliContext& context, const ParseResult& result, bool json, const std::vector<std::string>& records,
                bool dry_run, const Text& product, const CancellationToken& cancel) {
  const std::vector<TimeEntryReference> references = References(records);
  Opened opened = OpenAsync(context, product, cancel);
  // With dry_run the result still lists the records; WriteDelete then words them as what would be
  // deleted.
  const TimeDeleteResult deleted = opened.Service->DeleteAsync(opened.Session.Product, references, dry_run, cancel);
  // Read after the delete, as in active and stop.
  const DateTimeOffset now = context.Time();
  const std::vector<std::string>& warnings = opened.Warnings->Items;
  return Emit(context, result, json, TaskTimeOutput::DeleteJson(deleted, now, warnings), warnings,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteDelete(console, deleted, now); });
}

int ConvertAsync(const CliContext& context, const ParseResult& result, bool json,
                 const std::vector<std::string>& records, bool billing, const Text& activities, bool dry_run,
                 const Text& product, const CancellationToken& cancel) {
  const std::vector<TimeEntryReference> references = References(records);
  Opened opened = OpenAsync(context, product, cancel);
  const TimeConvertResult converted =
      opened.Service->ConvertAsync(opened.Session.Product, references, billing, activities, dry_run, cancel);
  const DateTimeOffset now = context.Time();
  const std::vector<std::string>& warnings = opened.Warnings->Items;
  return Emit(context, result, json, TaskTimeOutput::ConvertJson(converted, now, warnings), warnings,
              [&](const RichTables::Console& console) { TaskTimeOutput::WriteConvert(console, converted, now); });
}

}  // namespace zorv::TasksTimeFlow
