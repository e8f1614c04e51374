/*
 * Defines the columns and sort keys for application-error listings. Build makes each column in
 * display order, with a text form for tables and a JSON form for machine output. Values come from
 * the row's ApplicationError, and for some columns from name lists or assignment data the column
 * lists in Needs. Set caches the columns in one ColumnSet. SortMap maps column keys to the
 * portal's sort properties, and ColumnKeys and SortKeys join the keys for messages.
 */
#include "core/errors/error_columns.h"

#include "core/errors/error_enums.h"
#include "core/query/json_read.h"
#include "core/tasks/task_detail_columns.h"
#include "util/text.h"

namespace zorv {
namespace {

using models::ApplicationError;

// The first property whose name equals `name` ignoring case.
const Json* FindIgnoreCase(const Json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  // The scan stops at the first key that matches, in the object's own order.
  for (auto it = object.begin(); it != object.end(); ++it)
    if (text::AsciiEqualsIgnoreCase(it.key(), name)) return &it.value();
  return nullptr;
}

// A missing count becomes the empty text, not 0, so the table cell is blank.
std::string Count(const std::optional<int32_t>& value) { return value ? std::to_string(*value) : std::string(); }

// A missing number becomes JSON null.
Json NumberJson(const std::optional<int32_t>& value) { return value ? Json(*value) : Json(); }

using Accessor = std::function<std::optional<std::string>(const ErrorRow&)>;

Column<ErrorRow> TextColumn(std::string key, std::string header, bool is_default, int max_width, Accessor accessor,
                            std::vector<std::string> needs = {}) {
  return Column<ErrorRow>::Create(std::move(key), std::move(header), std::move(accessor), is_default, max_width,
                                  std::move(needs));
}

Column<ErrorRow> NumberColumn(std::string key, std::string header, bool is_default,
                              std::optional<int32_t> ApplicationError::*member) {
  Column<ErrorRow> column;
  column.Key = std::move(key);
  column.Header = std::move(header);
  // A pointer to member lets one builder serve every optional int32 field; row.Error is
  // dereferenced without a check, so each row has to hold an error.
  column.Text = [member](const ErrorRow& row) { return Count((*row.Error).*member); };
  column.Json = [member](const ErrorRow& row) { return NumberJson((*row.Error).*member); };
  column.IsDefault = is_default;
  return column;
}

Column<ErrorRow> TimeColumn(std::string key, std::string header,
                            std::optional<DateTimeOffset> ApplicationError::*member) {
  Column<ErrorRow> column;
  column.Key = std::move(key);
  column.Header = std::move(header);
  // Dates share the task columns' formatting: DateText for tables, Iso for JSON.
  column.Text = [member](const ErrorRow& row) { return TaskDetailColumns::DateText((*row.Error).*member); };
  column.Json = [member](const ErrorRow& row) { return TaskDetailColumns::Iso((*row.Error).*member); };
  return column;
}

std::vector<Column<ErrorRow>> Build() {
  std::vector<Column<ErrorRow>> columns;
  Column<ErrorRow> number;
  number.Key = "number";
  number.Header = "Error";
  // Example: ErrorID 42 shows as E42, while JSON keeps the bare number 42.
  number.Text = [](const ErrorRow& row) { return row.Error->ErrorID ? "E" + std::to_string(*row.Error->ErrorID) : ""; };
  number.Json = [](const ErrorRow& row) { return NumberJson(row.Error->ErrorID); };
  number.IsDefault = true;
  columns.push_back(std::move(number));
  columns.push_back(TextColumn("status", "Status", true, 0, [](const ErrorRow& row) -> std::optional<std::string> {
    if (!row.Error->Status) return std::nullopt;
    return ErrorEnums::StatusText(*row.Error->Status);
  }));
  columns.push_back(TextColumn("type", "Type", true, 0, [](const ErrorRow& row) -> std::optional<std::string> {
    if (!row.Error->Type) return std::nullopt;
    return ErrorEnums::TypeText(*row.Error->Type);
  }));
  columns.push_back(TextColumn("exception", "Exception", true, 60, [](const ErrorRow& row) { return row.Error->Exception; }));
  columns.push_back(NumberColumn("reports", "Reports", true, &ApplicationError::ReportCount));
  columns.push_back(NumberColumn("users", "Users", true, &ApplicationError::PdUserCount));
  columns.push_back(
      TextColumn("last-version", "Last version", true, 0, [](const ErrorRow& row) { return row.Error->NewestReportVersion; }));
  Column<ErrorRow> developer;
  developer.Key = "developer";
  developer.Header = "Developer";
  developer.Text = [](const ErrorRow& row) {
    std::string joined;
    // Names are joined with a comma and a space, e.g. "Ann, Bo"; with no developers the cell is
    // empty.
    for (const std::string& name : row.Developers()) joined += (joined.empty() ? "" : ", ") + name;
    return joined;
  };
  developer.Json = [](const ErrorRow& row) {
    Json names = Json::array();
    for (const std::string& name : row.Developers()) names.push_back(name);
    return names;
  };
  developer.IsDefault = true;
  // Declares that the assignment data has to be loaded for this column to find names.
  developer.Needs = {"assignments"};
  columns.push_back(std::move(developer));
  columns.push_back(NumberColumn("priority", "Priority", false, &ApplicationError::UserPriority));
  columns.push_back(NumberColumn("dev-priority", "Dev priority", false, &ApplicationError::DevelopmentPriority));
  columns.push_back(TextColumn(
      "component", "Component", false, 0,
      [](const ErrorRow& row) { return ErrorNames::NameIn(row.Names->Components, row.Error->Component); }, {"components"}));
  columns.push_back(TextColumn("fixed-in", "Fixed in", false, 0, [](const ErrorRow& row) { return row.Error->FixedWithVersion; }));
  columns.push_back(TextColumn(
      "implement-in", "Implement in", false, 0,
      [](const ErrorRow& row) { return ErrorNames::NameIn(row.Names->Versions, row.Error->MustBeImplementedIn); }, {"versions"}));
  columns.push_back(TextColumn("customers", "Customers", false, 60, [](const ErrorRow& row) { return row.Error->CustomerNames; }));
  columns.push_back(TextColumn("fix-comment", "Fix comment", false, 60, [](const ErrorRow& row) { return row.Error->FixComment; }));
  columns.push_back(TextColumn("memo", "Memo", false, 60, [](const ErrorRow& row) { return row.Error->Memo; }));
  Column<ErrorRow> task;
  task.Key = "task";
  task.Header = "Task";
  task.Text = [](const ErrorRow& row) {
    // The label is built from the T prefix, the task number and the name, which is empty when none
    // is given.
    return ObjectLabel::Create("T", row.Error->LinkedTaskNumber, row.Error->LinkedTaskName.value_or(""));
  };
  task.Json = [](const ErrorRow& row) -> Json {
    // JSON is null when TaskID is missing, even if a task number is present.
    if (!row.Error->TaskID) return Json();
    Json object = Json::object();
    object["id"] = row.Error->TaskID->ToString();
    object["number"] = NumberJson(row.Error->LinkedTaskNumber);
    object["name"] = row.Error->LinkedTaskName ? Json(*row.Error->LinkedTaskName) : Json();
    return object;
  };
  task.MaxWidth = 60;
  columns.push_back(std::move(task));
  columns.push_back(TimeColumn("created", "Created", &ApplicationError::CreationTime));
  columns.push_back(TimeColumn("modified", "Modified", &ApplicationError::Modified));
  columns.push_back(TextColumn("id", "Id", false, 0, [](const ErrorRow& row) -> std::optional<std::string> {
    if (!row.Error->ApplicationErrorID) return std::nullopt;
    return row.Error->ApplicationErrorID->ToString();
  }));
  return columns;
}

std::string JoinKeys(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& key : keys) out += (out.empty() ? "" : ", ") + key;
  return out;
}

}  // namespace

std::string ErrorNames::NameIn(const std::map<int, std::string>& names, const std::optional<int32_t>& id) {
  // A missing id and an unknown id both give the empty text, never nullopt, so the cell is blank
  // in both cases.
  if (!id) return "";
  auto it = names.find(*id);
  return it == names.end() ? std::string() : it->second;
}

std::vector<std::string> ErrorRow::Developers() const {
  std::vector<std::string> names;
  // The assignments come from the untyped additional data, matched by name regardless of case;
  // anything that is not an array gives no names.
  const Json* assignments = FindIgnoreCase(Error->AdditionalData, "errorUserAsignments");
  if (!assignments || !assignments->is_array()) return names;
  for (const Json& entry : *assignments) {
    const Json* user = FindIgnoreCase(entry, "user");
    if (!user || !user->is_object()) continue;
    // Each user's name comes from fullName, else username, else name: the first of these that is a
    // string.
    for (const char* key : {"fullName", "username", "name"}) {
      const Json* name = FindIgnoreCase(*user, key);
      if (!name || !name->is_string()) continue;
      // The first name given counts, also when it is empty.
      if (!name->get_ref<const std::string&>().empty()) names.push_back(name->get<std::string>());
      break;
    }
  }
  return names;
}

namespace ErrorColumns {

const ColumnSet<ErrorRow>& Set() {
  // Built once on first use; every later call gets the same set.
  static const ColumnSet<ErrorRow> set("column", "--columns", Build());
  return set;
}

const SortSpec::SortKeys& SortMap() {
  // Only keys listed here can be sorted on, so developer, memo and the other unlisted columns
  // cannot; fixed-in sorts by FixedWithVersionInt, not the text it shows.
  static const SortSpec::SortKeys keys = {
      {"number", "ErrorID"},         {"status", "Status"},
      {"type", "Type"},              {"exception", "Exception"},
      {"reports", "ReportCount"},    {"users", "PdUserCount"},
      {"priority", "UserPriority"},  {"dev-priority", "DevelopmentPriority"},
      {"component", "Component"},    {"fixed-in", "FixedWithVersionInt"},
      {"implement-in", "MustBeImplementedIn"}, {"created", "CreationTime"},
      {"modified", "Modified"}};
  return keys;
}

std::string ColumnKeys() {
  std::vector<std::string> keys;
  // Keys come out in column order, the order Build made them.
  for (const auto& column : Set().Columns()) keys.push_back(column.Key);
  return JoinKeys(keys);
}

std::string SortKeys() {
  std::vector<std::string> keys;
  for (const auto& [key, property] : SortMap()) keys.push_back(key);
  return JoinKeys(keys);
}

}  // namespace ErrorColumns
}  // namespace zorv
