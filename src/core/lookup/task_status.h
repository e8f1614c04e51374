// The task statuses of a product with the category that makes them settable.
#pragma once

#include <optional>
#include <string>

namespace zorv {

enum class TaskStatusCategory { Initial = 0, InProgress = 1, Testing = 2, Finished = 3 };

struct TaskStatusInfo {
  int Id = 0;
  std::string Name;
  std::optional<TaskStatusCategory> Category;  // none: the status cannot be set
  bool RequiresChangelog = false;
  bool RequiresBillingHour = false;

  // "Initial", "In progress", "Testing", else "Finished".
  static std::string Label(TaskStatusCategory category);
  // The category's label, "" without a category.
  std::string CategoryLabel() const { return Category ? Label(*Category) : std::string(); }

  bool operator==(const TaskStatusInfo&) const = default;
};

}  // namespace zorv
