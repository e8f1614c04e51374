/*
 * Creates one task in a product and checks the result by reading it back. CreateAsync runs Check,
 * then plans every request through TaskEditPlanner against the product's lookups; a dry run
 * returns those plans without sending anything. Otherwise SaveAsync posts the planned values and
 * returns the new id and number, a separate PUT saves the description, and TaskDetailService loads
 * the task with the caller's fields plus those the plans need. Each planned value is then compared
 * with its read-back text through SameValue, and a mismatch becomes a warning rather than an
 * error. Failures after the save are rewrapped so the message says the task already exists.
 */
#include "core/tasks/task_create_service.h"

#include <algorithm>
#include <cctype>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/query/json_read.h"
#include "core/tasks/html_text.h"
#include "core/tasks/task_change_support.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/task_detail_service.h"
#include "core/tasks/task_edit_planner.h"
#include "core/tasks/task_reference.h"
#include "util/text.h"

namespace zorv {

// host_ goes through TaskChange::Host when the task is read back; session_ carries every request,
// and warn_ receives the warnings of both this service and the detail loader.
TaskCreateService::TaskCreateService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

// Throws QueryException before any request is made. The name rule is checked first, so a request
// list without --name fails on that even when other values are bad too.
void TaskCreateService::Check(const std::vector<TaskEditRequest>& requests) {
  if (std::none_of(requests.begin(), requests.end(), [](const TaskEditRequest& r) { return r.Key == "name"; }))
    throw QueryException("A task needs a name. Use --name \"...\".");
  for (const auto& request : requests) {
    // A request without a value is a clear, and a task that does not exist yet has nothing to
    // clear.
    if (!request.Value) throw QueryException("--" + request.Key + " has no value to remove on a new task.");
    // Customer lists are not run through the converter; SaveAsync takes them from the planned ids
    // instead.
    if (request.Key == "customers") continue;
    // The converted value is discarded: the call is made only for what Find and Convert throw on
    // an unknown key or a value that does not convert.
    TaskEditPlanner::Convert(TaskEditPlanner::Find(request.Key), *request.Value);
  }
}

TaskCreateResult TaskCreateService::CreateAsync(const ResolvedProduct& product,
                                                const std::vector<TaskEditRequest>& requests,
                                                const std::optional<std::string>& description,
                                                const std::vector<Column<TaskDetail>>& fields, int history_limit,
                                                bool dry_run, const CancellationToken& cancel) {
  // Check runs again here, so callers that skip it still get usage errors before any lookup or
  // save.
  Check(requests);
  LookupService lookups(session_, product.Id);
  TaskCreateResult result;
  // Plans are made in request order, with no existing task passed to the planner.
  for (const auto& request : requests)
    result.Properties.push_back(TaskEditPlanner::PlanAsync(lookups, request, std::nullopt, cancel));
  // A description that is only whitespace counts as none, so no PUT is sent for it.
  result.HasDescription = description && !text::IsBlank(*description);
  result.DryRun = dry_run;
  // A dry run returns the plans with Task left empty.
  if (dry_run) return result;

  // The number is preferred for the reference; a number of 0 or below makes the reference use the
  // id.
  auto [id, number] = SaveAsync(product, result.Properties, cancel);
  // A number the portal should never send still names the new task: by its id.
  const TaskReference reference = number > 0 ? TaskReference::ForNumber(number) : TaskReference::ForId(id);
  // The description is saved only after the task exists, so a failure here cannot undo the
  // creation.
  if (result.HasDescription) {
    models::UpdateTaskDescriptionRequestParameters body;
    body.HtmlContent = HtmlText::FromPlainText(*description);
    body.ProductId = product.Id;
    try {
      session_->SendJsonAsync(
          [&](const ZorvApiClient& client) {
            return client.Api().Tasks().Item(id).Description().ToPutRequestInformation(body);
          },
          "Could not save the description.", cancel);
    } catch (const ZorvApiException& e) {
      // The rewrapped message names the created task, so the user knows it exists even though this
      // step failed.
      throw TaskChange::Rewrap(e, "Task " + reference.ToString() +
                                      " was created, but its description could not be saved: " +
                                      ZorvApiErrors::ForChange(e).what());
    }
  }

  // Fields that the plans need for checking are loaded even when the caller did not ask to show
  // them.
  std::vector<Column<TaskDetail>> needed = TaskEditPlanner::ViewFields(requests);
  std::vector<Column<TaskDetail>> load;
  // Walking the detail set instead of the two lists keeps the set's order and adds each key once;
  // for example, "status" asked for by both lists still loads one column.
  for (const auto& column : TaskDetailColumns::Set().Columns()) {
    auto named = [&](const Column<TaskDetail>& c) { return c.Key == column.Key; };
    if (std::any_of(fields.begin(), fields.end(), named) || std::any_of(needed.begin(), needed.end(), named))
      load.push_back(column);
  }
  try {
    TaskDetailService loader(TaskChange::Host(host_), session_, warn_);
    // result.Task is set before the identity check because the check reads the id and number from
    // it.
    result.Task = loader.LoadAsync(product, reference, load, history_limit, cancel);
    // Another task's values would be shown, and checked, as the new one's.
    if (!TaskDetailService::IsNamed(result.Task->Id, result.Task->Number, {.Id = id, .Number = reference.Number}))
      throw ZorvApiException("The ZORV sent another task.");
  } catch (const ZorvApiException& e) {
    // A read-back failure does not undo the creation: the message says the task exists and gives
    // the command that shows it.
    throw TaskChange::Rewrap(e, "Task " + reference.ToString() + " was created, but it could not be read back: " +
                                    e.what() + " Show it with: zorv tasks view " + reference.ToString());
  }

  for (const auto& change : result.Properties) {
    // Changes without display text cannot be compared, and both description keys are left out of
    // the comparison.
    if (change.Display.empty() || change.Key == "description" || change.Key == "append-description") continue;
    // The text compared is what change.Before gives for the read-back task.
    if (!SameValue(change, change.Before(*result.Task)))
      warn_(change.Label + " was not set; the ZORV ignored it (" + change.Requires + " may be missing).");
  }
  return result;
}

// Builds one SaveTaskCommand whose task carries the product id, the name, the customer ids and
// every other planned value under its portal name; a change that matches none of these is not
// sent.
std::pair<Guid, int> TaskCreateService::SaveAsync(const ResolvedProduct& product,
                                                  const std::vector<PlannedChange>& changes,
                                                  const CancellationToken& cancel) {
  models::SaveTaskCommand command;
  models::TaskObject& task = command.Task.emplace();
  task.ProductID = product.Id;
  for (const auto& change : changes) {
    if (change.Key == "customers") {
      std::vector<Guid> ids;
      // Null customer ids are dropped, and a change with no list at all saves an empty list.
      for (const auto& id : change.Customers.value_or(std::vector<std::optional<Guid>>{}))
        if (id) ids.push_back(*id);
      task.CustomerIds = std::move(ids);
    } else if (change.Key == "name") {
      // Raw must hold a string here: value() throws on an empty Raw, and std::get throws
      // bad_variant_access on another type.
      task.TaskName = std::get<std::string>(change.Raw.value());
    } else if (change.ZorvName) {
      std::string name = *change.ZorvName;
      // The portal name is sent with its first letter in lower case, so "Severity" becomes the key
      // "severity".
      name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
      task.AdditionalData[name] = TaskEditPlanner::ToNode(change.Raw);
    }
  }
  Json answer;
  try {
    answer = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) { return client.Api().Tasks().Savetask().ToPostRequestInformation(command); },
        "Could not create the task.", cancel);
  } catch (const ZorvApiException& e) {
    // A 403 gets its own message that names the CreateTask claim; any other failure goes through
    // ZorvApiErrors::ForChange.
    if (e.StatusCode() == 403)
      throw TaskChange::Rewrap(e, "You are not allowed to create tasks in this product (the claim CreateTask is needed).");
    throw ZorvApiErrors::ForChange(e);
  }
  std::optional<Guid> id = JsonRead::Id(answer, "taskID");
  std::optional<int> number = JsonRead::Int(answer, "taskNumber");
  // Both values are required, because without them the new task could be neither named nor read
  // back.
  if (!id || !number) throw ZorvApiException("The ZORV created a task but did not say which one.");
  return {*id, *number};
}

// An empty read-back text always counts as not set. A deadline counts as set whenever any text is
// shown. Other values are compared without regard to case, so a planned "high" matches a shown
// "High".
bool TaskCreateService::SameValue(const PlannedChange& change, const std::string& shown) {
  if (shown.empty()) return false;
  if (change.Key == "deadline") return true;
  return text::EqualsIgnoreCase(change.Display, shown);
}

}  // namespace zorv
