/*
 * Lists the application errors of a product. It checks the query options and turns them into the
 * portal's filter and query settings, then sends one request for the page and attaches component
 * and version names when the columns need them. Customer, user, version and task names given in
 * options are resolved through a LookupService before the request. A 400 answer while --match is
 * given becomes an option error. A name list that fails to load becomes a warning and empty cells,
 * except when the failure is a too-large one, which is rethrown.
 */
#include "core/errors/error_list_service.h"

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/errors/error_enums.h"
#include "core/errors/errors_filter_json.h"
#include "core/lookup/lookup_service.h"
#include "core/query/date_filter.h"
#include "core/query/sort_spec.h"
#include "core/tasks/task_detail_service.h"
#include "core/tasks/task_reference.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// The limit is counted in UTF-16 code units, through Utf16Length.
constexpr size_t kMaxMatchLength = 1000;

// Length as the portal counts it: UTF-16 code units.
size_t Utf16Length(std::string_view text) {
  size_t length = 0;
  // A code point at or above 0x10000 needs a surrogate pair: "a😀" is 3 units, though it is 5
  // bytes.
  for (size_t i = 0; i < text.size();) length += utf8::Decode(text, i) >= 0x10000 ? 2 : 1;
  return length;
}

template <class E>
std::vector<E> ParseAll(const std::vector<E>& values, const std::vector<std::string>& texts, std::string_view option) {
  std::vector<E> parsed;
  for (const auto& text : texts) parsed.push_back(ErrorEnums::Parse(values, text, option));
  return parsed;
}

template <class T>
void Override(std::optional<T>& field, std::optional<T> value) {
  // Only a set value replaces the field, so a field read from --filter-json stays when its option
  // is absent.
  if (value) field = std::move(value);
}

}  // namespace

ErrorListService::ErrorListService(std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : session_(std::move(session)), warn_(std::move(warn)) {}

// An empty pattern is rejected. 1000 UTF-16 units pass, and 1001 are rejected with the count in
// the message.
void ErrorListService::CheckMatch(const std::string& match) {
  if (match.empty()) throw QueryException("--match needs a regular expression; leave the option out for no regex filter.");
  if (size_t length = Utf16Length(match); length > kMaxMatchLength)
    throw QueryException("--match is too long: " + std::to_string(length) + " characters, at most " +
                         std::to_string(kMaxMatchLength) + " are allowed.");
}

PagedResult<ErrorRow> ErrorListService::ListAsync(const ResolvedProduct& product, const ErrorListQuery& query,
                                                  const PageRequest& page,
                                                  const std::vector<Column<ErrorRow>>& columns,
                                                  const CancellationToken& cancel) {
  // The columns' needs decide two things: whether assignments are included, and which name lists
  // are loaded later.
  const std::set<std::string> needs = ColumnSet<ErrorRow>::NeedsOf(columns);
  const models::GetApplicationErrorsRequestParameters body =
      BuildRequestAsync(product, query, page, needs.contains("assignments"), cancel);
  std::optional<models::ApplyQueryResultOfListOfApplicationError> answer;
  try {
    answer = session_->SendAsync<models::ApplyQueryResultOfListOfApplicationError>(
        [&](const ZorvApiClient& client) { return client.Api().Errors().ApplicationErrors().ToPostRequestInformation(body); },
        "Could not load the errors.", cancel);
  } catch (const ZorvApiException& failure) {
    // Only a 400 while --match is given is treated as a rejected pattern; every other failure is
    // rethrown as it is. The prefix is removed, so "ZORV API 400: bad pattern" becomes "--match:
    // bad pattern".
    if (failure.StatusCode() != 400 || !query.Match) throw;
    // The portal's own words on the rejected pattern.
    std::string message = failure.what();
    if (const std::string prefix = "ZORV API 400: "; message.starts_with(prefix)) message.erase(0, prefix.size());
    throw QueryException("--match: " + message);
  }

  // The names are loaded only after the list request has succeeded, so a failed request triggers
  // no name loads.
  LookupService lookup(session_, product.Id);
  std::shared_ptr<const ErrorNames> names = LoadNamesAsync(lookup, needs, cancel);

  // Each row owns its error through a shared pointer, and all rows share one names object.
  return MapPage(PageOf(std::move(answer), page), [&](models::ApplicationError& error) {
    return ErrorRow{std::make_shared<const models::ApplicationError>(std::move(error)), names};
  });
}

models::GetApplicationErrorsRequestParameters ErrorListService::BuildRequestAsync(const ResolvedProduct& product,
                                                                                  const ErrorListQuery& query,
                                                                                  const PageRequest& page,
                                                                                  bool assignments,
                                                                                  const CancellationToken& cancel) {
  LookupService lookup(session_, product.Id);
  models::ApplicationErrorsFilter filter = BuildFilterAsync(product, lookup, query, cancel);

  std::vector<models::QueryWhere> where;
  using Op = models::PredicateOperator;
  // Both date bounds are inclusive: >= for the after options and <= for the before options.
  if (query.CreatedAfter) where.push_back(DateFilter::Where("CreationTime", Op::GreaterThanOrEqual, *query.CreatedAfter));
  if (query.CreatedBefore) where.push_back(DateFilter::Where("CreationTime", Op::LessThanOrEqual, *query.CreatedBefore));
  if (query.ModifiedAfter) where.push_back(DateFilter::Where("Modified", Op::GreaterThanOrEqual, *query.ModifiedAfter));
  if (query.ModifiedBefore) where.push_back(DateFilter::Where("Modified", Op::LessThanOrEqual, *query.ModifiedBefore));

  models::GetApplicationErrorsRequestParameters body;
  body.ProductId = product.Id;
  body.Search = query.Search;
  body.Filter = std::move(filter);
  body.IncludeErrorUserAssignments = assignments;
  body.IncludeUser = false;
  models::QuerySettings settings;
  settings.Skip = page.Skip;
  settings.Take = page.Take;
  // Parse may throw for an unknown sort key before anything is sent.
  settings.Sorts = SortSpec::Parse(query.Sort, ErrorColumns::SortMap());
  // Where is left unset when no date bound is given.
  if (!where.empty()) settings.Where = std::move(where);
  body.QuerySettings = std::move(settings);
  return body;
}

models::ApplicationErrorsFilter ErrorListService::BuildFilterAsync(const ResolvedProduct& product,
                                                                   LookupService& lookup, const ErrorListQuery& query,
                                                                   const CancellationToken& cancel) {
  // The JSON filter is the starting point, and the options below override its fields.
  models::ApplicationErrorsFilter filter =
      query.FilterJson ? ErrorsFilterJson::Parse(*query.FilterJson) : models::ApplicationErrorsFilter();
  if (query.Scope) filter.ErrorsListingType = *query.Scope;
  if (query.Match) {
    CheckMatch(*query.Match);
    filter.Regex = *query.Match;
  }
  // Only a non-empty option list replaces a field, and its parsed members replace what the JSON
  // set.
  if (!query.Statuses.empty()) filter.Status = ParseAll(ErrorEnums::Statuses(), query.Statuses, "--status");
  if (!query.StatusesNot.empty()) filter.StatusNot = ParseAll(ErrorEnums::Statuses(), query.StatusesNot, "--status-not");
  if (!query.Types.empty()) filter.Type = ParseAll(ErrorEnums::Types(), query.Types, "--type");
  if (!query.TypesNot.empty()) filter.TypeNot = ParseAll(ErrorEnums::Types(), query.TypesNot, "--type-not");
  if (!query.Priorities.empty()) filter.Priority = std::vector<int32_t>(query.Priorities.begin(), query.Priorities.end());
  if (!query.PrioritiesNot.empty())
    filter.PriorityNot = std::vector<int32_t>(query.PrioritiesNot.begin(), query.PrioritiesNot.end());
  // The JSON's field is replaced only when the lookup returns a value.
  Override(filter.Customer, lookup.ResolveCustomersAsync(query.Customers, "--customer", cancel));
  Override(filter.CustomerNot, lookup.ResolveCustomersAsync(query.CustomersNot, "--customer-not", cancel));
  Override(filter.Developer, lookup.ResolveUsersAsync(query.Developers, "--developer", cancel));
  Override(filter.User, lookup.ResolveUsersAsync(query.Creators, "--creator", cancel));
  using models::CustomValueType;
  Override(filter.FixedWithVersion,
           lookup.ResolveCustomValuesAsync(CustomValueType::Version, query.FixedIn, "--fixed-in", cancel));
  Override(filter.MustBeFixedInVersion,
           lookup.ResolveCustomValuesAsync(CustomValueType::Version, query.ImplementIn, "--implement-in", cancel));
  if (query.Task) filter.TaskId = TaskIdAsync(product, *query.Task, cancel);
  Override(filter.ErrorId, query.ErrorNumber);
  Override(filter.ErrorIdStartsWith, query.NumberPrefix);
  Override(filter.ReportCountFrom, query.ReportsMin);
  Override(filter.ReportCountTo, query.ReportsMax);
  Override(filter.ReportsFromDate, query.ReportedAfter);
  Override(filter.ReportsToDate, query.ReportedBefore);
  // This can only turn the flag on; it never turns off a true value from the JSON.
  if (query.IncludeDebugVersions) filter.IncludeReportDebugVersions = true;
  return filter;
}

Guid ErrorListService::TaskIdAsync(const ResolvedProduct& product, const std::string& task,
                                   const CancellationToken& cancel) {
  // A reference that holds an id needs no request. Otherwise the task is loaded, with no fields,
  // only for its id.
  const TaskReference reference = TaskReference::Parse(task);
  if (reference.Id) return *reference.Id;
  TaskDetail detail;
  try {
    detail = TaskDetailService(std::nullopt, session_, warn_).LoadAsync(product, reference, {}, 0, cancel);
  } catch (const ZorvApiException& failure) {
    // A 404 is reported as an error in the --task option; other failures are rethrown.
    if (failure.StatusCode() == 404) throw QueryException("--task: " + std::string(failure.what()));
    throw;
  }
  if (!detail.Id) throw QueryException("--task: the ZORV did not send task " + reference.ToString() + ".");
  return *detail.Id;
}

std::shared_ptr<const ErrorNames> ErrorListService::LoadNamesAsync(LookupService& lookup,
                                                                   const std::set<std::string>& needs,
                                                                   const CancellationToken& cancel) {
  auto names = std::make_shared<ErrorNames>();
  // A list is skipped when no column needs it. A failed load warns and leaves its map empty, and
  // the other list is still tried. A too-large failure is rethrown instead.
  auto load = [&](const std::string& need, models::CustomValueType type, std::map<int, std::string>& map) {
    if (!needs.contains(need)) return;
    try {
      // When an id appears twice, the later name overwrites the earlier one.
      for (const auto& item : lookup.CustomValuesAsync(type, cancel)) map[item.Id] = item.Name;
    } catch (const ZorvApiException& failure) {
      if (failure.InnerIsTooLarge()) throw;
      warn_("Could not load the " + need + " names (" + failure.what() + "); those cells stay empty.");
    }
  };
  load("components", models::CustomValueType::Component, names->Components);
  load("versions", models::CustomValueType::Version, names->Versions);
  return names;
}

}  // namespace zorv
