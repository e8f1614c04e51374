/*
 * Turns a task list query into the portal's task query request and loads one page of task rows
 * with the names their columns need. BuildRequestAsync starts from an optional filter JSON and
 * overlays each typed option after resolving its names through one LookupService, then adds date
 * predicates, paging and sorting. ListAsync sends the request and turns a 400 on a regex search
 * into a usage error. It then uses a second LookupService to load only the user and custom-value
 * names the chosen columns need, shared by every row of the page. Parsing and naming of priorities
 * live here too.
 */
#include "core/tasks/task_list_service.h"

#include <algorithm>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/lookup/lookup_service.h"
#include "core/query/date_filter.h"
#include "core/query/sort_spec.h"
#include "core/tasks/tasks_filter_json.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {
namespace {

using models::CustomValueType;

// The number-to-name map of one custom-value type; empty unless the columns need it.
std::map<int, std::string> CustomValues(LookupService& lookups, const std::set<std::string>& needs,
                                        const std::string& need, CustomValueType type, const CancellationToken& cancel) {
  // Returns an empty map without any lookup when need is not among the column needs; an id that
  // occurs twice keeps the later name.
  std::map<int, std::string> names;
  if (!needs.count(need)) return names;
  for (auto& item : lookups.CustomValuesAsync(type, cancel)) names[item.Id] = std::move(item.Name);
  return names;
}

}  // namespace

namespace TaskPriority {

// Trims, accepts none or NoPriority in any case, strips a "prio" prefix, then requires only digits
// with leading zeros ignored and a single digit from 0 to 5. "Prio03" becomes "03", then "3",
// giving 3, while "000" gives 0. "prio" alone leaves nothing and fails, as do "6" and "12". All
// characters are checked as digits before any conversion, so long input cannot overflow.
int Parse(std::string_view value, std::string_view option) {
  std::string_view t = text::Trim(value);
  if (text::AsciiEqualsIgnoreCase(t, "none") || text::AsciiEqualsIgnoreCase(t, "NoPriority")) return kNone;
  if (t.size() >= 4 && text::AsciiStartsWithIgnoreCase(t, "prio")) t.remove_prefix(4);
  if (!t.empty() && t.find_first_not_of("0123456789") == std::string_view::npos) {
    size_t start = t.find_first_not_of('0');
    std::string_view digits = start == std::string_view::npos ? "0" : t.substr(start);
    if (digits.size() == 1 && digits[0] <= '5') return digits[0] - '0';
  }
  throw QueryException("Invalid priority '" + std::string(value) + "' for " + std::string(option) +
                       ". Use 0 to 5 (or Prio0 to Prio5) or none.");
}

// kNone gives "NoPriority", and 3 gives "Prio3".
std::string EnumName(int value) { return value == kNone ? "NoPriority" : "Prio" + std::to_string(value); }

}  // namespace TaskPriority

TaskListService::TaskListService(std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : session_(std::move(session)), warn_(std::move(warn)) {}

// Length is counted in UTF-8 characters rather than bytes. An empty pattern is refused instead of
// being taken as no filter.
std::string TaskListService::CheckMatch(const std::string& text) {
  if (text.empty())
    throw QueryException("--match needs a regular expression; leave the option out for no regex filter.");
  const size_t length = utf8::Length(text);
  if (length > static_cast<size_t>(kMaxMatchLength))
    throw QueryException("--match is too long: " + std::to_string(length) + " characters, at most " +
                         std::to_string(kMaxMatchLength) + " are allowed.");
  return text;
}

// Hyphens are removed before a case-insensitive compare, so "must-be-in", "MustBeIn" and
// "must-bein" all match.
models::TaskModifyRequestType TaskListService::ParseModifyRequest(const std::string& text) {
  std::string letters = text;
  letters.erase(std::remove(letters.begin(), letters.end(), '-'), letters.end());
  if (text::AsciiEqualsIgnoreCase(letters, "MustBeIn")) return models::TaskModifyRequestType::MustBeIn;
  throw QueryException("Unknown modify request type '" + text + "'. Known: must-be-in.");
}

models::TasksFilter TaskListService::BuildFilterAsync(LookupService& lookups, const TaskListQuery& query,
                                                      const CancellationToken& cancel) {
  // Typed options override the fields of the filter JSON they set; fields they leave alone keep
  // the JSON's values.
  models::TasksFilter filter = query.FilterJson ? TasksFilterJson::Parse(*query.FilterJson) : models::TasksFilter();
  if (query.Scope) filter.Type = *query.Scope;
  // The first search word goes to the request's Search, and any further words go to
  // SearchInEverything. {"a", "b", "c"} sends "a" and ["b", "c"], while a single word drops any
  // SearchInEverything from the JSON.
  if (!query.Search.empty()) {
    if (query.Search.size() >= 2)
      filter.SearchInEverything = std::vector<std::string>(query.Search.begin() + 1, query.Search.end());
    else
      filter.SearchInEverything.reset();
  }
  if (!query.Reference.empty()) filter.Reference = query.Reference;
  if (!query.Grouping.empty()) filter.Grouping = query.Grouping;
  if (query.Match) filter.Regex = CheckMatch(*query.Match);

  // One lookup at a time, in this order: a failure names the first bad option.
  auto values = [&](std::optional<std::vector<int32_t>>& property, CustomValueType type,
                    const std::vector<std::string>& texts, const char* option) {
    // A field is set only when the resolver returns a value; otherwise the JSON's value stays.
    if (auto ids = lookups.ResolveCustomValuesAsync(type, texts, option, cancel)) property = std::move(*ids);
  };
  values(filter.Status, CustomValueType::Status, query.Status, "--status");
  values(filter.StatusNot, CustomValueType::Status, query.StatusNot, "--status-not");
  values(filter.TaskType, CustomValueType::Type, query.Type, "--type");
  values(filter.Component, CustomValueType::Component, query.Component, "--component");
  values(filter.ComponentNot, CustomValueType::Component, query.ComponentNot, "--component-not");
  values(filter.Department, CustomValueType::Department, query.Department, "--department");
  values(filter.Version, CustomValueType::Version, query.Version, "--version");
  values(filter.Attributes, CustomValueType::TaskAttribute, query.Attribute, "--attribute");
  values(filter.AttributesNot, CustomValueType::TaskAttribute, query.AttributeNot, "--attribute-not");
  auto value = [&](std::optional<int32_t>& property, const std::optional<std::string>& text, const char* option) {
    // All three single-value options below resolve against the version list.
    if (text) property = lookups.ResolveCustomValueAsync(CustomValueType::Version, *text, option, cancel);
  };
  value(filter.FromVersion, query.VersionFrom, "--version-from");
  value(filter.ToVersion, query.VersionTo, "--version-to");
  value(filter.MustBeImplementedInVersion, query.ImplementIn, "--implement-in");
  // Priorities are parsed locally without a lookup, and the first bad one throws naming
  // --priority.
  if (!query.Priority.empty()) {
    std::vector<int32_t> priorities;
    for (const auto& p : query.Priority) priorities.push_back(TaskPriority::Parse(p, "--priority"));
    filter.Prio = std::move(priorities);
  }
  if (auto ids = lookups.ResolveCustomersAsync(query.Customer, "--customer", cancel)) filter.Customer = std::move(*ids);
  auto users = [&](std::optional<std::vector<Guid>>& property, const std::vector<std::string>& texts,
                   const char* option) {
    if (auto ids = lookups.ResolveUsersAsync(texts, option, cancel)) property = std::move(*ids);
  };
  users(filter.Creator, query.Creator, "--creator");
  users(filter.Support, query.Supporter, "--supporter");
  users(filter.Developer, query.Developer, "--developer");
  users(filter.ResponsiblePerson, query.Responsible, "--responsible");
  users(filter.UserToSetFinal, query.FinalBy, "--final-by");

  if (query.NoDeveloper) filter.NoDeveloperAssigned = true;
  if (query.IncludeLinked) filter.ShowLinkedTasks = true;
  if (query.NumberPrefix) filter.TaskNumberStartsWith = *query.NumberPrefix;
  if (query.FinalFrom) filter.FromToSetFinal = *query.FinalFrom;
  if (query.FinalTo) filter.ToToSetFinal = *query.FinalTo;
  if (query.ModifyRequest) filter.ActiveModifyRequestType = ParseModifyRequest(*query.ModifyRequest);
  // The conflict is checked before either option is applied. Each option then clears the other's
  // field, so a JSON filter cannot leave both a board and WithoutTB set.
  if (query.Taskboard && query.NoTaskboard) throw QueryException("Use either --taskboard or --no-taskboard, not both.");
  if (query.Taskboard) {
    filter.TaskBoard = lookups.ResolveTaskBoardAsync(*query.Taskboard, "--taskboard", cancel);
    filter.WithoutTB.reset();
  }
  if (query.NoTaskboard) {
    filter.WithoutTB = true;
    filter.TaskBoard.reset();
  }
  return filter;
}

models::GetTasksRequestParameters TaskListService::BuildRequestAsync(const ResolvedProduct& product,
                                                                     const TaskListQuery& query,
                                                                     const PageRequest& page,
                                                                     const CancellationToken& cancel) {
  // This lookup service serves only the filter; ListAsync creates another one for the names.
  LookupService lookups(session_, product.Id);
  models::TasksFilter filter = BuildFilterAsync(lookups, query, cancel);
  std::vector<models::QueryWhere> where;
  using Op = models::PredicateOperator;
  // Date bounds are inclusive at both ends and become Where predicates rather than filter fields.
  if (query.CreatedAfter) where.push_back(DateFilter::Where("Created", Op::GreaterThanOrEqual, *query.CreatedAfter));
  if (query.CreatedBefore) where.push_back(DateFilter::Where("Created", Op::LessThanOrEqual, *query.CreatedBefore));
  if (query.ModifiedAfter) where.push_back(DateFilter::Where("Modified", Op::GreaterThanOrEqual, *query.ModifiedAfter));
  if (query.ModifiedBefore) where.push_back(DateFilter::Where("Modified", Op::LessThanOrEqual, *query.ModifiedBefore));

  models::GetTasksRequestParameters request;
  request.ProductId = product.Id;
  if (!query.Search.empty()) request.Search = query.Search.front();
  request.Filter = std::move(filter);
  models::QuerySettings settings;
  settings.Skip = page.Skip;
  settings.Take = page.Take;
  // Sort keys are checked against the sort keys of the task columns.
  settings.Sorts = SortSpec::Parse(query.Sort, TaskColumns::SortKeys());
  // Where stays unset when no date option is given.
  if (!where.empty()) settings.Where = std::move(where);
  request.QuerySettings = std::move(settings);
  return request;
}

TaskNames TaskListService::LoadNamesAsync(LookupService& lookups, const std::vector<models::TaskObject>& tasks,
                                          const std::set<std::string>& needs, const CancellationToken& cancel) {
  std::map<Guid, std::string> users;
  // Collects each distinct supporter, developer and responsible id over the page, in first-seen
  // order, and loads all their names in one call.
  if (needs.count("users")) {
    std::vector<Guid> ids;
    for (const auto& task : tasks)
      for (const auto* id : {&task.AssignedSupporterID, &task.AssignedDeveloperID, &task.ResponsiblePersonID})
        if (*id && std::find(ids.begin(), ids.end(), **id) == ids.end()) ids.push_back(**id);
    try {
      users = lookups.UserNamesAsync(ids, cancel);
    } catch (const ZorvApiException& e) {
      // A too-large answer is rethrown; any other API failure only warns and leaves the user cells
      // empty.
      if (e.InnerIsTooLarge()) throw;
      warn_("Could not load the user names (" + std::string(e.what()) + "); those cells stay empty.");
    }
  }
  TaskNames names;
  // Each map is filled only when some column needs that kind of name, so an unneeded kind costs no
  // lookup.
  names.Attributes = CustomValues(lookups, needs, "attributes", CustomValueType::TaskAttribute, cancel);
  names.Components = CustomValues(lookups, needs, "components", CustomValueType::Component, cancel);
  names.Departments = CustomValues(lookups, needs, "departments", CustomValueType::Department, cancel);
  names.Statuses = CustomValues(lookups, needs, "statuses", CustomValueType::Status, cancel);
  names.Types = CustomValues(lookups, needs, "types", CustomValueType::Type, cancel);
  names.Users = std::move(users);
  names.Versions = CustomValues(lookups, needs, "versions", CustomValueType::Version, cancel);
  return names;
}

PagedResult<TaskRow> TaskListService::ListAsync(const ResolvedProduct& product, const TaskListQuery& query,
                                                const PageRequest& page, const std::vector<Column<TaskRow>>& columns,
                                                const CancellationToken& cancel) {
  // The request is built, and so every name is resolved, before the query is sent.
  const models::GetTasksRequestParameters request = BuildRequestAsync(product, query, page, cancel);
  std::optional<models::ApplyQueryResultOfListOfTask> answer;
  try {
    answer = session_->SendAsync<models::ApplyQueryResultOfListOfTask>(
        [&](const ZorvApiClient& client) { return client.Api().Tasks().Query().ToPostRequestInformation(request); },
        "Could not load the tasks.", cancel);
  } catch (const ZorvApiException& e) {
    // A 400 counts as a bad regex only when --match was given. The status prefix is stripped, and
    // the rest becomes a usage error naming --match; other errors pass through unchanged.
    if (e.StatusCode() != 400 || !query.Match) throw;
    std::string message = e.what();
    const std::string prefix = "ZORV API 400: ";
    if (message.rfind(prefix, 0) == 0) message.erase(0, prefix.size());
    throw QueryException("--match: " + message);
  }
  PagedResult<models::TaskObject> tasks = PageOf(std::move(answer), page);

  LookupService lookups(session_, product.Id);
  // The names are loaded once per page and shared by all rows through one shared pointer.
  auto names = std::make_shared<const TaskNames>(
      LoadNamesAsync(lookups, tasks.Items, ColumnSet<TaskRow>::NeedsOf(columns), cancel));
  return MapPage(std::move(tasks), [&](models::TaskObject& task) { return TaskRow{std::move(task), names}; });
}

}  // namespace zorv
