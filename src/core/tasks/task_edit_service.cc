/*
 * Edits one task. Check validates the typed requests without any network call. EditAsync then
 * plans each request into a PlannedChange with its names resolved, loads the task's current
 * values, sends one request per change in the given order, and reads the task again to report each
 * property's value before and after. Description changes go through their own PUT of HTML; an
 * append first fetches the stored HTML. Every other property goes through the modify-task command,
 * carrying one property change or the customer list. A dry run stops after loading, and warnings
 * go through the callback given at construction.
 */
#include "core/tasks/task_edit_service.h"

#include <algorithm>
#include <map>

#include "api/errors.h"
#include "api/generated/model_codec.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/query/json_read.h"
#include "core/tasks/html_text.h"
#include "core/tasks/task_change_support.h"
#include "core/tasks/task_detail_service.h"
#include "core/tasks/task_edit_planner.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// Both description keys bypass the property table and are sent by SendAsync's description path
// instead of as property changes.
bool IsDescription(const std::string& key) { return key == "description" || key == "append-description"; }

// Comma-joins items for messages: {"deadline", "type"} gives "deadline, type", and an empty list
// gives empty text.
std::string Joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

TaskEditService::TaskEditService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

// Runs before any lookup or network call, so usage errors surface first. The order of checks
// decides which message the user sees: an empty list, then duplicate keys, then description
// conflicts, then each value, then the priority reason.
void TaskEditService::Check(const std::vector<TaskEditRequest>& requests,
                            const std::optional<std::string>& priority_reason) {
  if (requests.empty())
    throw QueryException("Nothing to change. Name at least one property, for example --priority 1 or --clear deadline.");
  // All keys are counted first, so a set and a clear of the same property, e.g. --deadline
  // 2026-11-30 with --clear deadline, both count under "deadline" and are refused.
  std::map<std::string, int> count;
  for (const auto& request : requests) ++count[request.Key];
  for (const auto& request : requests)
    if (count[request.Key] > 1)
      throw QueryException("--" + request.Key +
                           " is given twice (set and cleared, or repeated). A property can be changed once per call.");
  // A clear of description also counts under "description", so clearing and appending in one call
  // is refused here as well.
  if (count.count("description") && count.count("append-description"))
    throw QueryException(
        "Use only one of --description (replace the description), --clear description (remove it) and "
        "--append-description (add to it) in a call.");
  for (const auto& request : requests) {
    // "customers" is not a row of the property table, so it skips Find and the value checks below.
    if (request.Key == "customers") continue;
    if (IsDescription(request.Key)) {
      // A missing value is a clear and is not checked here; only a given value that is blank is
      // refused.
      if (request.Value && text::IsBlank(*request.Value))
        throw QueryException("--" + request.Key + " needs text." +
                             (request.Key == "description" ? " Use --clear description to remove the description."
                                                           : ""));
      continue;
    }
    const TaskEditProperty& property = TaskEditPlanner::Find(request.Key);
    if (request.Value) {
      // The result is discarded: the call is made only so that an invalid value throws its
      // QueryException now, before anything is planned or sent.
      TaskEditPlanner::Convert(property, *request.Value);
    } else if (!property.Clearable) {
      throw QueryException(property.Option() + " cannot be cleared. Known to clear: " +
                           Joined(TaskEditProperties::ClearableKeys()) + ".");
    }
  }
  // A blank reason counts as none, so an empty --priority-reason without --priority is accepted.
  if (priority_reason && !text::IsBlank(*priority_reason) && !count.count("priority"))
    throw QueryException("--priority-reason only goes with --priority.");
}

TaskEditResult TaskEditService::EditAsync(const ResolvedProduct& product, const TaskReference& reference,
                                          const std::vector<TaskEditRequest>& requests,
                                          const std::optional<std::string>& priority_reason, bool dry_run,
                                          const CancellationToken& cancel) {
  // All planning, and so every name lookup, finishes before the first send. A bad value or name
  // therefore stops the run with nothing changed.
  Check(requests, priority_reason);
  if (!reference.Number) throw QueryException("Tasks are changed by task number (10211 or T10211).");
  // One LookupService serves the whole operation and is shared by all its requests, as PlanAsync
  // expects.
  LookupService lookups(session_, product.Id);
  std::vector<PlannedChange> planned;
  for (const auto& request : requests)
    planned.push_back(TaskEditPlanner::PlanAsync(lookups, request, priority_reason, cancel));

  // Only the detail fields of the requested properties are loaded, both for the first read and for
  // the read after the changes.
  const auto fields = TaskEditPlanner::ViewFields(requests);
  TaskDetailService loader(TaskChange::Host(host_), session_, warn_);
  const TaskDetail before = loader.LoadToChangeAsync(product, reference, fields, 0, cancel);
  // Every send needs the task's id, so a task without one ends the run before any change is made.
  if (!before.Id) throw ZorvApiException("The ZORV sent task " + reference.ToString() + " without an identifier.");

  TaskEditResult result{before, {}, dry_run};
  // Builds one record per planned change, taking Before from the task as first loaded. With a task
  // read again, After comes from it through the same reader. Without one (a dry run or a failed or
  // mismatched reread), After is the requested display, joined to the old text for an appended
  // description.
  auto records = [&](const TaskDetail* after) {
    for (const auto& change : planned) {
      TaskEditChange record{Outcome(change), change.Label, change.Before(before), "", !dry_run};
      record.After = after ? change.Before(*after) : AppendedText(change, record.Before);
      result.Changes.push_back(std::move(record));
    }
  };
  if (dry_run) {
    records(nullptr);
    return result;
  }

  std::vector<std::string> changed;
  // Changes are sent one at a time, and changed collects the keys of those that succeeded so a
  // later failure can name them.
  for (const auto& change : planned) {
    try {
      SendAsync(change, product, *before.Id, cancel);
    } catch (const ZorvApiException& e) {
      // A change whose answer was lost may have been made: "nothing" is then only true of the others.
      const std::string progress =
          !changed.empty() ? "Already changed: " + Joined(changed) + ". The remaining changes were not sent."
          : e.AnswerLost() ? "Nothing else was changed."
                           : "Nothing was changed.";
      // A 403 is explained with the permission phrase from the property table; any other error
      // gets the portal's message for a failed change.
      const std::string reason = e.StatusCode() == 403
                                     ? "You are not allowed to change this (" + change.Requires + " is needed)."
                                     : std::string(ZorvApiErrors::ForChange(e).what());
      throw TaskChange::Rewrap(e, "Could not change " + text::AsciiLower(change.Label) + " of " +
                                      reference.ToString() + ": " + reason + " " + progress);
    }
    // A key is added only after its send returned, so the change that threw is never listed as
    // changed.
    changed.push_back(Outcome(change));
  }

  // The changes are already made by this point, so a failed or mismatched reread only warns and
  // reports the requested values instead.
  try {
    TaskDetail again = loader.LoadAsync(product, reference, fields, 0, cancel);
    if (!TaskDetailService::IsNamed(again.Id, again.Number, {.Id = before.Id, .Number = reference.Number})) {
      // Another task's values would tell nothing about this one.
      warn_("The changes were sent, but the ZORV sent another task when " + reference.ToString() +
            " was read again; the values shown are the ones requested.");
      records(nullptr);
      return result;
    }
    // Task is replaced first, so the records read from the copy the result keeps.
    result.Task = std::move(again);
    records(&result.Task);
  } catch (const ZorvApiException& e) {
    warn_("The changes were sent, but the task could not be read again (" + std::string(e.what()) +
          "); the values shown are the ones requested.");
    records(nullptr);
  }
  return result;
}

void TaskEditService::SendAsync(const PlannedChange& change, const ResolvedProduct& product, const Guid& task_id,
                                const CancellationToken& cancel) {
  if (IsDescription(change.Key)) {
    // A change without Raw, i.e. a clear, sends empty text converted to HTML.
    const std::string text = change.Raw ? std::get<std::string>(*change.Raw) : std::string();
    models::UpdateTaskDescriptionRequestParameters body;
    // An append concatenates the new text's HTML after the stored HTML; a replace sends only the
    // new text's HTML.
    body.HtmlContent = change.Key == "append-description"
                           ? CurrentHtmlAsync(product, task_id, cancel) + HtmlText::FromPlainText(text)
                           : HtmlText::FromPlainText(text);
    body.ProductId = product.Id;
    session_->SendJsonAsync(
        [&](const ZorvApiClient& client) {
          return client.Api().Tasks().Item(task_id).Description().ToPutRequestInformation(body);
        },
        "Could not save the description.", cancel);
    return;
  }
  models::ModifyTaskCommand command;
  models::ModifyTaskRequestParameters& parameters = command.Parameters.emplace();
  parameters.ProductId = product.Id;
  parameters.TaskIds = std::vector<Guid>{task_id};
  // The priority reason travels only with a property change. For a customer change, absent entries
  // are dropped, so only present ids are sent.
  if (change.Property) {
    parameters.PropertyChanges = std::vector<models::TaskPropertyChange>{*change.Property};
    parameters.PriorityChangeDescription = change.PriorityReason;
  } else if (change.Customers) {
    std::vector<Guid> ids;
    for (const auto& id : *change.Customers)
      if (id) ids.push_back(*id);
    parameters.CustomerIds = std::move(ids);
  }
  const std::string label = text::AsciiLower(change.Label);
  std::optional<models::ModifyTaskResult> answer = session_->RunAsync(
      [&](const ZorvApiClient& client) { return client.Api().Tasks().Modifytask().PostAsync(command, {}, cancel); },
      "Could not change " + label + ".", cancel);
  // Only an answer reporting zero modified tasks warns; a missing answer does not.
  if (answer && answer->ModifiedCount == 0) warn_("The ZORV did not report a changed task for " + label + ".");
}

// Prefers the stored content, read as bytes through the codec. Without usable content, it builds
// HTML from the plain-text fallback, or from empty text when neither field is a string.
std::string TaskEditService::CurrentHtmlAsync(const ResolvedProduct& product, const Guid& task_id,
                                              const CancellationToken& cancel) {
  Json answer = session_->SendJsonAsync(
      [&](const ZorvApiClient& client) {
        return client.Api().Tasks().Item(task_id).Description().ToGetRequestInformation(
            [&](auto& config) { config.QueryParameters.ProductId = product.Id; });
      },
      "Could not load the description.", cancel);
  const Json* content = JsonRead::Property(answer, "content");
  if (content && content->is_string() && !content->get_ref<const std::string&>().empty()) {
    // A description that cannot be read is never rebuilt: appending to it would lose it.
    std::optional<models::Bytes> bytes = models::codec::ReadBytes(*content);
    std::string html = bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    // If Repair changes the text, the bytes were not valid UTF-8, and the content is refused
    // rather than altered.
    if (!bytes || utf8::Repair(html) != html)
      throw ZorvApiException("The ZORV sent a description that is not readable text.");
    return html;
  }
  const Json* fallback = JsonRead::Property(answer, "plainTextFallback");
  return HtmlText::FromPlainText(fallback && fallback->is_string() ? fallback->get_ref<const std::string&>()
                                                                   : std::string());
}

// With current "a" and display "b" the result is "a\nb"; an empty current gives "b", and an empty
// display gives "a". Other keys return the requested display as it is.
std::string TaskEditService::AppendedText(const PlannedChange& change, const std::string& current) {
  if (change.Key != "append-description") return change.Display;
  if (current.empty()) return change.Display;
  if (change.Display.empty()) return current;
  return current + "\n" + change.Display;
}

// Maps append-description to description, so the result records and the already-changed list name
// the property that actually changed.
std::string TaskEditService::Outcome(const PlannedChange& change) {
  return change.Key == "append-description" ? "description" : change.Key;
}

}  // namespace zorv
