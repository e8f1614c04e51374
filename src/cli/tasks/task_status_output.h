// The result of `tasks status`: each task's status before and after, and what went with the change.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/output/rich_tables.h"
#include "core/tasks/task_status_service.h"
#include "util/json.h"

namespace zorv::TaskStatusOutput {

Json ToJson(const TaskStatusResult& result, const std::vector<std::string>& warnings);
void Write(const RichTables::Console& console, const TaskStatusResult& result);
// The label padded to 12 characters in dim grey, then the value.
void Line(std::ostream& writer, const Palette& palette, const std::string& label, const std::string& value);
Json Text(const std::string& text);

}  // namespace zorv::TaskStatusOutput
