// One task as the detail view shows it, and the records of its lists.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/tasks/time_entry.h"
#include "util/datetime.h"
#include "util/guid.h"

namespace zorv {

// One history or comment entry of a task (also of an application error).
struct TaskHistoryEntry {
  std::string Kind;  // as sent, "" when missing
  std::optional<DateTimeOffset> Time;
  std::string Author;  // "" when the portal names nobody
  std::string Text;    // plain text
  bool IsPublic = false;
  bool IsAiGenerated = false;

  // Exactly "Comment" or "PublicComment".
  bool IsComment() const { return Kind == "Comment" || Kind == "PublicComment"; }

  bool operator==(const TaskHistoryEntry&) const = default;
};

struct TaskAttachmentInfo {
  std::string Name;
  std::optional<int> SizeInBytes;
  std::optional<DateTimeOffset> Created;

  bool operator==(const TaskAttachmentInfo&) const = default;
};

struct TaskAttributeInfo {
  std::string Name;
  std::string Note;   // "" when none
  std::string SetBy;  // "" when the portal names nobody
  std::optional<DateTimeOffset> Created;

  bool operator==(const TaskAttributeInfo&) const = default;
};

struct TaskBillingEntry {
  std::optional<int> Number;
  std::optional<DateTimeOffset> Date;
  std::optional<double> Hours;
  std::string Executer;
  std::string Activities;
  bool BillingRelevant = true;  // false only when the portal marks it not relevant

  bool operator==(const TaskBillingEntry&) const = default;
};

struct TaskChangelogInfo {
  std::optional<int> Number;
  std::string Type;
  std::string Title;
  std::string Text;

  bool operator==(const TaskChangelogInfo&) const = default;
};

struct TaskLinkInfo {
  std::string Direction;  // the portal's kind of link, as sent
  std::string Type;
  std::optional<int> Number;  // the linked task's number
  std::string Name;
  std::string Status;  // "" when its status has no known name
  std::string Description;

  bool operator==(const TaskLinkInfo&) const = default;
};

struct TaskBoardPlacement {
  std::string Number;  // "TB3", "" when the board has no number
  std::string Board;
  std::string Column;  // "" when none

  // "TB3 - Sprint", or the board alone without a number.
  std::string Label() const { return Number.empty() ? Board : Number + " - " + Board; }

  bool operator==(const TaskBoardPlacement&) const = default;
};

// One loaded task. Texts are "" and lists empty when their data was not asked for or not sent.
class TaskDetail {
 public:
  std::optional<Guid> Id;
  std::optional<int> Number;
  std::string Name;
  std::string Url;  // "" without a portal address
  std::string Status, Priority, Type, Component, Department, Severity, OperatingSystem;
  std::string Creator, Supporter, Developer, Responsible, Modifier;
  std::vector<std::string> Customers;  // "Cu12 - Name"
  std::optional<DateTimeOffset> Created, Modified, Deadline;
  std::string Version, ClosedIn, ImplementIn;
  std::optional<int> EstimatedHours;
  std::optional<int> WorkedHours;
  std::string EstimateComment;
  std::optional<int> PullRequest;
  std::string Reference, Ticket, Grouping, OrderNumber, OrderPosition, DependsOn;
  std::string ReproductionComponent, ReproductionDatabase, ReproductionElement, ReproductionSqlServer;
  std::optional<bool> Internal;
  std::vector<TaskBoardPlacement> Taskboards;
  std::vector<TaskAttributeInfo> Attributes;
  std::vector<int> AttributeIds;
  std::optional<std::string> Description;  // none when not asked for
  std::vector<TaskHistoryEntry> Comments;  // the newest, oldest first
  int CommentsTotal = 0;
  std::vector<TaskHistoryEntry> History;  // the newest, oldest first
  int HistoryTotal = 0;
  std::vector<TaskLinkInfo> Links;
  std::vector<TaskAttachmentInfo> Attachments;
  std::vector<TaskChangelogInfo> Changelogs;
  std::vector<TaskBillingEntry> Billing;  // oldest first
  std::vector<TimeEntry> TimeEntries;     // the newest, newest first
  int TimeTotal = 0;
  // The moment the task is shown; running time records are measured up to it. None: now.
  std::optional<DateTimeOffset> AsOf;
};

}  // namespace zorv
