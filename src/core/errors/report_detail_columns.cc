/*
 * Builds the report view's field set. Each field pairs a key, a header and a default flag with a
 * text function and a JSON function over an ErrorReportDetail, plus the needs that tell the loader
 * what to fetch beyond the base report. TextField, DateField and ListField wrap Field for string
 * members, optional dates and vectors, and hand the formatting to TaskDetailColumns. Build runs
 * inside All's function-local static, so the set is made on first use and then shared; Keys reads
 * from it. The file also holds ErrorReportDetail::Title, which reuses the title rule of
 * ErrorDetail on the report message.
 */
#include "core/errors/report_detail_columns.h"

#include <functional>

#include "core/errors/error_detail.h"
#include "core/tasks/task_detail_columns.h"

namespace zorv {

// Puts the message into an ErrorDetail's Exception field and takes that object's title, so a
// report is titled by the same rule as an error.
std::string ErrorReportDetail::Title() const {
  ErrorDetail error;
  error.Exception = Message;
  return error.Title();
}

namespace ErrorReportDetailColumns {
namespace {

namespace T = TaskDetailColumns;
using D = ErrorReportDetail;

// Fills every member of a Column; `needs` lists what the loader must request for this field and is
// empty for fields read from the base report.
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

// A pointer-to-member lets one helper serve every plain string field: the text is the member
// unchanged, and the JSON passes it through T::Text.
Column<D> TextField(std::string key, std::string label, bool is_default, std::string D::*member,
                    std::vector<std::string> needs = {}) {
  return Field(
      std::move(key), std::move(label), is_default, [member](const D& d) { return d.*member; },
      [member](const D& d) { return T::Text(d.*member); }, std::move(needs));
}

// Date fields are always default fields; both the text and the ISO JSON are made from the optional
// date, so an absent date is left to T::DateText and T::Iso.
Column<D> DateField(std::string key, std::string label, std::optional<DateTimeOffset> D::*member) {
  return Field(
      std::move(key), std::move(label), true, [member](const D& d) { return T::DateText(d.*member); },
      [member](const D& d) { return T::Iso(d.*member); });
}

// The field's own key is also its only need, so the loader fetches the list only when this field
// is selected; the JSON is an array with `item` applied to each entry in order.
template <class E>
Column<D> ListField(std::string key, std::string label, bool is_default, std::vector<E> D::*member,
                    std::function<Json(const E&)> item, std::function<std::string(const D&)> text) {
  // `key` is copied, not moved, because `{key}` below reads it too; a move here could leave the
  // need empty, depending on the order the arguments are evaluated.
  return Field(
      key, std::move(label), is_default, std::move(text),
      [member, item](const D& d) {
        std::vector<Json> values;
        for (const E& entry : d.*member) values.push_back(item(entry));
        return T::Array(std::move(values));
      },
      {key});
}

// Of these fields, only customer, infos, files and logs carry needs; all the others come from the
// single report request.
std::vector<Column<D>> Build() {
  std::vector<Column<D>> fields;
  // Text is "E" plus the number, so 42 gives "E42", and it is empty when the portal sent no error
  // number.
  fields.push_back(Field(
      "error", "Error", true, [](const D& d) { return d.ErrorNumber ? "E" + std::to_string(*d.ErrorNumber) : ""; },
      [](const D& d) { return T::Number(d.ErrorNumber); }));
  fields.push_back(TextField("status", "Status", true, &D::Status));
  fields.push_back(TextField("assignee", "Assignee", true, &D::Assignee));
  fields.push_back(TextField("user", "User", true, &D::User));
  // The "customer" need makes the loader ask the portal to include the customer, without which
  // this text stays empty.
  fields.push_back(TextField("customer", "Customer", true, &D::Customer, {"customer"}));
  fields.push_back(DateField("time", "Reported", &D::ReportTime));
  fields.push_back(DateField("modified", "Modified", &D::Modified));
  fields.push_back(TextField("version", "Version", true, &D::Version));
  fields.push_back(TextField("language", "Language", true, &D::Language));
  fields.push_back(TextField("server", "Database server", true, &D::Server));
  fields.push_back(TextField("database", "Database", true, &D::Database));
  // Three states: "yes" or "no" with a JSON bool, or empty text and a default Json when the portal
  // sent no flag.
  fields.push_back(Field(
      "debug", "Debug version", true,
      [](const D& d) { return d.DebugVersion ? std::string(*d.DebugVersion ? "yes" : "no") : std::string(); },
      [](const D& d) { return d.DebugVersion ? Json(*d.DebugVersion) : Json(); }));
  fields.push_back(TextField("url", "Address", false, &D::Url));
  // Id is always set on a loaded detail, so this field is never empty.
  fields.push_back(Field(
      "id", "Id", false, [](const D& d) { return d.Id.ToString(); }, [](const D& d) { return Json(d.Id.ToString()); }));
  fields.push_back(Field(
      "error-id", "Error id", false, [](const D& d) { return d.ErrorId ? d.ErrorId->ToString() : std::string(); },
      [](const D& d) { return d.ErrorId ? Json(d.ErrorId->ToString()) : Json(); }));
  fields.push_back(TextField("message", "Message", true, &D::Message));
  fields.push_back(TextField("stacktrace", "Stack trace", true, &D::StackTrace));
  // Text is one "Name: Value" line per entry joined by newlines, for example "Runtime: 8" and "Os:
  // Linux" give "Runtime: 8\nOs: Linux".
  fields.push_back(ListField<ErrorReportInfoEntry>(
      "infos", "Infos", true, &D::Infos,
      [](const ErrorReportInfoEntry& entry) {
        Json object = Json::object();
        object["name"] = T::Text(entry.Name);
        object["value"] = T::Text(entry.Value);
        return object;
      },
      [](const D& d) {
        std::string text;
        for (const auto& entry : d.Infos) text += (text.empty() ? "" : "\n") + entry.Name + ": " + entry.Value;
        return text;
      }));
  // Files and logs always have empty text; their entries appear only in the JSON array.
  fields.push_back(ListField<ErrorReportFileInfo>(
      "files", "Files", true, &D::Files,
      [](const ErrorReportFileInfo& file) {
        Json object = Json::object();
        object["id"] = file.Id ? Json(file.Id->ToString()) : Json();
        object["name"] = T::Text(file.Name);
        object["type"] = T::Text(file.Type);
        object["sizeInBytes"] = T::Number(file.SizeInBytes);
        return object;
      },
      [](const D&) { return std::string(); }));
  fields.push_back(ListField<ErrorReportLogLine>(
      "logs", "Logs", false, &D::Logs,
      [](const ErrorReportLogLine& line) {
        Json object = Json::object();
        object["time"] = T::Iso(line.Time);
        object["type"] = T::Text(line.Type);
        object["line"] = T::Number(line.Line);
        object["message"] = T::Text(line.Message);
        return object;
      },
      [](const D&) { return std::string(); }));
  return fields;
}

}  // namespace

// The static is built once on the first call, and C++ makes that initialisation thread-safe; later
// calls return the same set.
const ColumnSet<ErrorReportDetail>& All() {
  static const ColumnSet<ErrorReportDetail> set("field", "--fields", Build());
  return set;
}

// These keys must match keys made in Build.
const std::vector<std::string>& Sections() {
  static const std::vector<std::string> keys = {"message", "stacktrace", "infos", "files", "logs"};
  return keys;
}

std::string Keys() { return All().KeyList(); }

}  // namespace ErrorReportDetailColumns
}  // namespace zorv
