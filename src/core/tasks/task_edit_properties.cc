/*
 * Builds, once per process, the fixed table of task properties that create and edit can set by
 * option name, and derives from it the list of keys that may be cleared. Each row is filled by Row
 * from its key, the portal's property name, its value kind, whether it can be cleared, the
 * permission phrase for refusals and the help text. The table's order is the order of
 * ClearableKeys. PlannedChange equality is also defined here, because its reader is a
 * std::function and cannot be compared by value.
 */
#include "core/tasks/task_edit_properties.h"

namespace zorv {
namespace {

using Kind = TaskEditKind;
using models::CustomValueType;


TaskEditProperty Row(std::string key, std::string zorv_name, Kind kind, bool clearable, std::string requires_,
                     std::string description, std::optional<CustomValueType> value_type = std::nullopt) {
  TaskEditProperty p;
  // The key is read here before the next line moves it out, so this line must stay above the move.
  // Every key but "name" is shown by a detail field of the same name, so "name" alone gets no
  // ViewField.
  p.ViewField = key == "name" ? std::nullopt : std::optional<std::string>(key);
  p.Key = std::move(key);
  p.ZorvName = std::move(zorv_name);
  p.Kind = kind;
  p.Description = std::move(description);
  p.Clearable = clearable;
  p.ValueType = value_type;
  p.Requires = std::move(requires_);
  return p;
}

// Rows requiring only kModifyTaskClaim need just that right; the others spell out extra claims as
// a phrase that refusal messages quote. Each CustomValue row carries the custom-value type its
// names or numbers are resolved against, and MaxLength stays unset unless it is set right after
// the push.
std::vector<TaskEditProperty> BuildTable() {
  std::vector<TaskEditProperty> t;
  t.push_back(Row("name", "TaskName", Kind::Text, false, kModifyTaskClaim, "New name of the task (no quotation marks)."));
  t.push_back(Row("priority", "Priority", Kind::Priority, false, "the claims ModifyTask and SetTaskPriority",
                  "Priority: 0 to 5 (or Prio0 to Prio5) or none."));
  t.push_back(Row("type", "Type", Kind::CustomValue, false, kModifyTaskClaim, "Task type, by name or number.",
                  CustomValueType::Type));
  t.push_back(Row("component", "Component", Kind::CustomValue, true, kModifyTaskClaim, "Component, by name or number.",
                  CustomValueType::Component));
  t.push_back(Row("department", "Department", Kind::CustomValue, true, "the claims ModifyTask and SetTaskDepartment",
                  "Department, by name or number.", CustomValueType::Department));
  t.push_back(Row("severity", "Severity", Kind::CustomValue, true, kModifyTaskClaim, "Severity, by name or number.",
                  CustomValueType::Severity));
  t.push_back(Row("internal", "Internal", Kind::Boolean, false,
                  "to be the creator of the task, or in a user group of the creator with the claim CreateInternalTasks",
                  "true: only visible to Orvane; false: visible to the customer. Only the creator may change it."));
  t.push_back(Row("developer", "AssignedDeveloperID", Kind::User, true, "the claims ModifyTask and AssignTaskDeveloper",
                  "Assigned developer: name, user name, e-mail, GUID or @me."));
  t.push_back(Row("supporter", "AssignedSupporterID", Kind::User, true,
                  "the claims ModifyTask and SetTaskSupportAndDeveloper",
                  "Assigned supporter: name, user name, e-mail, GUID or @me."));
  t.push_back(Row("responsible", "ResponsiblePersonID", Kind::User, true,
                  "the claims ModifyTask and SetTaskResponsiblePerson",
                  "Responsible person: name, user name, e-mail, GUID or @me."));
  t.push_back(Row("deadline", "Deadline", Kind::Date, true, kModifyTaskClaim,
                  "Deadline: a date (2026-11-30) or date and time (2026-11-30T14:00), local time."));
  t.push_back(Row("version", "Version", Kind::CustomValue, true, kModifyTaskClaim,
                  "Version the task concerns, by name or number.", CustomValueType::Version));
  // This row and the rows on either side of it share CustomValueType::Version, so all three
  // resolve names against the same list of versions.
  t.push_back(Row("closed-in", "ClosedWithVersion", Kind::CustomValue, true, kModifyTaskClaim,
                  "Version the task was closed with, by name or number.", CustomValueType::Version));
  t.push_back(Row("implement-in", "MustBeImplementedIn", Kind::CustomValue, true,
                  "the claims ModifyTask and ManageMustBeInVersion",
                  "Version the task must be implemented in, by name or number.", CustomValueType::Version));
  t.push_back(Row("reference", "Reference", Kind::Text, true, kModifyTaskClaim,
                  "Reference text (a ticket number of the customer, for example)."));
  t.push_back(Row("ticket", "TicketID", Kind::Text, true, kModifyTaskClaim,
                  "Id of the linked ticket in the ticket system of the product (at most 100 characters)."));
  // Applies to the row just pushed, the ticket, so its limit matches its help text; no other row
  // sets a limit.
  t.back().MaxLength = 100;
  t.push_back(Row("grouping", "Grouping", Kind::Grouping, true, kModifyTaskClaim, "Grouping: words separated by commas."));
  t.push_back(Row("order-number", "OrderNumber", Kind::Text, true, kModifyTaskClaim, "Order number of the customer."));
  t.push_back(Row("order-position", "OrderPosition", Kind::Text, true, kModifyTaskClaim, "Position on the order."));
  t.push_back(Row("depends-on", "DependsOn", Kind::Text, true, kModifyTaskClaim, "Free text: what the task depends on."));
  t.push_back(Row("estimate", "TimeEstimate", Kind::Hours, true, kModifyTaskClaim, "Estimated effort in whole hours (3 or 3h)."));
  t.push_back(Row("estimate-comment", "TimeEstimateComment", Kind::Text, true, kModifyTaskClaim, "Comment on the estimate."));
  t.push_back(Row("worked", "WorkedTime", Kind::Hours, true, kModifyTaskClaim, "Hours worked on the task (whole hours, 3 or 3h)."));
  t.push_back(Row("pull-request", "PullRequestID", Kind::Number, true, kModifyTaskClaim, "Number of the pull request."));
  t.push_back(Row("operating-system", "OperatingSystem", Kind::CustomValue, true, kModifyTaskClaim,
                  "Operating system, by name or number.", CustomValueType::OperatingSystem));
  t.push_back(Row("reproduction-component", "ReproductionComponent", Kind::Text, true, kModifyTaskClaim,
                  "Component in which the problem was reproduced."));
  t.push_back(Row("reproduction-database", "ReproductionDatabase", Kind::Text, true, kModifyTaskClaim,
                  "Database in which the problem was reproduced."));
  t.push_back(Row("reproduction-element", "ReproductionElement", Kind::Text, true, kModifyTaskClaim,
                  "Element in which the problem was reproduced."));
  t.push_back(Row("reproduction-sql-server", "ReproductionSqlServer", Kind::CustomValue, true, kModifyTaskClaim,
                  "SQL Server version in which the problem was reproduced, by name or number.",
                  CustomValueType::RepdocuctionSqlServer));
  return t;
}

}  // namespace

// The function-local static is built on the first call and reused afterwards; the language makes
// its initialization thread-safe, and the returned reference stays valid for the rest of the
// program.
const std::vector<TaskEditProperty>& TaskEditProperties::All() {
  static const std::vector<TaskEditProperty> table = BuildTable();
  return table;
}

const std::vector<std::string>& TaskEditProperties::ClearableKeys() {
  // Built once from All() in table order, so it begins "component, department, severity,
  // developer". "customers" and "description" are not table rows but can still be cleared, and
  // because they are added after the loop they always come last.
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> k;
    for (const auto& p : All())
      if (p.Clearable) k.push_back(p.Key);
    k.push_back("customers");
    k.push_back("description");
    return k;
  }();
  return keys;
}

// Compares every field, except that Before counts only as present or absent: two changes with
// different readers but the same data compare equal.
bool PlannedChange::operator==(const PlannedChange& o) const {
  return Key == o.Key && Label == o.Label && Display == o.Display && static_cast<bool>(Before) == static_cast<bool>(o.Before) &&
         ZorvName == o.ZorvName && Raw == o.Raw && Property == o.Property && Customers == o.Customers &&
         PriorityReason == o.PriorityReason && Requires == o.Requires;
}

}  // namespace zorv
