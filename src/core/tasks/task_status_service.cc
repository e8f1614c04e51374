/*
 * Sets the status of one or more tasks, named by number, with a single modify request. SetAsync
 * validates the options, resolves the status and the closed-in version, and loads each distinct
 * task once with the fields Fields names. CheckRequirements then refuses the whole batch before
 * anything is sent. A dry run stops there. Otherwise SendAsync posts one command for all ids, the
 * tasks are read again by id, and Row pairs each before with its after. Row falls back to the
 * requested values when the read-back fails or returns another task.
 */
#include "core/tasks/task_status_service.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/tasks/html_text.h"
#include "core/tasks/task_change_support.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/task_detail_service.h"
#include "core/tasks/task_edit_planner.h"
#include "util/text.h"

namespace zorv {
namespace {

// These are attribute ids. A task that carries one is subject to the matching status requirement;
// CheckRequirements only tests whether the id is in the list.
constexpr int kNeedsChangelog = 10010;
constexpr int kNeedsBillingHours = 10030;

// Empty text becomes no value, so a missing status or version is absent in a row rather than "".
std::optional<std::string> Present(const std::string& text) {
  return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// A task without a number is labelled just "T".
std::string Label(const TaskDetail& task) { return "T" + (task.Number ? std::to_string(*task.Number) : ""); }

bool Has(const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); }

}  // namespace

TaskStatusService::TaskStatusService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

const std::vector<Column<TaskDetail>>& TaskStatusService::Fields() {
  // Built once on the first call and shared afterwards. The three keys are taken from
  // TaskDetailColumns in this order, and a key not found there simply adds nothing.
  static const std::vector<Column<TaskDetail>> fields = [] {
    std::vector<Column<TaskDetail>> f;
    for (const char* key : {"status", "closed-in", "worked"})
      for (const auto& column : TaskDetailColumns::Set().Columns())
        if (column.Key == key) f.push_back(column);
    // Makes the loader fetch what the requirement check reads.
    f.push_back(Column<TaskDetail>::Create(
        "status-requirements", "Requirements", [](const TaskDetail&) { return std::optional<std::string>(""); },
        false, 0, {"task-attributes", "changelogs", "billing"}));
    return f;
  }();
  return fields;
}

void TaskStatusService::Check(const std::vector<TaskReference>& references, const TaskStatusRequest& request) {
  // Runs before any request. numbers keeps only distinct task numbers, so "5 T5" counts as one
  // task for the worked-time rule below.
  if (references.empty()) throw QueryException("Name at least one task by its number (10211 or T10211).");
  std::set<int> numbers;
  for (const auto& reference : references) {
    // SetAsync later dereferences Number on every reference, so it relies on this refusal of ids.
    if (!reference.Number) throw QueryException("Tasks are changed by task number (10211 or T10211), not by id.");
    numbers.insert(*reference.Number);
  }
  if (request.Comment && text::IsBlank(*request.Comment)) throw QueryException("--comment needs text.");
  if (request.ClosedIn && text::IsBlank(*request.ClosedIn))
    throw QueryException("--closed-in needs a version (name or number).");
  if (request.Worked && request.AddWorked)
    throw QueryException("Use either --worked (the total hours) or --add-worked (hours on top of the total), not both.");
  // Worked time is the total of one task, so it is allowed only when the distinct numbers collapse
  // to one.
  if ((request.Worked || request.AddWorked) && numbers.size() > 1)
    throw QueryException("The worked time can only be set for one task at a time (it is the total of that task).");
  // These calls only check that the hours parse; SetAsync parses them again after the tasks are
  // loaded.
  if (request.Worked) ParseHours(*request.Worked, "--worked");
  if (request.AddWorked) ParseHours(*request.AddWorked, "--add-worked");
}

int TaskStatusService::ParseHours(const std::string& text, std::string_view option) {
  return TaskEditPlanner::WholeHours(text, option);
}

TaskStatusResult TaskStatusService::SetAsync(const ResolvedProduct& product,
                                             const std::vector<TaskReference>& references,
                                             const TaskStatusRequest& request, bool dry_run,
                                             const CancellationToken& cancel) {
  Check(references, request);
  LookupService lookups(session_, product.Id);
  // The statuses are fetched first so that the error for a missing --to can list them.
  std::vector<TaskStatusInfo> statuses = lookups.StatusesAsync(cancel);
  if (!request.Status || text::IsBlank(*request.Status))
    throw QueryException("Which status? Use --to <status>. " + LookupService::DescribeStatuses(statuses));
  const TaskStatusInfo status = lookups.ResolveStatusAsync(*request.Status, "--to", cancel);
  std::optional<int> version_id;
  std::string closed_in;
  if (request.ClosedIn) {
    // The version is resolved before any task is loaded, so a bad --closed-in fails early. Its id
    // goes into the request and its name into the result.
    LookupItem<int> version = lookups.ResolveNamedCustomValueAsync(
        models::CustomValueType::Version, std::string(text::Trim(*request.ClosedIn)), "--closed-in", cancel);
    version_id = version.Id;
    closed_in = version.Name;
  }

  TaskDetailService loader(TaskChange::Host(host_), session_, warn_);
  std::vector<TaskDetail> befores;
  std::set<int> loaded;
  // loaded skips repeated numbers, so "T5 5" loads and changes task 5 once, and befores keeps the
  // order in which numbers were first seen.
  for (const auto& reference : references)
    if (loaded.insert(*reference.Number).second)
      befores.push_back(loader.LoadToChangeAsync(product, reference, Fields(), 0, cancel));
  // All loaded tasks are checked before anything is sent, so one failing task blocks the whole
  // batch.
  CheckRequirements(status, befores);

  std::optional<int> worked;
  if (request.Worked) worked = ParseHours(*request.Worked, "--worked");
  if (request.AddWorked) {
    // front() is the only distinct task, because Check allowed --add-worked just for one; a task
    // without worked hours counts as 0. The sum is taken in 64 bits so the limit check cannot
    // itself overflow. For example, 3 added to 2147483646 gives 2147483649, which is refused.
    const int64_t sum = int64_t{ParseHours(*request.AddWorked, "--add-worked")} + befores.front().WorkedHours.value_or(0);
    if (sum > std::numeric_limits<int32_t>::max())
      throw QueryException("'" + *request.AddWorked +
                           "' is not a whole number of hours for --add-worked. Use 3 or 3h.");
    worked = static_cast<int>(sum);
  }
  const std::string comment = request.Comment ? std::string(text::Trim(*request.Comment)) : std::string();

  // The result carries the resolved status and the trimmed comment, not the text as typed.
  TaskStatusResult result{status, {}, comment, request.AppendToDescription, closed_in, worked, dry_run};
  // In a dry run each task is passed as its own after with read_back false, so Row fills the after
  // side from the requested values.
  if (dry_run) {
    for (const auto& before : befores)
      result.Tasks.push_back(Row(before, before, status, worked, closed_in, false));
    return result;
  }

  SendAsync(product, befores, status, request, comment, version_id, worked, cancel);

  std::vector<TaskDetail> afters;
  bool read_back = true;
  try {
    // Tasks are read back by id with the same fields. A ZorvApiException on any one read discards
    // all of the reads.
    for (const auto& before : befores)
      afters.push_back(loader.LoadAsync(product, TaskReference::ForId(before.Id.value_or(Guid())), Fields(), 0, cancel));
  } catch (const ZorvApiException& e) {
    warn_("The status was set, but the tasks could not be read again (" + std::string(e.what()) +
          "); the values shown are the ones requested.");
    // afters takes the befores so the indexed loop below stays in range; Row ignores them because
    // read_back is false.
    afters = befores;
    read_back = false;
  }
  for (size_t i = 0; i < befores.size(); ++i) {
    const TaskDetail& before = befores[i];
    // IsNamed compares the returned task with the id and number loaded before. A mismatch warns,
    // and that row falls back to the requested values.
    const bool same =
        !read_back || TaskDetailService::IsNamed(afters[i].Id, afters[i].Number, {.Id = before.Id, .Number = before.Number});
    if (!same) {
      // The warning names the task by number when it has one, and by id otherwise.
      const TaskReference named = before.Number ? TaskReference::ForNumber(*before.Number)
                                                : TaskReference::ForId(before.Id.value_or(Guid()));
      warn_("The status was set, but the ZORV sent another task when " + named.ToString() +
            " was read again; the values shown for it are the ones requested.");
    }
    // A row uses the read-back task only when all reads succeeded and this task matched.
    result.Tasks.push_back(Row(before, same ? afters[i] : before, status, worked, closed_in, read_back && same));
  }
  return result;
}

void TaskStatusService::CheckRequirements(const TaskStatusInfo& status, const std::vector<TaskDetail>& tasks) {
  // Every failing task is collected before throwing, so one error lists them all, e.g. "T5 needs a
  // changelog entry, T7 needs billing hours". A requirement applies only when the status asks for
  // it and the task carries the matching attribute. Any existing entry meets it.
  std::string problems;
  for (const auto& task : tasks) {
    if (status.RequiresChangelog && Has(task.AttributeIds, kNeedsChangelog) && task.Changelogs.empty())
      problems += (problems.empty() ? "" : ", ") + Label(task) + " needs a changelog entry";
    if (status.RequiresBillingHour && Has(task.AttributeIds, kNeedsBillingHours) && task.Billing.empty())
      problems += (problems.empty() ? "" : ", ") + Label(task) + " needs billing hours";
  }
  if (!problems.empty())
    throw ZorvApiException("Cannot set the status " + status.Name + ": " + problems +
                               ". Add the entry in the ZORV first (zorv cannot create changelogs or billing hours yet).",
                           400);
}

void TaskStatusService::SendAsync(const ResolvedProduct& product, const std::vector<TaskDetail>& tasks,
                                  const TaskStatusInfo& status, const TaskStatusRequest& request,
                                  const std::string& comment, std::optional<int> version_id,
                                  std::optional<int> worked, const CancellationToken& cancel) {
  models::ModifyTaskCommand command;
  // emplace creates the optional parameters in place; the returned reference is filled in below.
  models::ModifyTaskRequestParameters& parameters = command.Parameters.emplace();
  parameters.ProductId = product.Id;
  models::TaskStatusChangeRequest& change = parameters.StatusChange.emplace();
  change.AppendToDescription = request.AppendToDescription;
  change.ClosedWithVersion = version_id;
  // An empty comment leaves Comment unset; a given comment is converted from plain text to HTML.
  if (!comment.empty()) change.Comment = HtmlText::FromPlainText(comment);
  change.NewStatus = status.Id;
  // Without --worked or --add-worked, worked is empty and WorkedTime stays unset.
  change.WorkedTime = worked;
  std::vector<Guid> ids;
  std::string labels;
  // ids and labels follow task order; the labels serve only the error messages below.
  for (const auto& task : tasks) {
    ids.push_back(task.Id.value_or(Guid()));
    labels += (labels.empty() ? "" : ", ") + Label(task);
  }
  parameters.TaskIds = std::move(ids);
  std::optional<models::ModifyTaskResult> answer;
  try {
    answer = session_->RunAsync(
        [&](const ZorvApiClient& client) { return client.Api().Tasks().Modifytask().PostAsync(command, {}, cancel); },
        "Could not set the status.", cancel);
  } catch (const ZorvApiException& e) {
    const std::string prefix = "Could not set the status of " + labels + ": ";
    // Sent with its answer lost, the one request may have changed every task.
    if (e.AnswerLost()) throw TaskChange::Rewrap(e, prefix + ZorvApiErrors::ForChange(e).what());
    // Any failure other than a lost answer is treated as a refused request, so the message adds
    // that nothing was changed. A 403 gets a message naming the claim that is needed.
    const std::string reason = e.StatusCode() == 403
                                   ? "You are not allowed to set the status (the claim SetTaskStatus is needed)."
                                   : std::string(e.what());
    throw TaskChange::Rewrap(e, prefix + reason + " Nothing was changed.");
  }
  // A reported count of zero only warns; the read-back still runs and shows what the server now
  // holds.
  if (answer && answer->ModifiedCount == 0) warn_("The ZORV did not report a changed task.");
}

TaskStatusTask TaskStatusService::Row(const TaskDetail& before, const TaskDetail& after, const TaskStatusInfo& status,
                                      std::optional<int> worked, const std::string& closed_in, bool read_back) {
  // The before side always comes from before. The after side comes from the read-back task only
  // when read_back is true.
  TaskStatusTask row;
  row.Id = before.Id.value_or(Guid());
  row.Number = before.Number;
  row.Name = before.Name;
  row.Before = Present(before.Status);
  row.WorkedBefore = before.WorkedHours;
  row.ClosedInBefore = Present(before.ClosedIn);
  if (read_back) {
    row.After = Present(after.Status);
    row.WorkedAfter = after.WorkedHours;
    row.ClosedInAfter = Present(after.ClosedIn);
  } else {
    // Otherwise the after side takes the requested status, the requested hours (or the old ones if
    // none were requested) and the requested version.
    row.After = Present(status.Name);
    row.WorkedAfter = worked ? worked : before.WorkedHours;
    // closed_in is "" when no --closed-in was given, so ClosedInAfter keeps the before value.
    row.ClosedInAfter = closed_in.empty() ? row.ClosedInBefore : Present(closed_in);
  }
  return row;
}

}  // namespace zorv
