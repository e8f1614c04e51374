/*
 * Reads the --filter-json text into an ErrorReportsFilter. The text is parsed keeping every member
 * as written, and the root must be an object. Each key, lower-cased, picks a setter from a static
 * table; the setter checks the value's JSON kind and writes one filter field. List and Number hold
 * the shared checks. Bad JSON, a root that is no object and an unknown key throw QueryException
 * here, while a value of the wrong kind throws through Invalid, naming the property as it was
 * written.
 */
#include "core/errors/report_filter_json.h"

#include <functional>
#include <map>

#include "core/errors.h"
#include "core/tasks/tasks_filter_json.h"
#include "util/json.h"
#include "util/text.h"

namespace zorv::ErrorReportsFilterJson {
namespace {

using models::ErrorReportsFilter;
using TasksFilterJson::Invalid;

// The JSON reader's default nesting limit.
constexpr int kMaxDepth = 64;

using TasksFilterJson::GuidItem;
using TasksFilterJson::IntItem;

// The value must be an array, and every element must pass `read`. The first element that fails
// throws with the `item` wording, so ["x"] for customer is reported as "a GUID", not as the list.
// An empty array gives an empty list, and it is still assigned.
template <class T>
std::vector<T> List(std::string_view name, const Json& value, const char* list, const char* item,
                    std::optional<T> (*read)(const Json&)) {
  if (!value.is_array()) throw Invalid(name, list);
  std::vector<T> items;
  for (const Json& element : value) {
    std::optional<T> parsed = read(element);
    if (!parsed) throw Invalid(name, item);
    items.push_back(*parsed);
  }
  return items;
}

// Accepts exactly what IntItem accepts; anything else, such as a string holding digits, throws "a
// number".
int32_t Number(std::string_view name, const Json& value) {
  if (auto n = IntItem(value)) return *n;
  throw Invalid(name, "a number");
}

using Assign = std::function<void(ErrorReportsFilter&, std::string_view, const Json&)>;

// Keys in lower case.
const std::map<std::string, Assign>& Keys() {
  using F = ErrorReportsFilter;
  using V = const Json&;
  // Built once, on the first call, as a function-local static. A key must match its lower-case
  // entry after lowering, so "errorNumber" and "ERRORNUMBER" reach the same setter.
  static const std::map<std::string, Assign> keys = {
      {"applicationerrorid",
       [](F& f, std::string_view n, V v) {
         std::optional<Guid> id = GuidItem(v);
         if (!id) throw Invalid(n, "a GUID");
         f.ApplicationErrorId = *id;
       }},
      {"customer", [](F& f, std::string_view n, V v) { f.Customer = List<Guid>(n, v, "a list of GUIDs", "a GUID", GuidItem); }},
      {"errornumber", [](F& f, std::string_view n, V v) { f.ErrorNumber = Number(n, v); }},
      {"notcustomer",
       [](F& f, std::string_view n, V v) { f.NotCustomer = List<Guid>(n, v, "a list of GUIDs", "a GUID", GuidItem); }},
      {"regex",
       [](F& f, std::string_view n, V v) {
         if (!v.is_string()) throw Invalid(n, "a text");
         f.Regex = v.get<std::string>();
       }},
      {"reportslistingtype",
       [](F& f, std::string_view n, V v) { f.ReportsListingType = TasksFilterJson::Enum<models::ReportListingType>(n, v); }},
      {"reportsstatetype",
       [](F& f, std::string_view n, V v) {
         // Status numbers are taken as given; they are not checked against the product's statuses
         // here.
         f.ReportsStateType = List<int32_t>(n, v, "a list of numbers", "a number", IntItem);
       }},
      {"showorvaneerrors",
       [](F& f, std::string_view n, V v) {
         if (!v.is_boolean()) throw Invalid(n, "true or false");
         f.ShowOrvaneErrors = v.get<bool>();
       }},
      {"ticketidstartswith", [](F& f, std::string_view n, V v) { f.TicketIdStartsWith = Number(n, v); }},
  };
  return keys;
}

}  // namespace

models::ErrorReportsFilter Parse(std::string_view text) {
  std::string error;
  // Each member as written: a repeated key is checked at each of its places.
  std::optional<Json> document = json::TryParseEachMember(text, kMaxDepth, error);
  if (!document) throw QueryException("--filter-json is not valid JSON: " + error);
  if (!document->is_object())
    throw QueryException(R"(--filter-json must be a JSON object, for example {"errorNumber":90,"showOrvaneErrors":true}.)");
  ErrorReportsFilter filter;
  for (const auto& [name, value] : document->items()) {
    // Only the lookup uses the lowered name. The name as written goes on to the setter, so every
    // message quotes it as typed.
    auto key = Keys().find(text::AsciiLower(name));
    if (key == Keys().end()) throw QueryException("--filter-json: unknown property '" + name + "'.");
    // Each setter overwrites its field, so a repeated key is checked at every place it appears,
    // and the occurrence visited last sets the value.
    key->second(filter, name, value);
  }
  return filter;
}

}  // namespace zorv::ErrorReportsFilterJson
