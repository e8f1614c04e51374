/*
 * Parses the --filter-json text into a models::TasksFilter. Parse reads the JSON with a depth
 * limit, keeping each member as written, and requires an object. Each key then goes to Assign,
 * which looks it up case-insensitively in the Keys table and calls that entry's assigner. Each
 * assigner converts the value with a strict reader that throws Invalid on a value of the wrong
 * kind.
 */
#include "core/tasks/tasks_filter_json.h"

#include <map>

#include "util/text.h"

namespace zorv::TasksFilterJson {
namespace {

// As deep as a filter document may nest; deeper text is refused as invalid JSON.
constexpr int kMaxDepth = 64;

using Filter = models::TasksFilter;
using Assigner = void (*)(Filter&, std::string_view name, const Json& value);

}  // namespace

std::optional<int32_t> IntItem(const Json& value) { return json::Int32(value); }

// A non-string gives no value instead of throwing, so Items can report the expectation for the
// whole list.
std::optional<Guid> GuidItem(const Json& value) {
  return value.is_string() ? Guid::Parse(value.get_ref<const std::string&>()) : std::nullopt;
}

namespace {

int32_t Int(std::string_view name, const Json& value) {
  if (auto n = IntItem(value)) return *n;
  throw Invalid(name, "a number");
}

bool Bool(std::string_view name, const Json& value) {
  if (!value.is_boolean()) throw Invalid(name, "true or false");
  return value.get<bool>();
}

std::string Text(std::string_view name, const Json& value) {
  if (!value.is_string()) throw Invalid(name, "a text");
  return value.get<std::string>();
}

Guid GuidValue(std::string_view name, const Json& value) {
  if (auto id = GuidItem(value)) return *id;
  throw Invalid(name, "a GUID");
}

// A string that DateTimeOffset::Parse rejects falls through to the same error as a non-string.
DateTimeOffset Date(std::string_view name, const Json& value) {
  if (value.is_string())
    if (auto time = DateTimeOffset::Parse(value.get_ref<const std::string&>())) return *time;
  throw Invalid(name, "a date such as 2026-06-01T00:00:00Z");
}

std::vector<int32_t> Ints(std::string_view name, const Json& value) {
  return Items<int32_t>(name, value, "a number", IntItem);
}

std::vector<Guid> Guids(std::string_view name, const Json& value) {
  return Items<Guid>(name, value, "a GUID", GuidItem);
}

std::vector<std::string> Strings(std::string_view name, const Json& value) {
  // Every element is checked before converting, so get never meets a non-string; [] gives an empty
  // list.
  bool strings = value.is_array();
  if (strings)
    for (const Json& item : value) strings = strings && item.is_string();
  if (!strings) throw Invalid(name, "a list of strings");
  return value.get<std::vector<std::string>>();
}

// Each entry becomes a captureless lambda, which converts to the Assigner function pointer. n is
// passed on so a reader can name the key in its error.
#define ZORV_ASSIGN(Member, Reader) [](Filter& f, std::string_view n, const Json& v) { f.Member = Reader(n, v); }

const std::map<std::string, Assigner, std::less<>>& Keys() {
  // The keys are lower case because Assign lowers the name before looking it up.
  // "searcheverything" is a second spelling that sets the same member.
  static const std::map<std::string, Assigner, std::less<>> keys = {
      {"activemodifyrequesttype", ZORV_ASSIGN(ActiveModifyRequestType, Enum<models::TaskModifyRequestType>)},
      {"attributes", ZORV_ASSIGN(Attributes, Ints)},
      {"attributesnot", ZORV_ASSIGN(AttributesNot, Ints)},
      {"component", ZORV_ASSIGN(Component, Ints)},
      {"componentnot", ZORV_ASSIGN(ComponentNot, Ints)},
      {"creator", ZORV_ASSIGN(Creator, Guids)},
      {"customer", ZORV_ASSIGN(Customer, Guids)},
      {"department", ZORV_ASSIGN(Department, Ints)},
      {"developer", ZORV_ASSIGN(Developer, Guids)},
      {"fromtosetfinal", ZORV_ASSIGN(FromToSetFinal, Date)},
      {"fromversion", ZORV_ASSIGN(FromVersion, Int)},
      {"grouping", ZORV_ASSIGN(Grouping, Strings)},
      {"mustbeimplementedinversion", ZORV_ASSIGN(MustBeImplementedInVersion, Int)},
      {"nodeveloperassigned", ZORV_ASSIGN(NoDeveloperAssigned, Bool)},
      {"prio", ZORV_ASSIGN(Prio, Ints)},
      {"reference", ZORV_ASSIGN(Reference, Strings)},
      {"regex", ZORV_ASSIGN(Regex, Text)},
      {"responsibleperson", ZORV_ASSIGN(ResponsiblePerson, Guids)},
      {"searchineverything", ZORV_ASSIGN(SearchInEverything, Strings)},
      {"searcheverything", ZORV_ASSIGN(SearchInEverything, Strings)},
      {"showlinkedtasks", ZORV_ASSIGN(ShowLinkedTasks, Bool)},
      {"status", ZORV_ASSIGN(Status, Ints)},
      {"statusnot", ZORV_ASSIGN(StatusNot, Ints)},
      {"support", ZORV_ASSIGN(Support, Guids)},
      {"taskboard", ZORV_ASSIGN(TaskBoard, GuidValue)},
      {"tasknumberstartswith", ZORV_ASSIGN(TaskNumberStartsWith, Int)},
      {"tasktype", ZORV_ASSIGN(TaskType, Ints)},
      {"totosetfinal", ZORV_ASSIGN(ToToSetFinal, Date)},
      {"toversion", ZORV_ASSIGN(ToVersion, Int)},
      {"type", ZORV_ASSIGN(Type, Enum<models::TasksListingType>)},
      {"usertosetfinal", ZORV_ASSIGN(UserToSetFinal, Guids)},
      {"version", ZORV_ASSIGN(Version, Ints)},
      {"withouttb", ZORV_ASSIGN(WithoutTB, Bool)},
  };
  return keys;
}
#undef ZORV_ASSIGN

void Assign(Filter& filter, const std::string& name, const Json& value) {
  // "noDeveloperAssigned" lowers to "nodeveloperassigned" and matches. An unknown key fails the
  // whole parse instead of being ignored.
  auto it = Keys().find(text::AsciiLower(name));
  if (it == Keys().end()) throw QueryException("--filter-json: unknown property '" + name + "'.");
  // The name is passed as the user wrote it, not lowered, so errors quote the user's spelling.
  it->second(filter, name, value);
}

}  // namespace

QueryException Invalid(std::string_view name, std::string_view expectation) {
  return QueryException("--filter-json: '" + std::string(name) + "' must be " + std::string(expectation) + ".");
}

std::string EnumExpectation(std::span<const models::EnumMember> members) {
  std::string names;
  // If every member is skipped, the text is just "one of " with no names.
  for (const auto& member : members) {
    if (member.name != member.wire) continue;  // the null sentinel
    names += (names.empty() ? "" : ", ") + std::string(member.name);
  }
  return "one of " + names;
}

std::optional<int32_t> EnumValue(std::span<const models::EnumMember> members, const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const std::string& t = value.get_ref<const std::string&>();
  for (const auto& member : members) {
    if (member.name != member.wire) continue;
    // This accepts the name in any ASCII case or the decimal value as text, e.g. "2" for a member
    // whose value is 2. A JSON number is refused, because only strings get this far.
    if (text::AsciiEqualsIgnoreCase(member.name, t) || std::to_string(member.value) == t) return member.value;
  }
  return std::nullopt;
}

models::TasksFilter Parse(std::string_view text) {
  std::string error;
  // Each member as written: a repeated key is checked at each of its places.
  std::optional<Json> root = json::TryParseEachMember(text, kMaxDepth, error);
  // error is filled by TryParseEachMember and shown as it is; text nested deeper than kMaxDepth
  // also ends here.
  if (!root) throw QueryException("--filter-json is not valid JSON: " + error);
  if (!root->is_object())
    throw QueryException(
        "--filter-json must be a JSON object, for example {\"status\":[10],\"noDeveloperAssigned\":true}.");
  Filter filter;
  // Keys are applied one at a time, so the first bad key throws and no partial filter is returned.
  for (auto it = root->begin(); it != root->end(); ++it) Assign(filter, it.key(), it.value());
  return filter;
}

}  // namespace zorv::TasksFilterJson
