/*
 * Reads the --filter-json text into an ApplicationErrorsFilter. The JSON must be an object, and
 * each of its keys is looked up in lower case in a table of setters. Each setter is given a Reader
 * that carries the property name as written, so any conversion error quotes what the user typed.
 * The first unknown key or badly typed value throws, and the partly filled filter is discarded.
 */
#include "core/errors/errors_filter_json.h"

#include <functional>
#include <limits>
#include <map>

#include "core/errors.h"
#include "core/tasks/tasks_filter_json.h"
#include "util/datetime.h"
#include "util/json.h"
#include "util/text.h"

namespace zorv::ErrorsFilterJson {
namespace {

using models::ApplicationErrorsFilter;

// The JSON reader's default nesting limit.
constexpr int kMaxDepth = 64;

using TasksFilterJson::Invalid;
using TasksFilterJson::Items;

using TasksFilterJson::GuidItem;
using TasksFilterJson::IntItem;

// The error filter's enumerations include their null member, by name as well.
template <class E>
std::string MemberNames() {
  // A comma-separated list of every member name, used in the "one of ..." messages.
  std::string names;
  for (const auto& member : models::EnumMembers<E>()) names += (names.empty() ? "" : ", ") + std::string(member.name);
  return names;
}

// Only JSON strings match. A string matches a member by its name, ignoring ASCII case, or by its
// value in decimal, so "1" matches the member with value 1. A bare JSON number gives nullopt and
// is rejected.
template <class E>
std::optional<E> MemberItem(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  for (const auto& member : models::EnumMembers<E>())
    if (text::AsciiEqualsIgnoreCase(member.name, text) || text == std::to_string(member.value))
      return static_cast<E>(member.value);
  return std::nullopt;
}

// The readers of the property `name` (as written, for the messages).
struct Reader {
  std::string_view name;

  // Only JSON true or false is accepted; the string "true" is rejected.
  bool Flag(const Json& value) const {
    if (!value.is_boolean()) throw Invalid(name, "true or false");
    return value.get<bool>();
  }
  int32_t Number(const Json& value) const {
    if (auto n = IntItem(value)) return *n;
    throw Invalid(name, "a number");
  }
  std::string Text(const Json& value) const {
    if (!value.is_string()) throw Invalid(name, "a text");
    return value.get<std::string>();
  }
  // Only a string that DateTimeOffset::Parse accepts; a number or an unparsable string throws.
  DateTimeOffset Timestamp(const Json& value) const {
    if (value.is_string())
      if (auto time = DateTimeOffset::Parse(value.get_ref<const std::string&>())) return *time;
    throw Invalid(name, "a date such as 2026-06-01T00:00:00Z");
  }
  std::vector<Guid> Guids(const Json& value) const { return Items<Guid>(name, value, "a GUID", GuidItem); }
  std::vector<int32_t> Numbers(const Json& value) const { return Items<int32_t>(name, value, "a number", IntItem); }
  template <class E>
  E Member(const Json& value) const {
    if (auto member = MemberItem<E>(value)) return *member;
    throw Invalid(name, "one of " + MemberNames<E>());
  }
  // The value must be an array. The first item that is not a member throws, and the message names
  // this property and not the index.
  template <class E>
  std::vector<E> Members(const Json& value) const {
    if (!value.is_array()) throw Invalid(name, "a list of " + MemberNames<E>());
    std::vector<E> members;
    for (const Json& item : value) members.push_back(Member<E>(item));
    return members;
  }
  // Each item needs both "name" and "value". The name must be a member of
  // ErrorReportAdditionalInfoName and the value must be text; other keys in the item are ignored.
  std::vector<models::ApplicationErrorAdditionalInfoFilterEntry> InfoFilters(const Json& value) const {
    const char* expected = R"(a list of {"name":...,"value":"text"})";
    if (!value.is_array()) throw Invalid(name, expected);
    std::vector<models::ApplicationErrorAdditionalInfoFilterEntry> entries;
    for (const Json& item : value) {
      if (!item.is_object() || !item.contains("name") || !item.contains("value")) throw Invalid(name, expected);
      models::ApplicationErrorAdditionalInfoFilterEntry entry;
      entry.Name = Member<models::ErrorReportAdditionalInfoName>(item["name"]);
      entry.Value = Text(item["value"]);
      entries.push_back(std::move(entry));
    }
    return entries;
  }
};

using Assign = std::function<void(ApplicationErrorsFilter&, const Reader&, const Json&)>;

// Keys in lower case.
const std::map<std::string, Assign>& Keys() {
  using F = ApplicationErrorsFilter;
  using R = Reader;
  using S = models::ApplicationErrorStatus;
  using T = models::ApplicationErrorType;
  // Built once. There is no "taskid" entry, so that property is reported as unknown like any
  // other.
  static const std::map<std::string, Assign> keys = {
      {"additionalinfofilters", [](F& f, const R& r, const Json& v) { f.AdditionalInfoFilters = r.InfoFilters(v); }},
      {"customer", [](F& f, const R& r, const Json& v) { f.Customer = r.Guids(v); }},
      {"customernot", [](F& f, const R& r, const Json& v) { f.CustomerNot = r.Guids(v); }},
      {"developer", [](F& f, const R& r, const Json& v) { f.Developer = r.Guids(v); }},
      {"errorid", [](F& f, const R& r, const Json& v) { f.ErrorId = r.Number(v); }},
      {"erroridstartswith", [](F& f, const R& r, const Json& v) { f.ErrorIdStartsWith = r.Number(v); }},
      {"errorslistingtype",
       [](F& f, const R& r, const Json& v) { f.ErrorsListingType = r.Member<models::ApplicationErrorsListingType>(v); }},
      {"fixedwithversion", [](F& f, const R& r, const Json& v) { f.FixedWithVersion = r.Numbers(v); }},
      {"includereportdebugversions", [](F& f, const R& r, const Json& v) { f.IncludeReportDebugVersions = r.Flag(v); }},
      {"lastreportfromversion", [](F& f, const R& r, const Json& v) { f.LastReportFromVersion = r.Number(v); }},
      {"lastreporttoversion", [](F& f, const R& r, const Json& v) { f.LastReportToVersion = r.Number(v); }},
      {"mustbefixedinversion", [](F& f, const R& r, const Json& v) { f.MustBeFixedInVersion = r.Numbers(v); }},
      {"priority", [](F& f, const R& r, const Json& v) { f.Priority = r.Numbers(v); }},
      {"prioritynot", [](F& f, const R& r, const Json& v) { f.PriorityNot = r.Numbers(v); }},
      {"regex", [](F& f, const R& r, const Json& v) { f.Regex = r.Text(v); }},
      {"reportcountfrom", [](F& f, const R& r, const Json& v) { f.ReportCountFrom = r.Number(v); }},
      {"reportcountto", [](F& f, const R& r, const Json& v) { f.ReportCountTo = r.Number(v); }},
      {"reportsfromdate", [](F& f, const R& r, const Json& v) { f.ReportsFromDate = r.Timestamp(v); }},
      {"reportsfromversion", [](F& f, const R& r, const Json& v) { f.ReportsFromVersion = r.Number(v); }},
      {"reportstodate", [](F& f, const R& r, const Json& v) { f.ReportsToDate = r.Timestamp(v); }},
      {"reportstoversion", [](F& f, const R& r, const Json& v) { f.ReportsToVersion = r.Number(v); }},
      {"status", [](F& f, const R& r, const Json& v) { f.Status = r.Members<S>(v); }},
      {"statusnot", [](F& f, const R& r, const Json& v) { f.StatusNot = r.Members<S>(v); }},
      {"type", [](F& f, const R& r, const Json& v) { f.Type = r.Members<T>(v); }},
      {"typenot", [](F& f, const R& r, const Json& v) { f.TypeNot = r.Members<T>(v); }},
      {"user", [](F& f, const R& r, const Json& v) { f.User = r.Guids(v); }},
  };
  return keys;
}

}  // namespace

models::ApplicationErrorsFilter Parse(std::string_view text) {
  std::string error;
  // Each member as written: a repeated key is checked at each of its places.
  std::optional<Json> document = json::TryParseEachMember(text, kMaxDepth, error);
  // The reader's own error text is appended to the message.
  if (!document) throw QueryException("--filter-json is not valid JSON: " + error);
  if (!document->is_object())
    throw QueryException(
        R"(--filter-json must be a JSON object, for example {"status":["New"],"reportCountFrom":5}.)");
  ApplicationErrorsFilter filter;
  for (const auto& [name, value] : document->items()) {
    // Lower-casing the key lets "reportCountFrom" and "REPORTCOUNTFROM" both reach the
    // "reportcountfrom" setter.
    auto key = Keys().find(text::AsciiLower(name));
    if (key == Keys().end()) throw QueryException("--filter-json: unknown property '" + name + "'.");
    // Each setter replaces its field, so a key that appears again assigns the field again.
    key->second(filter, Reader{name}, value);
  }
  return filter;
}

}  // namespace zorv::ErrorsFilterJson
