/*
 * Defines the task table's columns and sort keys. Each column turns a TaskRow into display text,
 * and Own columns also give a JSON value. The columns are built once, in BuildColumns order, into
 * a static ColumnSet. Columns based on names look codes up in the row's TaskNames and give "" when
 * the row has no names or the code is unknown. SortKeys maps a subset of column keys to task field
 * names.
 */
#include "core/tasks/task_columns.h"

#include "core/tasks/task_detail_columns.h"

namespace zorv::TaskColumns {
namespace {

using Row = TaskRow;
using Text = std::optional<std::string>;

// Rows without Names share one empty TaskNames, so every lookup misses and gives "".
const TaskNames& NamesOf(const Row& row) {
  static const TaskNames none;
  return row.Names ? *row.Names : none;
}

// Only a text function is supplied here; Create receives no JSON function.
Column<Row> Plain(std::string key, std::string header, bool is_default, int max_width, std::vector<std::string> needs,
                  std::function<Text(const Row&)> text) {
  return Column<Row>::Create(std::move(key), std::move(header), std::move(text), is_default, max_width,
                             std::move(needs));
}

// Own columns give both text and JSON explicitly, with width 0, and are off by default unless
// stated.
Column<Row> Own(std::string key, std::string header, std::function<std::string(const Row&)> text,
                std::function<Json(const Row&)> json, std::vector<std::string> needs = {}, bool is_default = false) {
  return {std::move(key), std::move(header), std::move(text), std::move(json), is_default, 0, std::move(needs)};
}

// A time column: local text, the JSON text with the offset as received.
Column<Row> Time(std::string key, std::string header, std::optional<DateTimeOffset> models::TaskObject::*member) {
  // Each lambda captures the member pointer by value, so one helper serves Created, Modified and
  // Deadline.
  return Own(
      std::move(key), std::move(header), [member](const Row& r) { return TaskDetailColumns::DateText(r.Task.*member); },
      [member](const Row& r) { return TaskDetailColumns::Iso(r.Task.*member); });
}

std::vector<Column<Row>> BuildColumns() {
  using T = models::TaskObject;
  // Y and N mark whether a column is shown by default.
  const bool Y = true, N = false;
  // These helpers return lambdas that capture member pointers, so each column reads its own task
  // field.
  auto name_in = [](std::map<int, std::string> TaskNames::*map, std::optional<int32_t> T::*member) {
    return [map, member](const Row& r) -> Text { return Name(NamesOf(r).*map, r.Task.*member); };
  };
  auto user = [](std::optional<Guid> T::*member) {
    return [member](const Row& r) -> Text { return UserName(NamesOf(r), r.Task.*member); };
  };
  auto text = [](std::optional<std::string> T::*member) { return [member](const Row& r) -> Text { return r.Task.*member; }; };

  std::vector<Column<Row>> c;
  // Text shows the task number with a "T" prefix, so 42 becomes "T42", while JSON keeps the bare
  // number. A missing number gives "" and a null JSON.
  c.push_back(Own(
      "number", "Task",
      [](const Row& r) { return r.Task.TaskNumber ? "T" + std::to_string(*r.Task.TaskNumber) : std::string(); },
      [](const Row& r) { return r.Task.TaskNumber ? Json(*r.Task.TaskNumber) : Json(); }, {}, Y));
  // Each needs entry matches the TaskNames map the column reads: "statuses" for Statuses here,
  // "users" for the user columns below.
  c.push_back(Plain("status", "Status", Y, 0, {"statuses"}, name_in(&TaskNames::Statuses, &T::Status)));
  c.push_back(Plain("name", "Name", Y, 60, {}, text(&T::TaskName)));
  c.push_back(Plain("priority", "Priority", Y, 0, {}, [](const Row& r) -> Text { return PriorityText(r.Task.Priority); }));
  c.push_back(Plain("creator", "Creator", Y, 0, {}, text(&T::Requester)));
  c.push_back(Plain("supporter", "Supporter", Y, 0, {"users"}, user(&T::AssignedSupporterID)));
  c.push_back(Plain("developer", "Developer", Y, 0, {"users"}, user(&T::AssignedDeveloperID)));
  c.push_back(Plain("responsible", "Responsible", N, 0, {"users"}, user(&T::ResponsiblePersonID)));
  c.push_back(Plain("type", "Type", N, 0, {"types"}, name_in(&TaskNames::Types, &T::Type)));
  c.push_back(Plain("component", "Component", N, 0, {"components"}, name_in(&TaskNames::Components, &T::Component)));
  c.push_back(Plain("department", "Department", N, 0, {"departments"}, name_in(&TaskNames::Departments, &T::Department)));
  c.push_back(Plain("closed-in", "Closed in", N, 0, {"versions"}, name_in(&TaskNames::Versions, &T::ClosedWithVersion)));
  c.push_back(
      Plain("implement-in", "Implement in", N, 0, {"versions"}, name_in(&TaskNames::Versions, &T::MustBeImplementedIn)));
  c.push_back(Plain("customer", "Customer", N, 60, {}, text(&T::CustomerString)));
  c.push_back(Plain("reference", "Reference", N, 0, {}, text(&T::Reference)));
  c.push_back(Plain("ticket", "Ticket", N, 0, {}, text(&T::TicketID)));
  c.push_back(Plain("grouping", "Grouping", N, 0, {}, text(&T::Grouping)));
  c.push_back(Own(
      "attributes", "Attributes",
      [](const Row& r) {
        std::string out;
        // Names are joined with ", " in AttributeIDs order, and JSON gets the same names as a list
        // of strings.
        for (const auto& name : AttributeNames(r)) out += (out.empty() ? "" : ", ") + name;
        return out;
      },
      [](const Row& r) { return TaskDetailColumns::Strings(AttributeNames(r)); }, {"attributes"}));
  c.push_back(Own(
      "estimate", "Estimate",
      [](const Row& r) { return r.Task.TimeEstimate ? std::to_string(*r.Task.TimeEstimate) : std::string(); },
      [](const Row& r) { return r.Task.TimeEstimate ? Json(*r.Task.TimeEstimate) : Json(); }));
  c.push_back(Time("created", "Created", &T::Created));
  c.push_back(Time("modified", "Modified", &T::Modified));
  c.push_back(Time("deadline", "Deadline", &T::Deadline));
  // Shows the GUID text, or nothing when the task has no id.
  c.push_back(Plain("id", "Id", N, 0, {},
                    [](const Row& r) -> Text { return r.Task.TaskID ? Text(r.Task.TaskID->ToString()) : std::nullopt; }));
  return c;
}

}  // namespace

const ColumnSet<TaskRow>& Set() {
  // Built on first use and shared afterwards.
  static const ColumnSet<TaskRow> set("column", "--columns", BuildColumns());
  return set;
}

const SortSpec::SortKeys& SortKeys() {
  // Only these columns can be sorted on; each key maps to a task field name.
  static const SortSpec::SortKeys keys = {
      {"number", "TaskNumber"}, {"name", "TaskName"},   {"status", "Status"},       {"priority", "Priority"},
      {"type", "Type"},         {"component", "Component"}, {"department", "Department"}, {"reference", "Reference"},
      {"ticket", "TicketID"},   {"grouping", "Grouping"}, {"created", "Created"},     {"modified", "Modified"},
      {"deadline", "Deadline"}};
  return keys;
}

std::string Name(const std::map<int, std::string>& map, const std::optional<int>& number) {
  // Both a missing number and one not in the map give "".
  if (!number) return "";
  auto it = map.find(*number);
  return it == map.end() ? std::string() : it->second;
}

std::string UserName(const TaskNames& names, const std::optional<Guid>& id) {
  if (!id) return "";
  auto it = names.Users.find(*id);
  return it == names.Users.end() ? std::string() : it->second;
}

// NoPriority reads "None". Any other priority uses its wire string, and a priority without one
// gives "".
std::string PriorityText(const std::optional<models::UserPriority>& priority) {
  if (!priority) return "";
  if (*priority == models::UserPriority::NoPriority) return "None";
  auto wire = models::WireString(*priority);
  return wire ? std::string(*wire) : std::string();
}

std::vector<std::string> AttributeNames(const TaskRow& row) {
  std::vector<std::string> names;
  if (!row.Task.AttributeIDs) return names;
  const TaskNames& all = NamesOf(row);
  // Unknown attribute ids are skipped, so the list can be shorter than AttributeIDs.
  for (int id : *row.Task.AttributeIDs)
    if (auto it = all.Attributes.find(id); it != all.Attributes.end()) names.push_back(it->second);
  return names;
}

}  // namespace zorv::TaskColumns
