/*
 * Defines the fields of the error view and the text and JSON each one gives from an ErrorDetail.
 * Each field's needs tell ErrorDetailService which extra loads to make: "components", "versions",
 * "assignments", "creator", "report-count", "history" and "reports". All() builds the set from
 * Build() once, and Keys() lists it in that order. TaskLabel, Title and the JSON shapes of history
 * entries and reports live here as well.
 */
#include "core/errors/error_detail_columns.h"

#include <functional>

#include "core/query/json_read.h"
#include "core/tasks/task_detail_columns.h"
#include "util/text.h"
#include "util/utf8.h"

namespace zorv {

std::string ErrorDetail::TaskLabel() const { return ObjectLabel::Create("T", TaskNumber, TaskName); }

// Length is counted in UTF-8 characters, not bytes. A first line of 250 characters keeps 197 of
// them plus "..." for exactly 200; a line of 200 or fewer comes back whole.
std::string ErrorDetail::Title() const {
  constexpr size_t kMax = 200;
  std::string_view first = Exception;
  if (size_t end = first.find('\n'); end != std::string_view::npos) first = first.substr(0, end);
  first = text::Trim(first);
  if (utf8::Length(first) <= kMax) return std::string(first);
  std::string cut;
  size_t i = 0;
  // Decode advances i past one character per step, so a multi-byte character is never split.
  for (size_t count = 0; count < kMax - 3 && i < first.size(); ++count) utf8::Append(cut, utf8::Decode(first, i));
  return cut + "...";
}

namespace ErrorDetailColumns {
namespace {

namespace T = TaskDetailColumns;
using D = ErrorDetail;

// For fields whose JSON is their plain text; the text is wrapped as an optional for
// Column::Create.
Column<D> TextField(std::string key, std::string label, bool is_default, std::function<std::string(const D&)> value,
                    std::vector<std::string> needs = {}) {
  return Column<D>::Create(
      std::move(key), std::move(label), [value](const D& d) -> std::optional<std::string> { return value(d); },
      is_default, 0, std::move(needs));
}

// For fields whose JSON differs from their text, such as numbers, dates, lists and objects; text
// and JSON are set separately.
Column<D> Field(std::string key, std::string label, bool is_default, std::function<std::string(const D&)> text,
                std::function<Json(const D&)> json, std::vector<std::string> needs = {}) {
  Column<D> column;
  column.Key = std::move(key);
  column.Header = std::move(label);
  column.Text = std::move(text);
  column.Json = std::move(json);
  column.IsDefault = is_default;
  column.Needs = std::move(needs);
  return column;
}

// Always a default field; an unset value gives "" as text and T::Number's value as JSON.
Column<D> NumberField(std::string key, std::string label, std::optional<int> D::*member,
                      std::vector<std::string> needs = {}) {
  return Field(
      std::move(key), std::move(label), true,
      [member](const D& d) { return (d.*member) ? std::to_string(*(d.*member)) : std::string(); },
      [member](const D& d) { return T::Number(d.*member); }, std::move(needs));
}

Column<D> DateField(std::string key, std::string label, std::optional<DateTimeOffset> D::*member) {
  return Field(
      std::move(key), std::move(label), true, [member](const D& d) { return T::DateText(d.*member); },
      [member](const D& d) { return T::Iso(d.*member); });
}

// Each history entry becomes an Entry object, in the order given.
Json Entries(const std::vector<TaskHistoryEntry>& entries) {
  std::vector<Json> values;
  for (const auto& entry : entries) values.push_back(Entry(entry));
  return T::Array(std::move(values));
}

// The order here is the order of the field list and of Keys().
std::vector<Column<D>> Build() {
  std::vector<Column<D>> fields;
  fields.push_back(TextField("status", "Status", true, [](const D& d) { return d.Status; }));
  fields.push_back(TextField("type", "Type", true, [](const D& d) { return d.Type; }));
  fields.push_back(NumberField("priority", "Priority", &D::Priority));
  fields.push_back(NumberField("dev-priority", "Dev priority", &D::DevPriority));
  fields.push_back(TextField("component", "Component", true, [](const D& d) { return d.Component; }, {"components"}));
  fields.push_back(Field(
      "developer", "Developer", true,
      [](const D& d) {
        std::string text;
        // Developers are joined one per line; none gives "".
        for (const auto& name : d.Developers) text += (text.empty() ? "" : "\n") + name;
        return text;
      },
      [](const D& d) { return T::Strings(d.Developers); }, {"assignments"}));
  fields.push_back(TextField("creator", "Creator", true, [](const D& d) { return d.Creator; }, {"creator"}));
  fields.push_back(NumberField("report-count", "Reports", &D::ReportCount, {"report-count"}));
  fields.push_back(DateField("created", "Created", &D::Created));
  fields.push_back(DateField("modified", "Modified", &D::Modified));
  fields.push_back(TextField("fixed-in", "Fixed in", true, [](const D& d) { return d.FixedIn; }, {"versions"}));
  fields.push_back(TextField("implement-in", "Implement in", true, [](const D& d) { return d.ImplementIn; }, {"versions"}));
  fields.push_back(Field(
      "task", "Task", true, [](const D& d) { return d.TaskLabel(); },
      [](const D& d) -> Json {
        // With no task id the JSON is null, even when a task number or name is set.
        if (!d.TaskId) return Json();
        Json task = Json::object();
        task["id"] = d.TaskId->ToString();
        task["number"] = T::Number(d.TaskNumber);
        task["name"] = T::Text(d.TaskName);
        return task;
      }));
  // The address and id are left out of the defaults; they only show when asked for.
  fields.push_back(TextField("url", "Address", false, [](const D& d) { return d.Url; }));
  fields.push_back(TextField("id", "Id", false, [](const D& d) { return d.Id ? d.Id->ToString() : std::string(); }));
  fields.push_back(TextField("exception", "Exception", true, [](const D& d) { return d.Exception; }));
  fields.push_back(TextField("stacktrace", "Stack trace", true, [](const D& d) { return d.StackTrace; }));
  fields.push_back(TextField("fix-comment", "Fix comment", true, [](const D& d) { return d.FixComment; }));
  fields.push_back(TextField("memo", "Memo", true, [](const D& d) { return d.Memo; }));
  // Comments and history give no text of their own and both need "history", so one history request
  // serves both.
  fields.push_back(Field(
      "comments", "Comments", true, [](const D&) { return std::string(); },
      [](const D& d) { return Entries(d.Comments); }, {"history"}));
  // Reports have no text value either; their JSON is a list of Report objects.
  fields.push_back(Field(
      "reports", "Reports", true, [](const D&) { return std::string(); },
      [](const D& d) {
        std::vector<Json> values;
        for (const auto& report : d.Reports) values.push_back(Report(report));
        return T::Array(std::move(values));
      },
      {"reports"}));
  // History is not a default field, unlike comments.
  fields.push_back(Field(
      "history", "History", false, [](const D&) { return std::string(); },
      [](const D& d) { return Entries(d.History); }, {"history"}));
  return fields;
}

}  // namespace

const ColumnSet<ErrorDetail>& All() {
  // Built on first call and shared after that.
  static const ColumnSet<ErrorDetail> set("field", "--fields", Build());
  return set;
}

// Page order: the exception first and history last.
const std::vector<std::string>& Sections() {
  static const std::vector<std::string> keys = {"exception", "stacktrace", "fix-comment", "memo",
                                                "comments",  "reports",    "history"};
  return keys;
}

Json Entry(const TaskHistoryEntry& entry) {
  Json object = Json::object();
  object["kind"] = T::Text(entry.Kind);
  object["time"] = T::Iso(entry.Time);
  object["author"] = T::Text(entry.Author);
  object["text"] = T::Text(entry.Text);
  object["public"] = entry.IsPublic;
  return object;
}

Json Report(const ErrorReportInfo& report) {
  Json object = Json::object();
  // A report with no id gets a JSON null rather than a string.
  object["id"] = report.Id ? Json(report.Id->ToString()) : Json();
  object["number"] = T::Number(report.Number);
  object["time"] = T::Iso(report.Time);
  object["user"] = T::Text(report.User);
  object["customer"] = T::Text(report.Customer);
  object["version"] = T::Text(report.Version);
  object["message"] = T::Text(report.Message);
  return object;
}

std::string Keys() {
  std::string keys;
  // "status, type, priority, …" in Build order.
  for (const auto& field : All().Columns()) keys += (keys.empty() ? "" : ", ") + field.Key;
  return keys;
}

}  // namespace ErrorDetailColumns
}  // namespace zorv
