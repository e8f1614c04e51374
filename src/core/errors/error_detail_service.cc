/*
 * Loads one application error into an ErrorDetail for the error view and the changing commands.
 * Load turns a number reference into an id with a filtered query and fetches the error, asking for
 * the user, assignments and report count only when the fields need them. Component and version
 * names, history and reports then load in parallel on a TaskGroup, and the JSON is mapped into the
 * detail. Name lists are cached per product in components_ and versions_ under their own mutex. A
 * failed side load only warns and leaves its fields empty, unless the failure is InnerIsTooLarge,
 * which is rethrown.
 */
#include "core/errors/error_detail_service.h"

#include <algorithm>
#include <map>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors/error_columns.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_enums.h"
#include "core/lookup/lookup_service.h"
#include "core/query/json_read.h"
#include "core/tasks/html_text.h"
#include "core/tasks/tasks_filter_json.h"
#include "util/task_group.h"

namespace zorv {
namespace {

std::string TextOr(const Json& object, std::string_view name) { return JsonRead::Text(object, name).value_or(""); }

// Missing values and values that match no member of the generated enum both give "".
template <class E>
std::string Enumeration(const Json& object, std::string_view name, std::string (*text)(E)) {
  const Json* value = JsonRead::Property(object, name);
  std::optional<int32_t> member = value ? TasksFilterJson::EnumValue(models::EnumMembers<E>(), *value) : std::nullopt;
  return member ? text(static_cast<E>(*member)) : std::string();
}

// The user's "fullName", else "username", else "".
std::string UserName(const Json* user) {
  if (!user) return "";
  if (auto name = JsonRead::Text(*user, "fullName")) return *name;
  return TextOr(*user, "username");
}

// Keeps the last limit entries, which are the newest when the list is oldest first. Five entries
// with limit 2 keep the last two; a negative limit keeps all of them and a limit of 0 keeps none.
template <class T>
std::vector<T> Newest(const std::vector<T>& entries, int limit) {
  if (limit < 0 || static_cast<size_t>(limit) >= entries.size()) return entries;
  return std::vector<T>(entries.end() - limit, entries.end());
}

// Accepts a bare array or an answer whose items JsonRead::Items finds.
std::vector<TaskHistoryEntry> ReadHistory(const Json& answer) {
  std::vector<const Json*> rows;
  if (answer.is_array()) {
    for (const Json& row : answer) rows.push_back(&row);
  } else {
    rows = JsonRead::Items(answer);
  }
  std::vector<TaskHistoryEntry> entries;
  for (const Json* row : rows) {
    TaskHistoryEntry entry;
    entry.Kind = TextOr(*row, "historyType");
    entry.Time = JsonRead::Date(*row, "timestemp");
    entry.Author = TextOr(*row, "authorName");
    entry.Text = EntryText::ToPlain(TextOr(*row, "text"));
    entry.IsPublic = JsonRead::Bool(*row, "isPublic").value_or(false);
    entries.push_back(std::move(entry));
  }
  // Oldest first; entries without a time before all others.
  std::stable_sort(entries.begin(), entries.end(), [](const TaskHistoryEntry& a, const TaskHistoryEntry& b) {
    // Entries without a time sort before timed ones; two untimed entries compare equal, so the
    // stable sort keeps the portal's order for them.
    if (!a.Time || !b.Time) return !a.Time && b.Time;
    return *a.Time < *b.Time;
  });
  return entries;
}

ErrorReportInfo ReadReport(const Json& row) {
  ErrorReportInfo report;
  report.Id = JsonRead::Id(row, "applicationErrorReportID");
  report.Number = JsonRead::Int(row, "ticketID");
  report.Time = JsonRead::Date(row, "reportTime");
  report.User = TextOr(row, "pandeoUser");
  if (const Json* customer = JsonRead::Child(row, "customer")) {
    // The customer name falls back to "fullName"; the label joins "Cu", the customer number and
    // the name.
    std::optional<std::string> name = JsonRead::Text(*customer, "name");
    if (!name) name = JsonRead::Text(*customer, "fullName");
    report.Customer = ObjectLabel::Create("Cu", JsonRead::Int(*customer, "number"), name.value_or(""));
  }
  report.Version = TextOr(row, "pandeoVersion");
  report.Message = EntryText::Clean(TextOr(row, "exceptionMessage"));
  return report;
}

// Built with status 404, keeping the original failure as the inner exception.
ZorvApiException NotFound(const ResolvedProduct& product, const ErrorReference& reference, std::exception_ptr inner) {
  return ZorvApiException("Error " + reference.ToString() + " was not found in product " +
                              product.Name.value_or(product.Id.ToString()) + ".",
                          404, false, std::move(inner));
}

}  // namespace

ErrorDetailService::ErrorDetailService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session,
                                       WarningCallback warn)
    : host_(std::move(host)), session_(std::move(session)), warn_(std::move(warn)) {}

ErrorDetail ErrorDetailService::LoadAsync(const ResolvedProduct& product, const ErrorReference& reference,
                                          const std::vector<Column<ErrorDetail>>& fields, int limit,
                                          const CancellationToken& cancel) {
  return Load(product, reference, fields, limit, false, cancel);
}

ErrorDetail ErrorDetailService::LoadToChangeAsync(const ResolvedProduct& product, const ErrorReference& reference,
                                                  const std::vector<Column<ErrorDetail>>& fields,
                                                  const CancellationToken& cancel) {
  // A change only needs one entry of each list, so limit is 1.
  return Load(product, reference, fields, 1, true, cancel);
}

// The lock is held through the fetch, so a second caller for the same list waits and then reuses
// the result.
std::shared_ptr<const ErrorDetailService::Names> ErrorDetailService::NamesOf(const ResolvedProduct& product,
                                                                             bool components,
                                                                             const CancellationToken& cancel) {
  NameList& list = components ? components_ : versions_;
  std::lock_guard lock(list.mutex);
  if (list.names && list.product == product.Id) return list.names;
  const char* type_name = components ? "Component" : "Version";
  auto names = std::make_shared<Names>();
  try {
    // Reuses lookups_ when it is for this product; otherwise a new LookupService is made for this
    // call.
    const std::shared_ptr<LookupService> lookup = lookups_ && lookups_->ProductId() == product.Id
                                                      ? lookups_
                                                      : std::make_shared<LookupService>(session_, product.Id);
    for (const auto& item : lookup->CustomValuesAsync(
             components ? models::CustomValueType::Component : models::CustomValueType::Version, cancel))
      (*names)[item.Id] = item.Name;
  } catch (const ZorvApiException& failure) {
    if (failure.InnerIsTooLarge()) throw;
    // The failure is cached as an empty list for this product, so later calls for the product
    // neither retry nor warn again.
    warn_(std::string("Could not load the ") + type_name + " names (" + failure.what() + "); those fields stay empty.");
  }
  list.product = product.Id;
  list.names = names;
  return names;
}

void ErrorDetailService::LoadNamesAsync(const ResolvedProduct& product, const std::vector<Column<ErrorDetail>>& fields,
                                        const CancellationToken& cancel) {
  // Fills the name caches ahead of Load; only the "components" and "versions" needs matter here.
  const std::set<std::string> needs = ColumnSet<ErrorDetail>::NeedsOf(fields);
  TaskGroup loads;
  if (needs.contains("components")) loads.Run([&] { NamesOf(product, true, cancel); });
  if (needs.contains("versions")) loads.Run([&] { NamesOf(product, false, cancel); });
  // The lambdas capture by reference, so the loads must finish before the function returns.
  loads.Wait();
}

ErrorDetail ErrorDetailService::Load(const ResolvedProduct& product, const ErrorReference& reference,
                                     const std::vector<Column<ErrorDetail>>& fields, int limit, bool to_change,
                                     const CancellationToken& cancel) {
  const std::set<std::string> needs = ColumnSet<ErrorDetail>::NeedsOf(fields);

  Guid id;
  // Without an id the reference must carry a number, which is read unchecked below.
  if (reference.Id) {
    id = *reference.Id;
  } else {
    models::GetApplicationErrorsRequestParameters body;
    body.ProductId = product.Id;
    models::ApplicationErrorsFilter filter;
    filter.ErrorId = *reference.Number;
    filter.IncludeReportDebugVersions = true;
    body.Filter = std::move(filter);
    models::QuerySettings settings;
    // Take 1: one row is enough once the filter is applied.
    settings.Take = 1;
    body.QuerySettings = std::move(settings);
    const Json answer = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) { return client.Api().Errors().ApplicationErrors().ToPostRequestInformation(body); },
        "Could not find the error.", cancel);
    std::optional<Guid> found;
    // A portal that ignored the filter must not make us act on another error.
    for (const Json* row : JsonRead::Items(answer)) {
      std::optional<Guid> row_id = JsonRead::Id(*row, "applicationErrorID");
      // A row only counts when its "errorID" is the number asked for; rows without an id are
      // skipped.
      if (row_id && JsonRead::Int(*row, "errorID") == reference.Number) {
        found = row_id;
        break;
      }
    }
    if (!found)
      throw NotFound(product, reference, std::make_exception_ptr(ZorvApiException("No error with that number.")));
    id = *found;
  }

  Json error;
  try {
    error = session_->SendJsonAsync(
        [&](const ZorvApiClient& client) {
          return client.Api().Errors().ApplicationErrors().Item(id).ToGetRequestInformation([&](auto& config) {
            config.QueryParameters.ProductId = product.Id;
            // Each include flag follows one field need, so the error request only grows with the
            // fields asked for.
            config.QueryParameters.IncludeUser = needs.contains("creator");
            config.QueryParameters.IncludeErrorUserAssignments = needs.contains("assignments");
            config.QueryParameters.IncludeLinkedErrorReportCount = needs.contains("report-count");
          });
        },
        "Could not load the error.", cancel);
  } catch (const ZorvApiException& failure) {
    // A 404 becomes the product-specific not-found error; other failures pass through unchanged.
    if (failure.StatusCode() == 404) throw NotFound(product, reference, std::current_exception());
    throw;
  }

  // Acting on another error than the one named would change the wrong one.
  const std::optional<Guid> sent_id = JsonRead::Id(error, "applicationErrorID");
  const std::optional<int> sent_number = JsonRead::Int(error, "errorID");
  // A number mismatch only counts when both the reference and the answer carry a number.
  const bool other_number = reference.Number && sent_number && sent_number != reference.Number;
  // Only changes are refused; a view shows whatever the portal sent.
  if (to_change && ((sent_id && *sent_id != id) || other_number))
    throw ZorvApiException("The ZORV sent another error for " + reference.ToString() + "; nothing was changed.");

  // One shared empty list stands in for names that are not needed, so the lookups below never see
  // null.
  auto no_names = std::make_shared<const Names>();
  std::shared_ptr<const Names> components = no_names, versions = no_names;
  std::vector<TaskHistoryEntry> history;
  std::vector<ErrorReportInfo> reports;
  {
    // Each task writes its own variable, so the results need no lock; NamesOf locks its cache
    // itself.
    TaskGroup loads;
    if (needs.contains("components")) loads.Run([&] { components = NamesOf(product, true, cancel); });
    if (needs.contains("versions")) loads.Run([&] { versions = NamesOf(product, false, cancel); });
    if (needs.contains("history"))
      loads.Run([&] {
        try {
          history = ReadHistory(session_->SendJsonAsync(
              [&](const ZorvApiClient& client) {
                return client.Api().Errors().ApplicationErrors().Item(id).History().ToGetRequestInformation(
                    [&](auto& config) { config.QueryParameters.ProductId = product.Id; });
              },
              "Could not load the history.", cancel));
        } catch (const ZorvApiException& failure) {
          if (failure.InnerIsTooLarge()) throw;
          warn_(std::string("Could not load the history (") + failure.what() + "); comments are left out.");
        }
      });
    if (needs.contains("reports"))
      loads.Run([&] {
        models::GetErrorReportsRequestParameters body;
        body.ProductId = product.Id;
        body.IncludeCustomer = true;
        models::ErrorReportsFilter filter;
        filter.ApplicationErrorId = id;
        filter.ShowOrvaneErrors = true;
        body.Filter = std::move(filter);
        models::QuerySettings settings;
        // Sorted newest first, so Take keeps the newest reports and Reports comes out newest
        // first.
        settings.Take = limit;
        models::QuerySort newest;
        newest.PropertyName = "ReportTime";
        newest.Direction = models::QuerySortDirection::Descending;
        settings.Sorts = std::vector<models::QuerySort>{newest};
        body.QuerySettings = std::move(settings);
        try {
          const Json answer = session_->SendJsonAsync(
              [&](const ZorvApiClient& client) { return client.Api().Errors().Reports().ToPostRequestInformation(body); },
              "Could not load the reports.", cancel);
          // Rows are read only after the whole answer arrived; a failure leaves reports empty.
          for (const Json* row : JsonRead::Items(answer)) reports.push_back(ReadReport(*row));
        } catch (const ZorvApiException& failure) {
          if (failure.InnerIsTooLarge()) throw;
          warn_(std::string("Could not load the reports (") + failure.what() + "); they are left out.");
        }
      });
    // Everything below reads the results, so all loads must finish first.
    loads.Wait();
  }

  ErrorDetail detail;
  std::vector<TaskHistoryEntry> comments;
  // The totals below are counted before Newest cuts the lists, so they can exceed the shown
  // entries.
  for (const auto& entry : history)
    if (entry.IsComment()) comments.push_back(entry);
  detail.Comments = Newest(comments, limit);
  detail.CommentsTotal = static_cast<int>(comments.size());
  detail.History = Newest(history, limit);
  detail.HistoryTotal = static_cast<int>(history.size());
  detail.Component = ErrorNames::NameIn(*components, JsonRead::Int(error, "component"));
  detail.Created = JsonRead::Date(error, "creationTime");
  detail.Creator = UserName(JsonRead::Child(error, "user"));
  detail.DevPriority = JsonRead::Int(error, "developmentPriority");
  for (const Json* assignment : JsonRead::Elements(error, "errorUserAsignments"))
    if (std::string name = UserName(JsonRead::Child(*assignment, "user")); !name.empty())
      detail.Developers.push_back(std::move(name));
  detail.Exception = EntryText::Clean(TextOr(error, "exception"));
  detail.FixComment = EntryText::Clean(TextOr(error, "fixComment"));
  detail.Memo = EntryText::Clean(TextOr(error, "memo"));
  detail.StackTrace = EntryText::Clean(TextOr(error, "stackTrace"));
  detail.FixedIn = ErrorNames::NameIn(*versions, JsonRead::Int(error, "fixedWithVersionInt"));
  // With no name for the version id, the portal's own text for the fixed version is used.
  if (detail.FixedIn.empty()) detail.FixedIn = TextOr(error, "fixedWithVersion");
  // The portal's id wins; the resolved id is used when the answer has none.
  detail.Id = sent_id.value_or(id);
  detail.ImplementIn = ErrorNames::NameIn(*versions, JsonRead::Int(error, "mustBeImplementedIn"));
  detail.Modified = JsonRead::Date(error, "modified");
  // The number query found the error under the number named.
  detail.Number = to_change && !sent_number ? reference.Number : sent_number;
  detail.Priority = JsonRead::Int(error, "userPriority");
  detail.ReportCount = JsonRead::Int(error, "linkedErrorReportCount");
  detail.Reports = std::move(reports);
  detail.Status = Enumeration<models::ApplicationErrorStatus>(error, "status", &ErrorEnums::StatusText);
  detail.Type = Enumeration<models::ApplicationErrorType>(error, "type", &ErrorEnums::TypeText);
  detail.TaskId = JsonRead::Id(error, "taskID");
  detail.TaskName = TextOr(error, "linkedTaskName");
  detail.TaskNumber = JsonRead::Int(error, "linkedTaskNumber");
  // The address is only built when a host was given; otherwise it stays "".
  if (host_)
    detail.Url = *host_ + "/errors/application-errors/" + id.ToString() + "?productId=" + product.Id.ToString();
  return detail;
}

}  // namespace zorv
