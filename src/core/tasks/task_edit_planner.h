// Checks and converts typed property values by their kind and resolves the
// names in them, so that create and edit send only what is known to be valid.
// Every invalid value is a QueryException (a usage error).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/query/column.h"
#include "core/tasks/task_edit_properties.h"
#include "util/cancellation.h"
#include "util/json.h"

namespace zorv {

class LookupService;

namespace TaskEditPlanner {

// The property whose key is exactly `key`.
const TaskEditProperty& Find(std::string_view key);

// (raw value, display text) of one typed value; pure.
std::pair<TaskEditValue, std::string> Convert(const TaskEditProperty& property, const std::string& value);

// One request, names resolved through `lookups` (one per operation, shared by its requests).
PlannedChange PlanAsync(LookupService& lookups, const TaskEditRequest& request,
                        const std::optional<std::string>& priority_reason, const CancellationToken& cancel);

// The detail fields that show the requested properties, in the detail table's order.
std::vector<Column<TaskDetail>> ViewFields(const std::vector<TaskEditRequest>& requests);

// Whole hours, 0 included: "3", "3h", "3 H"; QueryException naming `option` otherwise.
int WholeHours(const std::string& value, std::string_view option);

Json ToNode(const std::optional<TaskEditValue>& raw);

}  // namespace TaskEditPlanner
}  // namespace zorv
