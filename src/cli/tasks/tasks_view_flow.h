// `zorv tasks view`: the checks that need no portal, the session and product,
// the task loader, and the page or the JSON document. Prepare and Present also
// serve the commands that show the task they changed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/query/column.h"
#include "core/tasks/task_detail.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"

namespace zorv {

struct CliContext;
struct ParseResult;

namespace TasksViewFlow {

struct ViewInput {
  std::vector<Column<TaskDetail>> Fields;  // in table order
  int EntryLimit = 0;                      // newest comments, history entries and time records loaded
  int MaxLines = 0;                        // 0: long texts are not cut
  bool HideEmpty = false;                  // empty sections are left out of the page

  bool operator==(const ViewInput& other) const;
};

int RunAsync(const CliContext& context, const ParseResult& result, bool json, const std::string& task,
             const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines,
             const std::optional<std::string>& product, const CancellationToken& cancel);

// QueryException for unknown fields, a negative --max-lines or a --history-limit below 1;
// a clamped --history-limit adds its warning.
ViewInput Prepare(const std::optional<std::string>& fields, std::optional<int> history_limit, int max_lines, bool json,
                  WarningList& warnings);

int Present(const CliContext& context, const ParseResult& result, bool json, TaskDetail& task, const ViewInput& input,
            const std::vector<std::string>& warnings);

}  // namespace TasksViewFlow
}  // namespace zorv
