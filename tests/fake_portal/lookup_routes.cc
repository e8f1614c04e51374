// Wire forms as the portal's operation and model tables give them:
//   POST /api/products/list  GetProductsRequestParameters           -> {"queryInfo", "value": [Product]}
//   POST /api/users/list     GetUsersRequestParameters              -> {"queryInfo", "value": [user row]}
//   POST /api/crm/customers  GetCustomersRequestParameters          -> {"queryInfo", "value": [customer row]}
//   POST /api/tasks/taskboards/list  GetTaskBoardsRequestParameters -> {"queryInfo", "value": [board row]}
//   POST /api/customization/custom-values/list?productId=&type=  QuerySettings -> {"queryInfo", "value": [value row]}
// The routes apply "search", "where", "sorts", "skip" and "take" as the portal would, and
// report through FakePortal::Fail what no valid request carries: a property the model
// does not have, a value of the wrong kind, a GUID not in its 36-character lower-case
// form, an unknown custom-value type, a predicate on a field the list does not know.
#include "fake_portal/lookup_routes.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <regex>
#include <set>

namespace fake::lookup {
namespace {

using httplib::Request;
using httplib::Response;

// Lower-cases byte by byte through unsigned char, so bytes above 127 never reach std::tolower as
// negative values. Search, equality filters and sorts all compare through this, which makes them
// case-insensitive.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Only the lower-case 8-4-4-4-12 hex form passes, and regex_match must cover the whole string.
// Upper-case hex, braces and non-string values are all rejected.
bool IsGuidText(const Json& value) {
  static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  return value.is_string() && std::regex_match(value.get<std::string>(), guid);
}

// A case-insensitive substring test. A missing or non-string property never matches. For example,
// part "corp" finds "Acme Corp".
bool TextContains(const Json& row, const char* name, const std::string& part) {
  auto it = row.find(name);
  return it != row.end() && it->is_string() && Lower(it->get<std::string>()).find(Lower(part)) != std::string::npos;
}

// One request's checks; every finding names the operation.
struct Check {
  // A reference to the portal that handles the request; each route builds a Check on its own
  // stack, so it never outlives the call.
  FakePortal& portal;
  std::string operation;

  // Prefixes the operation so a test can tell routes apart, e.g. "user list: unknown condition
  // ...".
  void Fail(const std::string& what) const { portal.Fail(operation + ": " + what); }

  // Only the model's properties, each of its kind.
  void Properties(const Json& object, const std::string& model,
                  const std::vector<std::pair<std::string, Json::value_t>>& known) const {
    // Fail returns void, so `return Fail(...)` reports and stops in one step; the properties of a
    // non-object are not inspected.
    if (!object.is_object()) return Fail(model + " is not an object: " + object.dump());
    // Property names are matched exactly, including case, against the model's list.
    for (const auto& [name, value] : object.items()) {
      auto it = std::find_if(known.begin(), known.end(), [&](const auto& k) { return k.first == name; });
      if (it == known.end()) {
        Fail(model + " has no property \"" + name + "\"");
      } else if (it->second != Json::value_t::discarded && !(value.type() == it->second) &&
                 !(it->second == Json::value_t::number_integer && value.is_number_integer())) {
        // value_t::discarded in the list accepts any kind. An integer slot also takes
        // number_unsigned, because nlohmann parses non-negative integers such as "take": 50 as
        // unsigned and is_number_integer covers both.
        Fail(model + ": \"" + name + "\" has the wrong kind: " + value.dump());
      }
    }
  }

  // An absent property passes; only a present value must be GUID text.
  void Guid(const Json& object, const char* name) const {
    if (object.contains(name) && !IsGuidText(object[name])) Fail(std::string("\"") + name + "\" is not a GUID: " + object[name].dump());
  }

  // Recurses into complex groups, so nested predicates get the same checks at any depth.
  void Where(const Json& where) const {
    for (const Json& predicate : where) {
      Properties(predicate, "QueryWhere",
                 {{"condition", Json::value_t::string}, {"field", Json::value_t::string},
                  {"ignoreCase", Json::value_t::boolean}, {"isComplex", Json::value_t::boolean},
                  {"operator", Json::value_t::string}, {"predicate", Json::value_t::array},
                  {"value", Json::value_t::object}});
      // An absent condition passes; a present one must be exactly "And" or "Or".
      if (predicate.contains("condition") && predicate["condition"] != "And" && predicate["condition"] != "Or")
        Fail("unknown condition " + predicate["condition"].dump());
      // A group carries no operator or value of its own, so only its members are checked further.
      if (predicate.value("isComplex", false)) {
        Where(predicate.value("predicate", Json::array()));
        continue;
      }
      // An absent operator also fails, since it defaults to "".
      if (predicate.value("operator", "") != "Equals") Fail("unsupported operator in " + predicate.dump());
      const Json value = predicate.value("value", Json::object());
      Properties(value, "SerializableObject",
                 {{"isEnum", Json::value_t::boolean}, {"stringValue", Json::value_t::string},
                  {"typeCode", Json::value_t::string}, {"typeName", Json::value_t::string}});
      // A System.Guid value needs typeCode "Object" and a stringValue that is lower-case GUID
      // text; other typeNames are not checked further.
      if (value.value("typeName", "") == "System.Guid" &&
          (value.value("typeCode", "") != "Object" || !IsGuidText(value.value("stringValue", Json()))))
        Fail("a GUID value must be {\"typeCode\": \"Object\", \"stringValue\": <GUID>}: " + value.dump());
    }
  }

  // Properties such as includes or distinctBy are accepted by kind here, but Apply never acts on
  // them.
  void Settings(const Json& settings) const {
    Properties(settings, "QuerySettings",
               {{"distinctBy", Json::value_t::string}, {"includes", Json::value_t::array},
                {"propertySelection", Json::value_t::object}, {"queryIndex", Json::value_t::object},
                {"search", Json::value_t::array}, {"skip", Json::value_t::number_integer},
                {"sorts", Json::value_t::array}, {"take", Json::value_t::number_integer},
                {"where", Json::value_t::array}});
    // A non-object has already been reported by Properties above, and value() would not work on
    // it.
    if (!settings.is_object()) return;
    for (const Json& sort : settings.value("sorts", Json::array())) {
      Properties(sort, "QuerySort", {{"direction", Json::value_t::string}, {"propertyName", Json::value_t::string}});
      // An absent direction defaults to "Ascending" and passes, so only a present value other than
      // the two names fails.
      if (sort.value("direction", "Ascending") != "Ascending" && sort.value("direction", "") != "Descending")
        Fail("unknown sort direction " + sort.dump());
    }
    if (settings.contains("where")) Where(settings["where"]);
  }
};

// Whether a row passes the predicates; `fields` maps the portal's field names to row
// properties. Each predicate joins the ones before it by its "condition"; the members
// of a complex group are joined by the group's condition (the client sends an id list
// as one Or group of equalities).
bool Matches(const Json& row, const Json& where, const std::map<std::string, std::string>& fields, const Check& check,
             const std::optional<std::string>& group_condition = std::nullopt) {
  // Starts true, so an empty where list keeps every row.
  bool result = true;
  // The first predicate's condition has nothing to join with; its match alone becomes the result.
  bool first = true;
  for (const Json& predicate : where) {
    bool match;
    // An empty group counts as a match. Members are joined by the group's condition, which
    // defaults to "And".
    if (predicate.value("isComplex", false)) {
      const Json group = predicate.value("predicate", Json::array());
      match = group.empty() || Matches(row, group, fields, check, predicate.value("condition", "And"));
    } else {
      // `fields` maps a portal name to a row property, e.g. "UserID" to "userID". An unknown field
      // rejects the row and is reported once for every row tested.
      auto field = fields.find(predicate.value("field", ""));
      if (field == fields.end()) {
        check.Fail("cannot filter by " + predicate.value("field", Json("(none)")).dump());
        return false;
      }
      const Json value = predicate.value("value", Json::object());
      // A string equality that ignores case; a row value that is missing or not a string never
      // matches.
      match = row.contains(field->second) && row[field->second].is_string() &&
              Lower(row[field->second].get<std::string>()) == Lower(value.value("stringValue", ""));
    }
    // Inside a group, the group's condition overrides each member's own. Joining runs left to
    // right without precedence: [A, B Or, C And] gives (A || B) && C.
    bool is_or = group_condition.value_or(predicate.value("condition", "And")) == "Or";
    result = first ? match : is_or ? (result || match) : (result && match);
    first = false;
  }
  return result;
}

// Search, where, sorts, skip and take over the rows.
Json Apply(Json rows, const Json& settings, const std::optional<std::string>& search,
           std::initializer_list<const char*> search_fields, const std::map<std::string, std::string>& fields,
           const Check& check) {
  // rows is taken by value, so kept rows can be moved out of it rather than copied.
  Json kept = Json::array();
  for (Json& row : rows) {
    // An absent or empty search keeps every row. Otherwise at least one search field must contain
    // it, so an empty field list with a non-empty search keeps nothing.
    bool found = !search || search->empty() ||
                 std::any_of(search_fields.begin(), search_fields.end(),
                             [&](const char* f) { return TextContains(row, f, *search); });
    if (found && settings.is_object() && settings.contains("where"))
      found = Matches(row, settings["where"], fields, check);
    if (found) kept.push_back(std::move(row));
  }
  // Each sort is a stable_sort applied in list order, so the last entry becomes the primary key
  // and earlier entries only break ties.
  if (settings.is_object())
    for (const Json& sort : settings.value("sorts", Json::array())) {
      // The first letter is lowered to reach the row's property name; the rest of the name is used
      // as sent.
      std::string property = sort.value("propertyName", "");  // "Name" sorts by "name"
      if (!property.empty()) property[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(property[0])));
      bool descending = sort.value("direction", "") == "Descending";
      std::stable_sort(kept.begin(), kept.end(), [&](const Json& a, const Json& b) {
        // A missing property compares as "", so such rows come first when ascending.
        std::string x = Lower(a.value(property, "")), y = Lower(b.value(property, ""));
        return descending ? y < x : x < y;
      });
    }
  // Defaults are skip 0 and take 1000. With 5 kept rows, skip 2 and take 2, the page holds rows 2
  // and 3.
  int skip = settings.is_object() ? settings.value("skip", 0) : 0;
  int take = settings.is_object() ? settings.value("take", 1000) : 1000;
  Json page = Json::array();
  for (int i = skip; i < static_cast<int>(kept.size()) && i < skip + take; ++i) page.push_back(kept[i]);
  // recordsTotal counts the rows after search and where but before paging: 5 in the example above.
  return {{"queryInfo", {{"recordsTotal", kept.size()}}}, {"value", page}};
}

// The rows that belong to the product, or to every product.
Json ProductRows(const Json& table, const Json& product_id) {
  // A row without productID belongs to every product. Otherwise the match is exact JSON equality,
  // so a null product_id keeps only rows that have no productID.
  Json rows = Json::array();
  for (const Json& row : table)
    if (!row.contains("productID") || row["productID"] == product_id) rows.push_back(row);
  return rows;
}

// The rows without the fake-only `flag`; rows whose flag is `hidden` only when `show_hidden`.
Json Flagged(const Json& table, const char* flag, bool hidden, bool show_hidden) {
  // Each row is copied, so erasing the flag never touches the seeded data.
  Json rows = Json::array();
  for (Json row : table) {
    // A missing flag counts as not hidden. With users (flag "deleted", hidden true), deleted rows
    // drop unless includeDeleted is set. With boards (flag "member", hidden false), rows with
    // member false drop unless loadAllBoards is set.
    if (row.value(flag, !hidden) == hidden && !show_hidden) continue;
    // The flag exists only in the fake, so it is stripped before any row reaches the client.
    row.erase(flag);
    rows.push_back(std::move(row));
  }
  return rows;
}

// A non-string search is ignored here; Properties has already reported it.
std::optional<std::string> SearchOf(const Json& body) {
  if (body.contains("search") && body["search"].is_string()) return body["search"].get<std::string>();
  return std::nullopt;
}

// An absent querySettings becomes {}, so Apply falls back to its defaults.
Json SettingsOf(const Json& body) { return body.value("querySettings", Json::object()); }

// Built once as a function-local static. Names are compared case-sensitively through count().
const std::set<std::string>& CustomValueTypes() {
  static const std::set<std::string> types = {
      "Type", "Status", "Component", "Severity", "OperatingSystem", "Version", "BillingHourStatus", "TaskAttribute",
      "Department", "RepdocuctionSqlServer", "WorkingHourStatus", "HolidayEntitlement", "CrmAdditionalInfoType",
      "CompanyActivityType", "CompanyCategory", "CompanyBranche", "PunchLocation"};
  return types;
}

// Every route runs its checks before taking the data lock, then holds the lock while filtering and
// sending, so it sees no concurrent change to Data().
void Install(FakePortal& p) {
  using T = Json::value_t;
  p.Route("POST", "/api/products/list", [](FakePortal& portal, const Request& req, Response& res) {
    Check check{portal, "product list"};
    Json body = ExpectRequest(portal, req, check.operation, kAcceptJson);
    check.Properties(body, "GetProductsRequestParameters",
                     {{"includeIcon", T::boolean}, {"querySettings", T::object}, {"search", T::string}});
    check.Settings(SettingsOf(body));
    std::lock_guard lock(portal.DataMutex());
    // No field map is passed, so any where predicate on products is reported as "cannot filter by"
    // and the row is dropped.
    SendJson(res, Apply(portal.Data()["products"], SettingsOf(body), SearchOf(body), {"name"}, {}, check));
  });

  p.Route("POST", "/api/users/list", [](FakePortal& portal, const Request& req, Response& res) {
    Check check{portal, "user list"};
    Json body = ExpectRequest(portal, req, check.operation, kAcceptJson);
    check.Properties(body, "GetUsersRequestParameters",
                     {{"addAssignmentToUsergroupID", T::string}, {"includeCustomers", T::boolean},
                      {"includeDeleted", T::boolean}, {"includeUserGroups", T::boolean},
                      {"querySettings", T::object}, {"search", T::string}, {"usersFilter", T::object}});
    check.Settings(SettingsOf(body));
    const bool deleted = body.value("includeDeleted", false);
    std::lock_guard lock(portal.DataMutex());
    Json rows = Flagged(portal.Data()["users"], "deleted", true, deleted);
    // Search looks in full name, username or e-mail; where may filter only by UserID.
    SendJson(res, Apply(rows, SettingsOf(body), SearchOf(body), {"fullName", "username", "emailAdress"},
                        {{"UserID", "userID"}}, check));
  });

  p.Route("POST", "/api/crm/customers", [](FakePortal& portal, const Request& req, Response& res) {
    Check check{portal, "customer list"};
    Json body = ExpectRequest(portal, req, check.operation, kAcceptJson);
    check.Properties(body, "GetCustomersRequestParameters",
                     {{"includeLastDownloadedVersion", T::boolean}, {"includePersons", T::boolean},
                      {"productId", T::string}, {"querySettings", T::object}, {"search", T::string}});
    check.Guid(body, "productId");
    check.Settings(SettingsOf(body));
    std::lock_guard lock(portal.DataMutex());
    // An absent productId becomes null, which ProductRows matches only against rows without
    // productID. Search covers both name and fullName because some customers carry only one of
    // them.
    SendJson(res, Apply(ProductRows(portal.Data()["customers"], body.value("productId", Json())), SettingsOf(body),
                        SearchOf(body), {"name", "fullName"}, {{"CustomerID", "customerID"}}, check));
  });

  p.Route("POST", "/api/tasks/taskboards/list", [](FakePortal& portal, const Request& req, Response& res) {
    Check check{portal, "task board list"};
    Json body = ExpectRequest(portal, req, check.operation, kAcceptJson);
    check.Properties(body, "GetTaskBoardsRequestParameters",
                     {{"excludedStatuses", T::array}, {"includeInactiveBoards", T::boolean},
                      {"includeTaskBoardIds", T::array}, {"includeUserGroups", T::boolean},
                      {"loadAllBoards", T::boolean}, {"productId", T::string}, {"querySettings", T::object},
                      {"search", T::string}, {"searchInDescription", T::boolean}});
    check.Guid(body, "productId");
    check.Settings(SettingsOf(body));
    // Boards marked member false reach the client only with loadAllBoards.
    const bool all = body.value("loadAllBoards", false);
    std::lock_guard lock(portal.DataMutex());
    Json rows = Flagged(ProductRows(portal.Data()["taskBoards"], body.value("productId", Json())), "member", false, all);
    SendJson(res, Apply(rows, SettingsOf(body), SearchOf(body), {"name", "nameWithNumber"}, {}, check));
  });

  p.Route("POST", "/api/customization/custom-values/list", [](FakePortal& portal, const Request& req, Response& res) {
    Check check{portal, "custom values"};
    Json body = ExpectRequest(portal, req, check.operation, kAcceptJson);
    // This operation's body is the QuerySettings object itself, not wrapped in request parameters;
    // productId and type travel as query parameters.
    check.Settings(body);
    for (const auto& [name, value] : req.params)
      if (name != "productId" && name != "type") check.Fail("unknown query parameter " + name);
    Json product = req.has_param("productId") ? Json(req.get_param_value("productId")) : Json();
    if (!product.is_null() && !IsGuidText(product)) check.Fail("productId is not a GUID: " + product.dump());
    std::string type = req.get_param_value("type");
    // get_param_value gives "" for an absent type, which is not in the set, so a missing type also
    // gets the 400 and the data is never read.
    if (!CustomValueTypes().count(type)) {
      check.Fail("type is not a custom-value type: '" + type + "'");
      return SendProblem(res, 400, "Unknown custom value type", type);
    }
    std::lock_guard lock(portal.DataMutex());
    const Json& values = portal.Data()["customValues"];
    // A known type with no seeded table, e.g. "Severity", yields an empty page with recordsTotal 0
    // rather than an error.
    Json rows = values.contains(type) ? ProductRows(values[type], product) : Json::array();
    // There is no search and no field map, so every row passes unless a where predicate is
    // present, and any predicate is reported and drops the row.
    SendJson(res, Apply(rows, body, std::nullopt, {}, {}, check));
  });
}
// Constructed during static initialization, handing Install over before any test creates a portal.
RouteRegistrar registrar(&Install);

// "name" repeats the username. "deleted" is the fake-only flag that Flagged strips.
Json User(const char* id, const char* full, const char* username, const char* email, bool deleted = false) {
  return {{"userID", id}, {"fullName", full}, {"username", username}, {"name", username},
          {"emailAdress", email}, {"deleted", deleted}};
}

// Rows default to kDesktop, so a request without productId finds none of them.
Json Value(int id, const char* name, Json attributes, const char* product = kDesktop) {
  return {{"integer", id}, {"value", name}, {"attributesList", std::move(attributes)}, {"productID", product}};
}

}  // namespace

// Replaces only these five tables under the data lock; other keys in Data() stay as they are.
void SeedLookups(FakePortal& portal) {
  std::lock_guard lock(portal.DataMutex());
  Json& data = portal.Data();
  // Rows differ in their extra properties and one has no productID; the product list returns them
  // unfiltered by product.
  data["products"] = Json::array({
      {{"productID", kServer}, {"name", "Calveen Server"}, {"class", "Server"}},
      {{"name", "Draft without id"}},
      {{"productID", kDesktop}, {"name", "Calveen Desktop"}, {"isPandeoG3", false}},
      {{"productID", "00000000-0000-0000-0000-000000000000"}, {"name", "Empty id"}},
      {{"productID", kOrbit}, {"name", "Orbit"}, {"ticketSystemType", "None"}},
  });
  // The last user is deleted and appears only with includeDeleted. "Lovelace" matches two full
  // names, and "ops-" matches two usernames.
  data["users"] = Json::array({
      User(kAda, "Ada Lovelace", "ada", "ada@example.com"),
      User(kGrace, "Grace Hopper", "grace", "grace@example.com"),
      User("6a1d1c52-8f3c-4c1e-9d7e-1b2c3d4e5f60", "Ann Example", "ann", "ann@example.test"),
      User("2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e03", "Alan Turing", "aturing", "alan.turing@example.com"),
      User("2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e04", "Anne Lovelace", "alovelace", "anne@example.com"),
      User("2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e05", "Kim Park", "ops-kim", "kim@example.com"),
      User("2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e06", "Lee Chen", "ops-lee", "lee@example.com"),
      User("2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e09", "Old Timer", "old", "old@example.com", true),
  });
  // Customer 14 has fullName but no name, so it is found only through fullName and sorts first
  // ascending by Name. Customer 15 belongs to another product.
  data["customers"] = Json::array({
      {{"customerID", "c0ffee00-0000-4000-8000-000000000012"}, {"number", 12}, {"name", "Acme Corp"},
       {"productID", kDesktop}},
      {{"customerID", "c0ffee00-0000-4000-8000-000000000013"}, {"number", 13}, {"name", "Acme Labs"},
       {"productID", kDesktop}},
      {{"customerID", "c0ffee00-0000-4000-8000-000000000014"}, {"number", 14}, {"fullName", "Globex Corporation"},
       {"productID", kDesktop}},
      {{"customerID", "c0ffee00-0000-4000-8000-000000000015"}, {"number", 15}, {"name", "Initech"},
       {"productID", kServer}},
  });
  // Board 2 is hidden without loadAllBoards. Board 3 has no name, so only a search on
  // nameWithNumber such as "backlog" finds it.
  data["taskBoards"] = Json::array({
      {{"taskBoardID", "b0a4d000-0000-4000-8000-000000000001"}, {"name", "Sprint 1"},
       {"nameWithNumber", "TB1 - Sprint 1"}, {"productID", kDesktop}},
      {{"taskBoardID", "b0a4d000-0000-4000-8000-000000000002"}, {"name", "Sprint 2"},
       {"nameWithNumber", "TB2 - Sprint 2"}, {"productID", kDesktop}, {"member", false}},
      {{"taskBoardID", "b0a4d000-0000-4000-8000-000000000003"}, {"nameWithNumber", "TB3 - Backlog"},
       {"productID", kDesktop}},
  });
  // Only Status and Component are seeded. Attribute lists mix strings, numbers and other kinds.
  // "Open" belongs to kServer, so a kDesktop request sees six statuses.
  data["customValues"] = {
      {"Status", Json::array({Value(1, "New", {"StatusIsInitial"}), Value(2, "In Progress", {1120}),
                              Value(3, "In Review", {"StatusIsTesting", 1000}),
                              Value(4, "Done", {1200, "StatusRequiresBillingHour"}), Value(5, "Parked", Json::array()),
                              Value(6, "Inbox", {9999, true, nullptr, 12.5}),
                              Value(7, "Open", {"StatusIsInitial"}, kServer)})},
      {"Component", Json::array({Value(10, "Backend", Json::array()), Value(11, "Frontend", Json::array()),
                                 Value(12, "Installer", Json::array())})},
  };
}

}  // namespace fake::lookup
