// The task loader: the task record with the parts the chosen fields embed,
// then every further load the fields need at once. A failing further load is
// a warning and leaves its fields empty.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/tasks/task_detail.h"
#include "core/tasks/task_reference.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"

namespace zorv {

class ZorvApiSession;

class TaskDetailService {
 public:
  // `host`: scheme, host and port of the portal (trailing "/" removed), or none.
  TaskDetailService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // `fields`: the chosen detail fields; none reads the record alone. `limit`: the most
  // comments and history entries kept and the page of time records. Throws
  // ZorvApiException (404: "Task <ref> was not found in product <name>.") or
  // OperationCancelled.
  TaskDetail LoadAsync(const ResolvedProduct& product, const TaskReference& reference,
                       const std::vector<Column<TaskDetail>>& fields, int limit, const CancellationToken& cancel);

  // As LoadAsync, for a command about to change the task: a record with another id, or
  // another number than the one named, is refused with ZorvApiException "The ZORV sent
  // another task for T5; nothing was changed." before any further load.
  TaskDetail LoadToChangeAsync(const ResolvedProduct& product, const TaskReference& reference,
                               const std::vector<Column<TaskDetail>>& fields, int limit,
                               const CancellationToken& cancel);

  // Whether a task with this id and number (each as far as the record says) is the
  // task named; `named` may carry both an id and a number, and each must agree.
  static bool IsNamed(const std::optional<Guid>& id, const std::optional<int>& number, const TaskReference& named);

  const std::optional<std::string>& Host() const { return host_; }

 private:
  TaskDetail Load(const ResolvedProduct& product, const TaskReference& reference,
                  const std::vector<Column<TaskDetail>>& fields, int limit, bool to_change,
                  const CancellationToken& cancel);

  std::optional<std::string> host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
