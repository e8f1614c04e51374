// One loaded application error as the error view and the changing commands show it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tasks/task_detail.h"
#include "util/datetime.h"
#include "util/guid.h"

namespace zorv {

// One error report of an error.
struct ErrorReportInfo {
  std::optional<Guid> Id;
  std::optional<int> Number;
  std::optional<DateTimeOffset> Time;
  std::string User;
  std::string Customer;  // "Cu17 - Acme"
  std::string Version;
  std::string Message;

  bool operator==(const ErrorReportInfo&) const = default;
};

// Texts are "" and lists empty when the portal sent nothing or the fields did not ask.
class ErrorDetail {
 public:
  std::optional<Guid> Id;
  std::optional<int> Number;
  std::string Status;
  std::string Type;
  std::optional<int> Priority;
  std::optional<int> DevPriority;
  std::string Component;
  std::vector<std::string> Developers;
  std::string Creator;
  std::optional<int> ReportCount;
  std::optional<DateTimeOffset> Created;
  std::optional<DateTimeOffset> Modified;
  std::string FixedIn;
  std::string ImplementIn;
  std::optional<Guid> TaskId;
  std::optional<int> TaskNumber;
  std::string TaskName;
  std::string Url;
  std::string Exception;
  std::string StackTrace;
  std::string FixComment;
  std::string Memo;
  std::vector<TaskHistoryEntry> Comments;  // the newest, oldest first
  int CommentsTotal = 0;
  std::vector<TaskHistoryEntry> History;  // the newest, oldest first
  int HistoryTotal = 0;
  std::vector<ErrorReportInfo> Reports;  // the newest, newest first

  // "T10211 - Name"; the name alone without a number.
  std::string TaskLabel() const;
  // The first line of the exception, trimmed, cut to 200 characters.
  std::string Title() const;
};

}  // namespace zorv
