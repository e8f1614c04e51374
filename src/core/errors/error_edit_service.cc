/*
 * Runs the edit command: it checks the options, turns each requested value into an id and a
 * display text once, loads every named error, and plans for each error which asked-for properties
 * would change. Unless this is a dry run, each property is then sent as one batch request for only
 * the errors whose value differs, and the first refusal stops the run with a list of what was
 * already changed. One LookupService serves both the option lookups and the loader. The `first`
 * and `comment_sent` flags track which request carried the comment. After any change, the errors
 * are read back by id, so that planned values are replaced by stored ones and accepted but
 * unstored changes are counted.
 */
#include "core/errors/error_edit_service.h"

#include <algorithm>
#include <exception>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_errors.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/errors/error_batch_load.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_detail_service.h"
#include "core/errors/error_enums.h"
#include "core/lookup/lookup_service.h"
#include "core/query/json_read.h"
#include "core/tasks/task_change_support.h"
#include "core/tasks/task_detail_service.h"
#include "core/tasks/task_reference.h"
#include "util/text.h"

namespace zorv {
namespace {

using Batch = models::BatchApplicationErrorMutationResult;

// The separator goes only between items: {"a", "b"} with ", " gives "a, b", and an empty list
// gives "".
std::string Joined(const std::vector<std::string>& items, const char* separator) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : separator) + item;
  return out;
}

// Returns the item's first change for `property`, or nullptr when no change was planned for it.
// Changes treats that case as unchanged.
const ErrorEditChange* ChangeOf(const ErrorEditItem& item, const std::string& property) {
  for (const auto& change : item.Changes)
    if (change.Property == property) return &change;
  return nullptr;
}

// True only when a change is planned and its Before differs from its After, so a property that
// already holds the new value is not sent.
bool Changes(const ErrorEditItem& item, const std::string& property) {
  const ErrorEditChange* change = ChangeOf(item, property);
  return change && change->Changed();
}

// Label(90) is "E90"; with no number the result is just "E".
std::string Label(std::optional<int> number) { return "E" + (number ? std::to_string(*number) : std::string()); }

}  // namespace

ErrorEditService::ErrorEditService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

// Built once, on the first call. The first load and the read-back use the same selection, so Value
// reads the same fields before and after the edit.
const std::vector<Column<ErrorDetail>>& ErrorEditService::Fields() {
  static const std::vector<Column<ErrorDetail>> fields =
      ErrorDetailColumns::All().Select("status,fixed-in,type,component,developer,task,exception");
  return fields;
}

// Runs before any request is sent, so bad options fail without network traffic. The order of the
// checks decides which message the user sees when several rules are broken.
void ErrorEditService::Check(const std::vector<ErrorReference>& references, const ErrorEditRequest& r) {
  if (references.empty()) throw QueryException("Name at least one error by its number (90 or E90).");
  if (r.FixedIn && !r.Status)
    throw QueryException(
        "--fixed-in goes with --status: it is the version the error was fixed with when its status is set.");
  if (r.Status) {
    // The parsed value is thrown away: the call exists only so an unknown text throws here.
    // EditAsync parses the option again to use it.
    ErrorEnums::Parse(ErrorEnums::Statuses(), *r.Status, "--status");
  } else if (!r.Type && !r.Developer && !r.Component && !r.Task && !r.ClearDeveloper && !r.ClearComponent &&
             !r.ClearTask) {
    throw QueryException(
        "Nothing to change. Give --status, --type, --developer, --component, --task or --clear (to add a comment "
        "only, use 'zorv errors comment').");
  }
  if (r.Type) ErrorEnums::Parse(ErrorEnums::Types(), *r.Type, "--type");
  if (r.Developer && r.ClearDeveloper) throw QueryException("Use either --developer or --clear developer, not both.");
  if (r.Component && r.ClearComponent) throw QueryException("Use either --component or --clear component, not both.");
  if (r.Task) {
    if (r.ClearTask) throw QueryException("Use either --task or --clear task, not both.");
    TaskReference::Parse(*r.Task);
  }
  if (r.Comment && text::IsBlank(*r.Comment)) throw QueryException("--comment needs text.");
  // A comment needs a step whose request has a comment member. With only --task or --clear task,
  // the task step is the only one left, and its body carries no comment.
  if (r.Comment && !r.Status && !r.Type && !r.Developer && !r.Component && !r.ClearDeveloper && !r.ClearComponent)
    throw QueryException(
        "--comment does not go with --task or --clear task alone: the ZORV writes no comment for the task link. Use "
        "'zorv errors comment' for the comment.");
}

// Before comes from the loaded error and After from the plan, or from the reloaded error after a
// real edit. Any other property name, "developer" included, falls through to the developers joined
// by ", ", which is "" when there are none.
std::string ErrorEditService::Value(const ErrorDetail& error, const std::string& property) {
  if (property == "status") return error.Status;
  if (property == "fixed-in") return error.FixedIn;
  if (property == "type") return error.Type;
  if (property == "component") return error.Component;
  if (property == "task") {
    // The label comes first. An id with no label gives a placeholder text, so a clear ("") still
    // counts as a change there. No task at all gives "".
    if (std::string label = error.TaskLabel(); !label.empty()) return label;
    return error.TaskId ? "(a task you cannot see)" : "";
  }
  return Joined(error.Developers, ", ");
}

// A missing id becomes a default Guid. `properties` and `planned` are paired by index, so both
// arrays must keep the same order, which is the sending order in EditAsync. Only set optionals add
// a change, so a clear ("") adds one while an absent option adds none. For example, Status "Fixed"
// with Developer "" gives two changes: status first, then developer.
ErrorEditItem ErrorEditService::Plan(const ErrorDetail& error, const ErrorEditPlan& plan) {
  ErrorEditItem item{error.Id.value_or(Guid()), error.Number, error.Title(), {}};
  const std::pair<const char*, const char*> properties[] = {{"status", "Status"},   {"fixed-in", "Fixed in"},
                                                            {"type", "Type"},       {"component", "Component"},
                                                            {"developer", "Developer"}, {"task", "Task"}};
  const std::optional<std::string>* planned[] = {&plan.Status,    &plan.FixedIn,   &plan.Type,
                                                 &plan.Component, &plan.Developer, &plan.Task};
  for (size_t i = 0; i < std::size(properties); ++i)
    if (*planned[i])
      item.Changes.push_back({properties[i].first, properties[i].second, Value(error, properties[i].first), **planned[i]});
  return item;
}

// With key "type" and changed {"status"}, the message is "Could not change the type: <detail>
// Already changed: status.". With nothing changed and a lost answer, it ends with " Nothing else
// was changed.".
ZorvApiException ErrorEditService::Refused(const std::string& key, const std::string& detail,
                                           const std::vector<std::string>& changed, const ZorvApiException* cause) {
  // A step whose answer was lost may have been made: "nothing" is then only true of the others.
  const std::string nothing = cause && cause->AnswerLost() ? " Nothing else was changed." : " Nothing was changed.";
  const std::string tail = changed.empty() ? nothing : " Already changed: " + Joined(changed, ", ") + ".";
  const std::string message = "Could not change the " + key + ": " + detail + tail;
  if (!cause) return ZorvApiException(message);
  return cause->Rewrapped(message);
}

ErrorEditResult ErrorEditService::EditAsync(const ResolvedProduct& product,
                                            const std::vector<ErrorReference>& references,
                                            const ErrorEditRequest& request, bool dry_run,
                                            const CancellationToken& cancel) {
  // Validation comes first, so a bad option never starts a lookup.
  Check(references, request);
  // This object is shared, so the loader at 258 reuses the lists these lookups fill.
  const auto lookups = std::make_shared<LookupService>(session_, product.Id);
  ErrorEditPlan plan;
  std::optional<models::ApplicationErrorStatus> status;
  std::optional<models::ApplicationErrorType> type;
  if (request.Status) {
    // The plan holds the spaced text from StatusText, so it can be compared with Value of the
    // loaded error.
    status = ErrorEnums::Parse(ErrorEnums::Statuses(), *request.Status, "--status");
    plan.Status = ErrorEnums::StatusText(*status);
  }
  if (request.Type) {
    type = ErrorEnums::Parse(ErrorEnums::Types(), *request.Type, "--type");
    plan.Type = ErrorEnums::TypeText(*type);
  }
  std::optional<int> version, component;
  if (request.FixedIn) {
    // The plan takes the portal's name for the version, not the typed text, so the comparison uses
    // the stored spelling.
    LookupItem<int> item =
        lookups->ResolveNamedCustomValueAsync(models::CustomValueType::Version, *request.FixedIn, "--fixed-in", cancel);
    version = item.Id;
    plan.FixedIn = item.Name;
  }
  if (request.Component) {
    LookupItem<int> item = lookups->ResolveNamedCustomValueAsync(models::CustomValueType::Component,
                                                                *request.Component, "--component", cancel);
    component = item.Id;
    plan.Component = item.Name;
  } else if (request.ClearComponent) {
    // A clear leaves `component` empty and plans "", so its step sends a body with no component.
    plan.Component = "";
  }
  std::optional<Guid> developer;
  if (request.Developer) {
    // One typed name gives one resolved id. If the portal returns no name for that id, the typed
    // text is shown instead.
    developer = lookups->ResolveUsersAsync({*request.Developer}, "--developer", cancel)->front();
    const auto names = lookups->UserNamesAsync({*developer}, cancel);
    auto it = names.find(*developer);
    plan.Developer = it == names.end() ? *request.Developer : it->second;
  } else if (request.ClearDeveloper) {
    plan.Developer = "";
  }
  std::optional<Guid> task;
  if (request.Task) {
    TaskDetailService tasks(TaskChange::Host(host_), session_, warn_);
    TaskDetail loaded;
    try {
      // The task is loaded with no fields and limit 0, only for its id, number and name. A 404 is
      // reported as an error in the --task option.
      loaded = tasks.LoadAsync(product, TaskReference::Parse(*request.Task), {}, 0, cancel);
    } catch (const ZorvApiException& e) {
      if (e.StatusCode() == 404) throw QueryException("--task: " + std::string(e.what()));
      throw;
    }
    // A task that comes back without an id cannot be linked, so the edit stops here.
    if (!loaded.Id) throw QueryException("--task: the ZORV did not send task " + *request.Task + ".");
    task = loaded.Id;
    plan.Task = ObjectLabel::Create("T", loaded.Number, loaded.Name);
  } else if (request.ClearTask) {
    plan.Task = "";
  }

  ErrorDetailService loader(TaskChange::Host(host_), session_, warn_);
  loader.ShareLookups(lookups);  // the lists --fixed-in and --component were found in
  const std::vector<ErrorDetail> errors = ErrorBatchLoad::LoadAll(loader, product, references, Fields(), cancel);
  const std::string comment = request.Comment ? std::string(text::Trim(*request.Comment)) : std::string();
  ErrorEditResult result{{}, comment, dry_run, 0};
  for (const auto& error : errors) result.Errors.push_back(Plan(error, plan));
  // A dry run returns the plan with the comment still set and sends nothing.
  if (dry_run) return result;

  std::vector<std::string> changed;
  // `first` stays true until one request has been sent without an error. `comment_sent` records
  // whether such a request carried the comment.
  bool first = true;
  bool comment_sent = false;
  // One step: the errors whose property differs, the request with its new value set in
  // `body`, the answer's verdict. `pick` chooses the step's request builder.
  auto step = [&]<class Body>(const std::string& key, const std::vector<std::string>& properties, Body body,
                              auto pick, const char* context) {
    // An error is a target when any of the listed properties differs. The status step also checks
    // "fixed-in", so a new fixed-in version alone still sends a status request. With no targets
    // the step is skipped: it adds nothing to `changed` and leaves `first` as it was.
    std::vector<Guid> targets;
    for (const auto& item : result.Errors)
      if (std::any_of(properties.begin(), properties.end(), [&](const auto& p) { return Changes(item, p); }))
        targets.push_back(item.Id);
    if (targets.empty()) return;
    body.ProductId = product.Id;
    body.ApplicationErrorIds = targets;
    bool carried = false;
    // The task link has no comment member: the portal writes no comment for it.
    if constexpr (requires { body.Comment; })
      if (first && !comment.empty()) {
        body.Comment = comment;
        carried = true;
      }
    std::optional<Batch> answer;
    try {
      answer = session_->SendAsync<Batch>(
          [&](const ZorvApiClient& client) {
            return pick(client.Api().Errors().ApplicationErrors().Batch()).ToPostRequestInformation(body);
          },
          context, cancel);
    } catch (const ZorvApiException& e) {
      // A failed send is rewrapped with the steps already done, so the user learns what is now
      // partly applied.
      throw Refused(key, ZorvApiErrors::ForChange(e).what(), changed, &e);
    }
    first = false;
    comment_sent = comment_sent || carried;
    // An answer that reports failures or error texts counts as refused even though the request
    // itself went through. Its error texts are joined by spaces. An empty answer counts as
    // accepted.
    if (answer && (answer->FailedCount.value_or(0) > 0 || (answer->Errors && !answer->Errors->empty())))
      throw Refused(key, Joined(answer->Errors.value_or(std::vector<std::string>{}), " "), changed, nullptr);
    // The key is recorded so that later Refused messages can list it.
    changed.push_back(key);
  };

  // The steps run in a fixed order: status, type, component, developer, task. The first refusal
  // throws and skips the rest.
  if (status) {
    models::BatchSetApplicationErrorStatusRequestParameters body;
    body.NewStatus = status;
    // Without --fixed-in this stays empty, and the status is set with no version.
    body.FixedInVersion = version;
    step("status", {"status", "fixed-in"}, body, [](const auto& batch) { return batch.SetStatus(); },
         "Could not set the status.");
  }
  if (type) {
    models::BatchSetApplicationErrorTypeRequestParameters body;
    body.NewType = type;
    step("type", {"type"}, body, [](const auto& batch) { return batch.SetType(); }, "Could not set the type.");
  }
  // plan.Component is set both for a new component and for a clear; for a clear, `component` is
  // empty.
  if (plan.Component) {
    models::BatchSetApplicationErrorComponentRequestParameters body;
    body.NewComponent = component;
    step("component", {"component"}, body, [](const auto& batch) { return batch.SetComponent(); },
         "Could not set the component.");
  }
  if (plan.Developer) {
    models::BatchAssignApplicationErrorDeveloperRequestParameters body;
    body.NewDeveloperId = developer;
    step("developer", {"developer"}, body, [](const auto& batch) { return batch.AssignDeveloper(); },
         "Could not assign the developer.");
  }
  if (plan.Task) {
    models::BatchSetApplicationErrorTaskRequestParameters body;
    body.TaskId = task;
    step("task", {"task"}, body, [](const auto& batch) { return batch.SetTask(); }, "Could not link the task.");
  }

  // If `first` is false, some request was sent without the comment, and only the task body lacks a
  // comment member. Otherwise no request was sent at all. Clearing result.Comment keeps the output
  // from showing the comment as added.
  if (!comment.empty() && !comment_sent) {
    warn_(!first ? "The comment was not added: the first change sent was the task link, which carries no "
                      "comment. Use 'zorv errors comment' to add it."
                    : "The comment was not added: the errors already had these values, so no change was sent. Use "
                      "'zorv errors comment' to add it.");
    result.Comment.clear();
  }
  // When nothing was sent, there is no read-back and the planned values stand as After.
  if (changed.empty()) return result;

  std::vector<ErrorReference> ids;
  // The read-back asks for the ids of the first load, not the references as typed.
  for (const auto& item : result.Errors) ids.push_back(ErrorReference::ForId(item.Id));
  std::vector<ErrorDetail> reloaded;
  try {
    reloaded = ErrorBatchLoad::ReadBack(loader, product, ids, Fields(), cancel);
  } catch (const ZorvApiException& e) {
    // The changes happened: a failed read-back must not look like a failed edit.
    warn_("The changes were sent, but the errors could not be read again (" + std::string(e.what()) +
          "); the values shown are the ones requested.");
    // The result goes back with the requested values as After.
    return result;
  }
  // One read-back per planned error, in the same order.
  for (size_t i = 0; i < result.Errors.size(); ++i) {
    ErrorEditItem& item = result.Errors[i];
    const ErrorDetail& again = reloaded[i];
    // The ids must match. Numbers are compared only when both sides have one.
    if (again.Id != item.Id || (item.Number && again.Number && again.Number != item.Number)) {
      // Another error's values would tell nothing about this one.
      const std::string named = item.Number ? Label(item.Number) : item.Id.ToString();
      warn_("The changes were sent, but the ZORV sent another error when " + named +
            " was read again; the values shown for " + named + " are the ones requested.");
      continue;
    }
    if (again.Number) item.Number = again.Number;
    item.Name = again.Title();
    for (auto& change : item.Changes) {
      const bool planned = change.Changed();
      // After is overwritten with the stored value for every change. A planned change whose stored
      // value still equals Before adds one to NotStored. For example, a status planned from "New"
      // to "Fixed" that reads back as "New" is counted and warned about.
      change.After = Value(again, change.Property);
      if (!planned || change.Changed()) continue;
      ++result.NotStored;
      warn_("The ZORV accepted the " + text::AsciiLower(change.Label) + " change of " + Label(item.Number) +
            ", but the error still has '" + change.Before + "' there.");
    }
  }
  return result;
}

}  // namespace zorv
