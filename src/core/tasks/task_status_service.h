// Moves one or more tasks to one status with a single modify request, after
// checking that the status's requirements (a changelog entry, billing hours)
// are met, and reads them again to show each task before and after.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/lookup/task_status.h"
#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/tasks/task_detail.h"
#include "core/tasks/task_reference.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;

// The options as typed.
struct TaskStatusRequest {
  std::optional<std::string> Status;
  std::optional<std::string> Comment;  // plain text
  bool AppendToDescription = true;
  std::optional<std::string> ClosedIn;
  std::optional<std::string> Worked;     // the new total
  std::optional<std::string> AddWorked;  // hours on top of the total

  bool operator==(const TaskStatusRequest&) const = default;
};

struct TaskStatusTask {
  Guid Id;
  std::optional<int> Number;
  std::optional<std::string> Name;
  std::optional<std::string> Before, After;
  std::optional<int> WorkedBefore, WorkedAfter;
  std::optional<std::string> ClosedInBefore, ClosedInAfter;

  bool Changed() const { return Before != After; }
  bool operator==(const TaskStatusTask&) const = default;
};

struct TaskStatusResult {
  TaskStatusInfo Status;
  std::vector<TaskStatusTask> Tasks;
  std::string Comment;  // trimmed, "" without one
  bool AppendToDescription = true;
  std::string ClosedIn;  // the version's name, "" without one
  std::optional<int> Worked;
  bool DryRun = false;

  bool operator==(const TaskStatusResult&) const = default;
};

class TaskStatusService {
 public:
  TaskStatusService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // The fields every load of this service asks for: status, closed-in, worked and the requirements' data.
  static const std::vector<Column<TaskDetail>>& Fields();

  static void Check(const std::vector<TaskReference>& references, const TaskStatusRequest& request);
  // "3", "3h", "3 H"; QueryException otherwise.
  static int ParseHours(const std::string& text, std::string_view option);

  TaskStatusResult SetAsync(const ResolvedProduct& product, const std::vector<TaskReference>& references,
                            const TaskStatusRequest& request, bool dry_run, const CancellationToken& cancel);

  // ZorvApiException (400) naming every task that lacks what the status requires.
  static void CheckRequirements(const TaskStatusInfo& status, const std::vector<TaskDetail>& tasks);

  void SendAsync(const ResolvedProduct& product, const std::vector<TaskDetail>& tasks, const TaskStatusInfo& status,
                 const TaskStatusRequest& request, const std::string& comment, std::optional<int> version_id,
                 std::optional<int> worked, const CancellationToken& cancel);

  static TaskStatusTask Row(const TaskDetail& before, const TaskDetail& after, const TaskStatusInfo& status,
                            std::optional<int> worked, const std::string& closed_in, bool read_back);

 private:
  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
