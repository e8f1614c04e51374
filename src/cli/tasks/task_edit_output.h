// The result of `tasks edit`: each property before and after.
#pragma once

#include <string>
#include <vector>

#include "cli/output/rich_tables.h"
#include "core/tasks/task_edit_service.h"
#include "util/json.h"

namespace zorv::TaskEditOutput {

Json ToJson(const TaskEditResult& result, const std::vector<std::string>& warnings);
void Write(const RichTables::Console& console, const TaskEditResult& result);
// "-" for nothing, a line count for a description, other line ends as ", ".
std::string Cell(const TaskEditChange& change, const std::string& text);
Json Value(const std::string& text);

}  // namespace zorv::TaskEditOutput
