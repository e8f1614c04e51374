// The dry-run result of `tasks create`; a created task is shown by the view.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/output/rich_tables.h"
#include "core/tasks/task_create_service.h"
#include "util/json.h"

namespace zorv::TaskCreateOutput {

Json ToJson(const TaskCreateResult& result, const std::vector<std::string>& warnings);
void Write(const RichTables::Console& console, const TaskCreateResult& result);

}  // namespace zorv::TaskCreateOutput
