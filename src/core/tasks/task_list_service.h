// The service behind `tasks list`: the filter options and the raw filter as
// one task query, the page of tasks, and the names its columns show.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/generated/task_models.h"
#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/query/paging.h"
#include "core/tasks/task_columns.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/datetime.h"

namespace zorv {

class LookupService;
class ZorvApiSession;

// The filter options of one `tasks list` call as typed, before any lookup.
struct TaskListQuery {
  std::vector<std::string> Attribute, AttributeNot, Component, ComponentNot, Creator, Customer, Department, Developer;
  std::optional<std::string> FilterJson;  // the raw text, already read from standard input for "-"
  std::vector<std::string> FinalBy, Grouping;
  std::optional<std::string> ImplementIn, Match, ModifyRequest;
  std::vector<std::string> Priority, Reference, Responsible, Search, Sort, Status, StatusNot, Supporter;
  std::optional<std::string> Taskboard;
  std::vector<std::string> Type, Version;
  std::optional<std::string> VersionFrom, VersionTo;
  bool IncludeLinked = false;
  bool NoDeveloper = false;
  bool NoTaskboard = false;
  std::optional<DateTimeOffset> CreatedAfter, CreatedBefore, FinalFrom, FinalTo, ModifiedAfter, ModifiedBefore;
  std::optional<int> NumberPrefix;
  std::optional<models::TasksListingType> Scope;
};

// The priorities of the command line: 0 to 5 (Prio0 to Prio5), 99 for none.
namespace TaskPriority {
inline constexpr int kNone = 99;
// "3", "Prio3", "none", "NoPriority"; QueryException "Invalid priority '...' for <option>. ...".
int Parse(std::string_view value, std::string_view option);
// "NoPriority" for 99, else "Prio" and the value.
std::string EnumName(int value);
}  // namespace TaskPriority

class TaskListService {
 public:
  static constexpr int kMaxMatchLength = 1000;

  TaskListService(std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // The filter's lookups, the query, then the names the columns need; one request at a time.
  PagedResult<TaskRow> ListAsync(const ResolvedProduct& product, const TaskListQuery& query, const PageRequest& page,
                                 const std::vector<Column<TaskRow>>& columns, const CancellationToken& cancel);

  models::GetTasksRequestParameters BuildRequestAsync(const ResolvedProduct& product, const TaskListQuery& query,
                                                      const PageRequest& page, const CancellationToken& cancel);
  static models::TasksFilter BuildFilterAsync(LookupService& lookups, const TaskListQuery& query,
                                              const CancellationToken& cancel);
  TaskNames LoadNamesAsync(LookupService& lookups, const std::vector<models::TaskObject>& tasks,
                           const std::set<std::string>& needs, const CancellationToken& cancel);

  // The text unchanged; QueryException when empty or longer than kMaxMatchLength.
  static std::string CheckMatch(const std::string& text);
  // "must-be-in" in any case, hyphens optional.
  static models::TaskModifyRequestType ParseModifyRequest(const std::string& text);

 private:
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
