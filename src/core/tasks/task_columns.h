// The columns and sort keys of `tasks list`, and the rows they render.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/task_models.h"
#include "core/query/column_set.h"
#include "core/query/sort_spec.h"
#include "util/guid.h"

namespace zorv {

// The display names one page needs; a map the chosen columns do not need stays empty.
struct TaskNames {
  std::map<int, std::string> Attributes, Components, Departments, Statuses, Types, Versions;
  std::map<Guid, std::string> Users;

  bool operator==(const TaskNames&) const = default;
};

// One task of a page as the portal sent it, with the names of its page (shared by all rows).
struct TaskRow {
  models::TaskObject Task;
  std::shared_ptr<const TaskNames> Names;

  bool operator==(const TaskRow& other) const { return Task == other.Task && Names == other.Names; }
};

namespace TaskColumns {

// Noun "column", option "--columns"; 23 columns, 7 of them default.
const ColumnSet<TaskRow>& Set();
// The 13 sort keys with the portal's property names, in the order messages list them.
const SortSpec::SortKeys& SortKeys();

// The map's name for the number; "" when absent or unknown.
std::string Name(const std::map<int, std::string>& map, const std::optional<int>& number);
std::string UserName(const TaskNames& names, const std::optional<Guid>& id);
// "None" for NoPriority, else the member name; "" when absent.
std::string PriorityText(const std::optional<models::UserPriority>& priority);
// The names of the task's attribute ids that have one, in id order.
std::vector<std::string> AttributeNames(const TaskRow& row);

}  // namespace TaskColumns
}  // namespace zorv
