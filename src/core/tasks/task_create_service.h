// Creates one task: checks and plans its properties, saves it, saves its
// description, reads it back and warns about every property the portal did
// not store. A dry run stops after planning.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/tasks/task_detail.h"
#include "core/tasks/task_edit_properties.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;

struct TaskCreateResult {
  std::optional<TaskDetail> Task;  // as read back; none on a dry run
  std::vector<PlannedChange> Properties;
  bool HasDescription = false;
  bool DryRun = false;
};

class TaskCreateService {
 public:
  // `host`: scheme and authority of the portal.
  TaskCreateService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // Usage errors that need no portal: a name, no clears, values that convert.
  static void Check(const std::vector<TaskEditRequest>& requests);

  TaskCreateResult CreateAsync(const ResolvedProduct& product, const std::vector<TaskEditRequest>& requests,
                               const std::optional<std::string>& description,
                               const std::vector<Column<TaskDetail>>& fields, int history_limit, bool dry_run,
                               const CancellationToken& cancel);

  // The save request; the new task's id and number.
  std::pair<Guid, int> SaveAsync(const ResolvedProduct& product, const std::vector<PlannedChange>& changes,
                                 const CancellationToken& cancel);

  // Whether the read-back text shows what was planned.
  static bool SameValue(const PlannedChange& change, const std::string& shown);

 private:
  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
