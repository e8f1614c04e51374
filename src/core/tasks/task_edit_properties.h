// The task properties that create and edit can set by name, and the requests
// and planned changes that carry them from the command line to the portal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "api/generated/enums.h"
#include "api/generated/task_models.h"
#include "util/guid.h"
#include "util/json.h"

namespace zorv {

// The right that changing a task's properties requires, as refusals name it.
inline constexpr const char* kModifyTaskClaim = "the claim ModifyTask";

class TaskDetail;

enum class TaskEditKind {
  Text = 0,
  Grouping = 1,
  Hours = 2,
  Number = 3,
  Boolean = 4,
  Date = 5,
  Priority = 6,
  CustomValue = 7,
  User = 8
};

struct TaskEditProperty {
  std::string Key;       // also the option without "--"
  std::string ZorvName;  // the portal's property name
  TaskEditKind Kind = TaskEditKind::Text;
  std::string Description;  // help of the option
  bool Clearable = false;
  std::optional<models::CustomValueType> ValueType;  // custom values only
  std::optional<std::string> ViewField;  // the detail field that shows it; none for "name"
  std::string Requires;                  // the permission, as a phrase for messages
  std::optional<int> MaxLength;

  std::string Option() const { return "--" + Key; }
  // The current value of a loaded task as the detail view shows it.
  std::string Show(const TaskDetail& detail) const;

  bool operator==(const TaskEditProperty&) const = default;
};

namespace TaskEditProperties {

const std::vector<TaskEditProperty>& All();
// The clearable property keys in table order, then "customers" and "description".
const std::vector<std::string>& ClearableKeys();

}  // namespace TaskEditProperties

// One typed change: a value sets the property, no value clears it.
struct TaskEditRequest {
  std::string Key;
  std::optional<std::string> Value;

  bool operator==(const TaskEditRequest&) const = default;
};

// A converted value: a text, a 32-bit integer or a boolean.
using TaskEditValue = std::variant<std::string, int, bool>;

// One checked request, with what the portal gets and what the user is shown.
struct PlannedChange {
  std::string Key;
  std::string Label;
  std::string Display;  // empty for a clear
  std::function<std::string(const TaskDetail&)> Before;
  std::optional<std::string> ZorvName;
  std::optional<TaskEditValue> Raw;
  std::optional<models::TaskPropertyChange> Property;  // as the modify request carries it
  std::optional<std::vector<std::optional<Guid>>> Customers;
  std::optional<std::string> PriorityReason;
  std::string Requires;

  // Value equality over the data; the reader compares equal when both are present or both absent.
  bool operator==(const PlannedChange& other) const;
};

}  // namespace zorv
