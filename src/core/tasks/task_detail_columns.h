// The 46 fields of the task detail view: keys, labels, defaults, what the
// loader must fetch for them, and their text and JSON values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/query/column_set.h"
#include "core/tasks/task_detail.h"
#include "util/json.h"

namespace zorv::TaskDetailColumns {

// Noun "field", option "--fields".
const ColumnSet<TaskDetail>& Set();
// The fields the detail page shows as sections of their own, in page order.
const std::vector<std::string>& Sections();

// Local "yyyy-MM-dd HH:mm"; "" when absent.
std::string DateText(const std::optional<DateTimeOffset>& time);
// At most two decimals and " h" ("1.5 h", "2 h"); "" when absent.
std::string HoursText(const std::optional<double>& hours);
// "None" for NoPriority (any case), else the text unchanged.
std::string PriorityText(std::string_view priority);

// A JSON string, or null for "".
Json Text(std::string_view text);
Json Number(const std::optional<int>& number);
// ISO 8601 with seven fraction digits in the instant's own offset; null when absent.
Json Iso(const std::optional<DateTimeOffset>& time);
Json Strings(const std::vector<std::string>& texts);
// {"kind", "time", "author", "text", "public", "aiGenerated"}.
Json Entry(const TaskHistoryEntry& entry);
Json Array(std::vector<Json> values);

}  // namespace zorv::TaskDetailColumns
