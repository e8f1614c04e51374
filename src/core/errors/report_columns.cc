/*
 * Defines the columns of a report row. Each column reads one field of the row's
 * ApplicationErrorReport through a member pointer, and small factories make the text and JSON
 * forms for each kind of field. Build fixes the order and the defaults. Set wraps the columns once
 * for --columns, and SortMap gives the sortable keys with the property names the request sorts by.
 * Every getter dereferences row.Report, so each row must carry a report.
 */
#include "core/errors/report_columns.h"

#include "core/query/json_read.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/tasks_filter_json.h"
#include "core/errors/error_enums.h"

namespace zorv {
namespace {

using models::ApplicationErrorReport;
using Row = ErrorReportRow;

// An unset number becomes JSON null.
Json NumberJson(const std::optional<int32_t>& value) { return value ? Json(*value) : Json(); }

// The text goes to Column::Create unchanged; is_default and max_width are passed through.
Column<Row> TextColumn(std::string key, std::string header, bool is_default, int max_width,
                       std::optional<std::string> ApplicationErrorReport::*member) {
  return Column<Row>::Create(
      std::move(key), std::move(header), [member](const Row& row) { return (*row.Report).*member; }, is_default,
      max_width);
}

// The text is the prefix plus the number, so a TicketID of 42 with "R" shows "R42", while the JSON
// keeps the bare 42, or null when unset. Columns made here are always default columns.
Column<Row> CodeColumn(std::string key, std::string header, const char* prefix,
                       std::optional<int32_t> ApplicationErrorReport::*member) {
  Column<Row> column;
  column.Key = std::move(key);
  column.Header = std::move(header);
  column.Text = [prefix, member](const Row& row) {
    const auto& number = (*row.Report).*member;
    return number ? prefix + std::to_string(*number) : std::string();
  };
  column.Json = [member](const Row& row) { return NumberJson((*row.Report).*member); };
  column.IsDefault = true;
  return column;
}

// The text and the JSON use the task detail formats, so report and task times look the same.
Column<Row> TimeColumn(std::string key, std::string header, bool is_default,
                       std::optional<DateTimeOffset> ApplicationErrorReport::*member) {
  Column<Row> column;
  column.Key = std::move(key);
  column.Header = std::move(header);
  column.Text = [member](const Row& row) { return TaskDetailColumns::DateText((*row.Report).*member); };
  column.Json = [member](const Row& row) { return TaskDetailColumns::Iso((*row.Report).*member); };
  column.IsDefault = is_default;
  return column;
}

// The text is "yes", "no" or empty, and the JSON is true, false or null. IsDefault is left as
// Column initializes it.
Column<Row> FlagColumn(std::string key, std::string header, std::optional<bool> ApplicationErrorReport::*member) {
  Column<Row> column;
  column.Key = std::move(key);
  column.Header = std::move(header);
  column.Text = [member](const Row& row) {
    const auto& flag = (*row.Report).*member;
    return flag ? std::string(*flag ? "yes" : "no") : std::string();
  };
  column.Json = [member](const Row& row) {
    const auto& flag = (*row.Report).*member;
    return flag ? Json(*flag) : Json();
  };
  return column;
}

// Ids are not shown by default; an unset id gives no text.
Column<Row> IdColumn(std::string key, std::string header, std::optional<Guid> ApplicationErrorReport::*member) {
  return Column<Row>::Create(
      std::move(key), std::move(header),
      [member](const Row& row) -> std::optional<std::string> {
        const auto& id = (*row.Report).*member;
        if (!id) return std::nullopt;
        return id->ToString();
      },
      false, 0);
}

std::vector<Column<Row>> Build() {
  using R = ApplicationErrorReport;
  std::vector<Column<Row>> columns;
  columns.push_back(CodeColumn("number", "Report", "R", &R::TicketID));
  columns.push_back(TimeColumn("time", "Time", true, &R::ReportTime));
  columns.push_back(CodeColumn("error", "Error", "E", &R::ApplicationErrorNumber));
  columns.push_back(Column<Row>::Create(
      "status", "Status", [](const Row& row) { return ErrorReportColumns::StatusText(row.Report->ErrorStatus); }, true,
      0));
  columns.push_back(TextColumn("message", "Message", true, 60, &R::ExceptionMessage));
  columns.push_back(TextColumn("user", "User", true, 0, &R::PandeoUser));
  columns.push_back(Column<Row>::Create(
      "customer", "Customer",
      [](const Row& row) -> std::optional<std::string> {
        // Looks up the name in the row's customer map by CustomerID. It is empty when the row has
        // no map or the id is not in it. The column declares the need "customers".
        if (!row.Report->CustomerID || !row.Customers) return std::nullopt;
        auto it = row.Customers->find(*row.Report->CustomerID);
        if (it == row.Customers->end()) return std::nullopt;
        return it->second;
      },
      true, 0, {"customers"}));
  columns.push_back(TextColumn("version", "Version", true, 0, &R::PandeoVersion));
  columns.push_back(TextColumn("assignee", "Assignee", false, 0, &R::ErrorAssignee));
  columns.push_back(TextColumn("language", "Language", false, 0, &R::PandeoLanguage));
  columns.push_back(TextColumn("database", "Database", false, 0, &R::PandeoDatabaseName));
  columns.push_back(TextColumn("server", "Server", false, 0, &R::PandeoDatabaseServer));
  columns.push_back(TextColumn("file", "File", false, 0, &R::Filename));
  columns.push_back(FlagColumn("files", "Files", &R::HasFiles));
  columns.push_back(FlagColumn("logs", "Logs", &R::HasLogs));
  columns.push_back(FlagColumn("debug", "Debug version", &R::IsDebugVersion));
  columns.push_back(TimeColumn("modified", "Modified", false, &R::Modified));
  columns.push_back(IdColumn("id", "Id", &R::ApplicationErrorReportID));
  columns.push_back(IdColumn("error-id", "Error id", &R::ApplicationErrorID));
  return columns;
}

}  // namespace

namespace ErrorReportColumns {

const ColumnSet<ErrorReportRow>& Set() {
  static const ColumnSet<ErrorReportRow> set("column", "--columns", Build());
  return set;
}

const SortSpec::SortKeys& SortMap() {
  // Only these seven keys can sort. Each maps a column key to the report property name used in the
  // request; status, customer and the rest cannot sort.
  static const SortSpec::SortKeys keys = {{"number", "TicketID"},         {"time", "ReportTime"},
                                          {"error", "ApplicationErrorNumber"}, {"message", "ExceptionMessage"},
                                          {"user", "PandeoUser"},         {"version", "PandeoVersion"},
                                          {"modified", "Modified"}};
  return keys;
}

std::string ColumnKeys() { return Set().KeyList(); }

std::string SortKeys() {
  std::string keys;
  for (const auto& [key, property] : SortMap()) keys += (keys.empty() ? "" : ", ") + key;
  return keys;
}

// A missing status gives empty text. A status that matches an ApplicationErrorStatus member, by
// name or value, gets that status's display text. Anything else is shown as received.
std::string StatusText(const std::optional<std::string>& status) {
  if (!status) return "";
  const auto members = models::EnumMembers<models::ApplicationErrorStatus>();
  if (auto value = TasksFilterJson::EnumValue(members, Json(*status)))
    return ErrorEnums::StatusText(static_cast<models::ApplicationErrorStatus>(*value));
  return *status;
}

}  // namespace ErrorReportColumns
}  // namespace zorv
