// Changes properties of one task, one request per property in request order,
// and reports each property before and after. The first failing request stops
// the run with a message that names what was already changed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/products/product_service.h"
#include "core/tasks/task_detail.h"
#include "core/tasks/task_edit_properties.h"
#include "core/tasks/task_reference.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;

struct TaskEditChange {
  std::string Key;  // "description" also for an appended description
  std::string Label;
  std::string Before;
  std::string After;
  bool Sent = false;

  bool Changed() const { return Before != After; }
  bool operator==(const TaskEditChange&) const = default;
};

struct TaskEditResult {
  TaskDetail Task;  // as read after the changes, else as loaded before them
  std::vector<TaskEditChange> Changes;
  bool DryRun = false;
};

class TaskEditService {
 public:
  TaskEditService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  static void Check(const std::vector<TaskEditRequest>& requests, const std::optional<std::string>& priority_reason);

  TaskEditResult EditAsync(const ResolvedProduct& product, const TaskReference& reference,
                           const std::vector<TaskEditRequest>& requests,
                           const std::optional<std::string>& priority_reason, bool dry_run,
                           const CancellationToken& cancel);

  void SendAsync(const PlannedChange& change, const ResolvedProduct& product, const Guid& task_id,
                 const CancellationToken& cancel);
  // The stored description as portal HTML.
  std::string CurrentHtmlAsync(const ResolvedProduct& product, const Guid& task_id, const CancellationToken& cancel);

  // For an appended description the current text and the new one joined by a line feed.
  static std::string AppendedText(const PlannedChange& change, const std::string& current);
  static std::string Outcome(const PlannedChange& change);

 private:
  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
