// The portal's web API operations that the generated client describes, with
// a small seeded data set: a product, a user, two tasks, a billing hour, an
// application error with one report and its file. Each route checks the
// Accept header and the JSON body that the operation must carry and reports a
// mismatch through FakePortal::Fail. The sign-in operations are in auth_routes.cc,
// the product and lookup lists in lookup_routes.cc.
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "fake_portal/fake_portal.h"
#include "fake_portal/report_routes.h"
#include "fake_portal/task_change_routes.h"

namespace fake {
namespace {

using httplib::Request;
using httplib::Response;

// The Accept value the JSON operations are checked against in ExpectRequest; the history routes
// use kText instead.
constexpr const char* kJson = kAcceptJson;
constexpr const char* kText = "text/plain;q=0.9";
// One capture group, so req.matches[1] is the id as the client sent it, in either letter case;
// lookups lower it or compare ignoring case.
constexpr const char* kGuid = "([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})";

// Seeded ids are all lower case, because EntriesOf and the description routes look entries up by
// the lowered id.
const char* kProductId = "3f2504e0-4f89-41d3-9a0c-0305e82c3301";
const char* kUserId = "6a1d1c52-8f3c-4c1e-9d7e-1b2c3d4e5f60";
const char* kCustomerId = "b7e4c8a2-0d3e-4f5a-8b6c-7d8e9f0a1b2c";
const char* kTaskId = "9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d";
const char* kBillingHourId = "c1d2e3f4-a5b6-4c7d-8e9f-0a1b2c3d4e5f";
const char* kErrorId = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c";
const char* kReportId = "f0e1d2c3-b4a5-4968-8776-655443322110";
const char* kReportFileId = "a9b8c7d6-e5f4-4a3b-9c2d-1e0f9a8b7c6d";

// Casts to unsigned char first, since std::tolower on a negative char is undefined. Used wherever
// ids or search texts compare without regard to case.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// UTC to the second with a "Z" suffix, the form Epoch reads back when a timer is stopped.
std::string NowIso() {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

// Caller holds the data lock. Ids come from the "nextId" counter, which starts at 1, so the first
// call gives "00000000-0000-4000-8000-000000000001", the next ...002, with the number zero-padded
// to 12 digits.
std::string NewGuid(FakePortal& portal) {
  int n = portal.Data().value("nextId", 1);
  portal.Data()["nextId"] = n + 1;
  char text[40];
  std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
  return text;
}

// A list answer: the rows that "querySettings" asks for, with the total.
Json Page(const Json& rows, const Json& query_settings) {
  // A missing or non-object querySettings means skip 0 and take 1000.
  int skip = query_settings.is_object() ? query_settings.value("skip", 0) : 0;
  int take = query_settings.is_object() ? query_settings.value("take", 1000) : 1000;
  Json page = Json::array();
  // With 5 rows, skip 2 and take 2 yield rows 2 and 3; a skip past the end yields an empty page.
  for (int i = skip; i < static_cast<int>(rows.size()) && i < skip + take; ++i) page.push_back(rows[i]);
  // recordsTotal counts every row handed in, not just the page.
  return {{"queryInfo", {{"recordsTotal", rows.size()}}}, {"value", page}};
}

// Rows in which any of the named texts contains `search`, ignoring case.
Json Search(const Json& rows, const Json& search, std::initializer_list<const char*> fields) {
  // A missing, non-string or empty search keeps every row.
  if (!search.is_string() || search.get<std::string>().empty()) return rows;
  std::string needle = Lower(search.get<std::string>());
  Json found = Json::array();
  for (const auto& row : rows)
    for (const char* field : fields)
      if (row.contains(field) && row[field].is_string() &&
          Lower(row[field].get<std::string>()).find(needle) != std::string::npos) {
        // The break adds a row at most once, even when several fields match.
        found.push_back(row);
        break;
      }
  return found;
}

// A property's value, or null; never inserts.
Json Get(const Json& object, const char* key) {
  return object.is_object() && object.contains(key) ? object[key] : Json();
}

// Returns a pointer to the first match inside `rows`, valid until that array changes. Two strings
// match ignoring case ("ABC" finds "abc"); other values must be equal JSON, so the number 10211
// does not find "10211".
Json* Find(Json& rows, const char* key, const Json& value) {
  for (auto& row : rows)
    if (row.contains(key) &&
        (row[key] == value || (row[key].is_string() && value.is_string() &&
                               Lower(row[key].get<std::string>()) == Lower(value.get<std::string>()))))
      return &row;
  return nullptr;
}

// The entries kept for one object (its history, files and the like); none yet is an empty list.
Json EntriesOf(FakePortal& portal, const std::string& table, const std::string& id) {
  // A missing table is inserted as null, and null has no keys, so the answer is an empty array;
  // the result is a copy.
  const Json& all = portal.Data()[table];
  return all.contains(Lower(id)) ? all[Lower(id)] : Json::array();
}

// The error list's filter fields that the seeded data can answer; the others are
// accepted and ignored.
bool MatchesErrorFilter(const Json& row, const Json& filter) {
  auto listed = [&](const char* key, const char* property, bool wanted) {
    // A list filter that is missing, not an array or empty lets every row through. With `wanted`
    // false the row's value must be absent from the list.
    if (!filter.contains(key) || !filter[key].is_array() || filter[key].empty()) return true;
    bool found = std::find(filter[key].begin(), filter[key].end(), Get(row, property)) != filter[key].end();
    return found == wanted;
  };
  if (filter.contains("errorId") && Get(row, "errorID") != filter["errorId"]) return false;
  // Compares decimal text: errorIdStartsWith 9 keeps error 90, and 91 does not.
  if (filter.contains("errorIdStartsWith") &&
      !std::to_string(row.value("errorID", 0)).starts_with(std::to_string(filter["errorIdStartsWith"].get<int>())))
    return false;
  if (filter.contains("taskId") && Lower(row.value("taskID", "")) != Lower(filter["taskId"].get<std::string>()))
    return false;
  return listed("status", "status", true) && listed("statusNot", "status", false) && listed("type", "type", true) &&
         listed("typeNot", "type", false);
}

// Overwrites every table it names, so it must run before any route reads them.
void Seed(Json& data) {
  data["products"] = Json::array({{{"name", "Calveen"}, {"productID", kProductId}, {"ticketSystemType", "None"}}});
  data["users"] = Json::array(
      {{{"userID", kUserId}, {"fullName", "Ann Example"}, {"username", "ann"}, {"emailAdress", "ann@example.test"}}});
  data["customers"] = Json::array({{{"customerID", kCustomerId}, {"name", "Acme"}, {"number", 17}}});
  data["taskBoards"] = Json::array({{{"taskBoardID", "5b6c7d8e-9f0a-4b1c-8d2e-3f4a5b6c7d8e"}, {"name", "Sprint"}}});
  data["customValues"] = {
      {"Status", Json::array({{{"integer", 10}, {"value", "New"}, {"attributesList", {"StatusIsInitial"}}},
                              {{"integer", 20}, {"value", "In progress"}, {"attributesList", {1120}}},
                              {{"integer", 90}, {"value", "Done"}, {"attributesList", {"StatusIsFinished"}}}})},
      {"Type", Json::array({{{"integer", 1}, {"value", "Bug"}}, {{"integer", 2}, {"value", "Feature"}}})},
      {"Component", Json::array({{{"integer", 4}, {"value", "Login"}}})},
      {"Version", Json::array({{{"integer", 12}, {"value", "1.2"}}})}};
  data["tasks"] = Json::array({{{"taskID", kTaskId},
                                {"taskNumber", 10211},
                                {"taskName", "Fix the login"},
                                {"productID", kProductId},
                                {"status", 10},
                                {"type", 1},
                                {"priority", "Prio2"},
                                {"assignedDeveloperID", kUserId},
                                {"customerIds", {kCustomerId}},
                                {"created", "2026-05-04T08:15:00+02:00"},
                                {"descriptionPlainText", "Fix the login."}},
                               {{"taskID", "2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f"},
                                {"taskNumber", 10212},
                                {"taskName", "Add export"},
                                {"productID", kProductId},
                                {"status", 20},
                                {"type", 2},
                                {"priority", "NoPriority"}}});
  // Keyed by the lower-case task id, the key the description routes use.
  data["descriptions"] = {
      {kTaskId, {{"content", "PHA+Rml4IHRoZSBsb2dpbi48L3A+"}, {"plainTextFallback", "Fix the login."}}}};
  data["taskHistory"] = {{kTaskId, Json::array({{{"historyType", "Comment"},
                                                 {"timestemp", "2026-05-05T09:00:00Z"},
                                                 {"authorName", "Ann Example"},
                                                 {"text", "<p>Looking.</p>"},
                                                 {"isPublic", true}}})}};
  data["taskLinks"] = Json::object();
  data["taskAttachments"] = Json::object();
  data["billingHours"] = Json::array({{{"billingHourID", kBillingHourId},
                                       {"billingHourNumber", 501},
                                       {"taskID", kTaskId},
                                       {"taskNumber", 10211},
                                       {"hours", 1.5},
                                       {"type", "BillingRelevant"},
                                       {"activities", "Analysis"},
                                       {"executerID", kUserId},
                                       {"activityDate", "2026-05-05T00:00:00+02:00"},
                                       {"productID", kProductId}}});
  // Null means no timer runs; the time-tracking routes test is_null.
  data["activeTimeTracking"] = nullptr;
  // The error's "user", "errorUserAsignments" and "linkedErrorReportCount" are sent only
  // when the request asks for them, as the portal does.
  data["applicationErrors"] = Json::array({{{"applicationErrorID", kErrorId},
                                            {"errorID", 90},
                                            {"status", "New"},
                                            {"type", "Exception"},
                                            {"exception", "NullReferenceException"},
                                            {"stackTrace", "at Login.Run()\r\nat Main()"},
                                            {"reportCount", 1},
                                            {"linkedErrorReportCount", 1},
                                            {"pdUserCount", 1},
                                            {"component", 4},
                                            {"fixedWithVersionInt", 12},
                                            {"fixedWithVersion", "1.2"},
                                            {"mustBeImplementedIn", 12},
                                            {"taskID", kTaskId},
                                            {"linkedTaskNumber", 10211},
                                            {"linkedTaskName", "Fix the login"},
                                            {"user", {{"fullName", "Ann Example"}, {"username", "ann"}}},
                                            {"errorUserAsignments", Json::array({{{"user", {{"fullName", "Ann Example"}}}}})},
                                            {"productID", kProductId},
                                            {"creationTime", "2026-04-01T10:00:00Z"}}});
  data["errorHistory"] = {{kErrorId, Json::array()}};
  data["errorReports"] = Json::array({{{"applicationErrorReportID", kReportId},
                                       {"ticketID", 1234},
                                       {"applicationErrorID", kErrorId},
                                       {"applicationErrorNumber", 90},
                                       {"customerID", kCustomerId},
                                       {"exceptionMessage", "Object reference not set"},
                                       {"hasFiles", true},
                                       {"hasLogs", false},
                                       {"reportTime", "2026-04-01T10:00:00Z"},
                                       {"productID", kProductId}}});
  data["reportFiles"] = {{kReportId, Json::array({{{"additionalErrorFilesID", kReportFileId},
                                                    {"filename", "trace"},
                                                    {"fileExtension", ".txt"},
                                                    {"fileType", "ExceptionFile"},
                                                    {"fileSizeInBytes", 11}}})}};
  // Keyed both by report file id and by report id, because the download route looks up whichever
  // of the two parameters it is given.
  data["fileContents"] = {{kReportFileId, "stack trace"}, {kReportId, "report.zip bytes"}};
  data["reportLogs"] = Json::object();
}

// The rows in the order of the sorts of "querySettings": "TaskNumber" sorts by "taskNumber".
void SortRows(Json& rows, const Json& settings) {
  if (!settings.is_object()) return;
  // Each sort is a full stable sort applied in list order, so the last sort decides the main order
  // and earlier ones only break its ties.
  for (const auto& sort : settings.value("sorts", Json::array())) {
    std::string property = sort.value("propertyName", "");
    // Lowers the first letter only: "TaskNumber" becomes "taskNumber".
    if (!property.empty()) property[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(property[0])));
    const bool descending = sort.value("direction", "") == "Descending";
    auto less = [&](const Json& a, const Json& b) {
      const Json x = Get(a, property.c_str()), y = Get(b, property.c_str());
      // Two numbers compare numerically; otherwise both are compared as lower-case text, with
      // non-strings dumped, so a missing property sorts as "null".
      if (x.is_number() && y.is_number()) return x.get<double>() < y.get<double>();
      return Lower(x.is_string() ? x.get<std::string>() : x.dump()) < Lower(y.is_string() ? y.get<std::string>() : y.dump());
    };
    // "Descending" swaps the arguments: a TaskNumber descending sort puts 10212 before 10211.
    std::stable_sort(rows.begin(), rows.end(), [&](const Json& a, const Json& b) { return descending ? less(b, a) : less(a, b); });
  }
}

// The embedded parts of a stored task, each behind its include flag.
const std::pair<const char*, std::vector<const char*>> kTaskIncludes[] = {
    {"IncludePersons", {"creator", "assignedDeveloper", "assignedSupport", "responsiblePerson", "modifier"}},
    {"IncludeCustomers", {"customers"}},
    {"IncludeTaskboardAssignments", {"taskTaskboardAssignments"}},
    {"IncludeTaskAttributes", {"taskAttributes"}},
    {"IncludeBillingHours", {"billingHours"}},
    {"IncludeChangelogs", {"changelogs"}}};

// The task as the record routes send it: another product's task is not found, and
// only the embedded parts whose flags are true go along.
void SendTask(FakePortal& portal, const Request& req, Response& res, const char* key, const Json& value) {
  std::lock_guard lock(portal.DataMutex());
  Json* found = Find(portal.Data()["tasks"], key, value);
  if (found && req.has_param("ProductId") && found->contains("productID") &&
      Lower((*found)["productID"].get<std::string>()) != Lower(req.get_param_value("ProductId")))
    found = nullptr;
  if (!found) return SendProblem(res, 404, "Not Found", "The task does not exist.");
  Json task = *found;
  for (const auto& [flag, parts] : kTaskIncludes)
    if (req.get_param_value(flag) != "true")
      for (const char* part : parts) task.erase(part);
  SendJson(res, task);
}

// Seconds since 1970 of an ISO 8601 time with "Z" or an offset; 0 when unreadable.
long long Epoch(const Json& value) {
  if (!value.is_string()) return 0;
  const std::string t = value.get<std::string>();
  std::tm tm{};
  if (t.size() < 19 || std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                                   &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
    return 0;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  long long seconds = timegm(&tm);
  // Searching from position 19 keeps the date's own hyphens from being read as an offset.
  size_t sign = t.find_first_of("+-", 19);
  if (sign != std::string::npos) {
    int h = 0, m = 0;
    std::sscanf(t.c_str() + sign + 1, "%2d:%2d", &h, &m);
    seconds -= (t[sign] == '+' ? 1 : -1) * (h * 3600LL + m * 60LL);
  }
  return seconds;
}

// The properties a task query may carry; anything else is a client fault.
const std::set<std::string> kQueryProperties = {"filter", "productId", "querySettings", "search"};
const std::set<std::string> kFilterProperties = {
    "activeModifyRequestType", "attributes", "attributesNot", "component", "componentNot", "creator", "customer",
    "department", "developer", "fromToSetFinal", "fromVersion", "grouping", "mustBeImplementedInVersion",
    "noDeveloperAssigned", "prio", "reference", "regex", "responsiblePerson", "searchInEverything",
    "showLinkedTasks", "status", "statusNot", "support", "taskBoard", "taskNumberStartsWith", "taskType",
    "toToSetFinal", "toVersion", "type", "userToSetFinal", "version", "withoutTB"};

// "NoPriority" is 99 and "PrioN" is the digit N, so "Prio2" gives 2. Anything else, "Prio10"
// included, gives -1, which no prio filter number matches.
int PriorityNumber(const Json& priority) {
  const std::string text = priority.is_string() ? priority.get<std::string>() : "";
  if (text == "NoPriority") return 99;
  return text.size() == 5 && text.rfind("Prio", 0) == 0 ? text[4] - '0' : -1;
}

// Whether a stored task passes the filter parts the fake portal knows.
bool PassesFilter(const Json& task, const Json& filter, const std::optional<std::regex>& regex) {
  // A list that is missing or not an array passes. `lower` marks the user-id lists, which compare
  // ignoring case; status, type and component must be equal JSON.
  auto in = [&](const char* list, const char* property, bool lower) {
    if (!filter.contains(list) || !filter[list].is_array()) return true;
    Json value = Get(task, property);
    for (const auto& item : filter[list])
      if (item == value || (lower && item.is_string() && value.is_string() &&
                            Lower(item.get<std::string>()) == Lower(value.get<std::string>())))
        return true;
    return false;
  };
  if (!in("status", "status", false) || !in("taskType", "type", false) || !in("component", "component", false) ||
      !in("developer", "assignedDeveloperID", true) || !in("support", "assignedSupporterID", true) ||
      !in("responsiblePerson", "responsiblePersonID", true) || !in("creator", "creatorID", true))
    return false;
  if (filter.contains("statusNot"))
    for (const auto& item : filter["statusNot"])
      if (item == Get(task, "status")) return false;
  if (filter.contains("prio") && filter["prio"].is_array()) {
    const int priority = PriorityNumber(Get(task, "priority"));
    bool any = false;
    for (const auto& item : filter["prio"]) any = any || (item.is_number() && item.get<int>() == priority);
    if (!any) return false;
  }
  // Any task that has an assignedDeveloperID key is dropped, whatever its value.
  if (filter.value("noDeveloperAssigned", false) && task.contains("assignedDeveloperID")) return false;
  // The prefix is the filter value's JSON text: 102 keeps tasks 10211 and 10212.
  if (filter.contains("taskNumberStartsWith") &&
      std::to_string(task.value("taskNumber", 0)).rfind(filter["taskNumberStartsWith"].dump(), 0) != 0)
    return false;
  // regex_search, so a match anywhere in taskName is enough.
  if (regex && !std::regex_search(task.value("taskName", ""), *regex)) return false;
  return true;
}

void InstallTasks(FakePortal& p) {
  p.Route("GET", std::string("/api/tasks/") + kGuid, [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "task", kJson);
    SendTask(portal, req, res, "taskID", Json(req.matches[1].str()));
  });
  p.Route("GET", "/api/tasks/by-number/(-?\\d+)", [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "task by number", kJson);
    // The pattern allows a minus sign, and stoi turns the digits into the number Find compares.
    SendTask(portal, req, res, "taskNumber", Json(std::stoi(req.matches[1].str())));
  });
  p.Route("GET", std::string("/api/tasks/") + kGuid + "/description",
          [](FakePortal& portal, const Request& req, Response& res) {
            ExpectRequest(portal, req, "task description", kJson);
            std::lock_guard lock(portal.DataMutex());
            Json& all = portal.Data()["descriptions"];
            std::string id = Lower(req.matches[1].str());
            // An unknown task gets a description with an empty content and no plainTextFallback.
            SendJson(res, all.contains(id) ? all[id] : Json{{"content", ""}});
          });
  p.Route("PUT", std::string("/api/tasks/") + kGuid + "/description",
          [](FakePortal& portal, const Request& req, Response& res) {
            Json body = ExpectRequest(portal, req, "description update", kJson);
            std::lock_guard lock(portal.DataMutex());
            // Checked under the lock and before anything is stored, so a refused update leaves the
            // stored description as it was.
            if (task_change::Refused(portal, res, {"ModifyTask"})) return;
            std::string html = body.value("htmlContent", "");
            // The HTML is kept Base64-encoded in "content", the form the GET route sends back, and
            // the fallback is cleared.
            Json stored = {{"content", Base64(html)}, {"plainTextFallback", ""}};
            portal.Data()["descriptions"][Lower(req.matches[1].str())] = stored;
            SendJson(res, stored);
          });
  for (const char* part : {"history", "links"}) {
    // "history" becomes "taskHistory" and "links" becomes "taskLinks", the seeded tables; the key
    // also labels the ExpectRequest check.
    std::string key = std::string("task") + static_cast<char>(std::toupper(part[0])) + (part + 1);
    p.Route("GET", std::string("/api/tasks/") + kGuid + "/" + part,
            [key](FakePortal& portal, const Request& req, Response& res) {
              ExpectRequest(portal, req, key.c_str(), kText);
              std::lock_guard lock(portal.DataMutex());
              SendJson(res, EntriesOf(portal, key, req.matches[1].str()));
            });
  }
  p.Route("POST", std::string("/api/tasks/") + kGuid + "/attachments",
          [](FakePortal& portal, const Request& req, Response& res) {
            Json body = ExpectRequest(portal, req, "task attachments", kJson);
            std::lock_guard lock(portal.DataMutex());
            SendJson(res, Page(EntriesOf(portal, "taskAttachments", req.matches[1].str()), Get(body, "querySettings")));
          });
  p.Route("POST", "/api/tasks/query", [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "task query", kJson);
    // Unknown properties are reported, yet the query is still answered.
    for (const auto& [name, value] : body.items())
      if (!kQueryProperties.count(name)) portal.Fail("task query: GetTasksRequestParameters has no \"" + name + "\"");
    const Json filter = body.value("filter", Json::object());
    for (const auto& [name, value] : filter.items())
      if (!kFilterProperties.count(name)) portal.Fail("task query: TasksFilter has no \"" + name + "\"");
    std::optional<std::regex> regex;
    if (filter.contains("regex") && filter["regex"].is_string()) {
      try {
        regex.emplace(filter["regex"].get<std::string>());
      } catch (const std::regex_error&) {
        // An invalid pattern is answered 400 before the data lock is taken.
        return SendProblem(res, 400, "Bad Request", "The regular expression is invalid.");
      }
    }
    const Json settings = Get(body, "querySettings");
    std::lock_guard lock(portal.DataMutex());
    Json rows = Json::array();
    // Order of steps: text search on taskName, then product, filter and where clauses, then
    // sorting and paging of the kept rows.
    for (Json task : Search(portal.Data()["tasks"], Get(body, "search"), {"taskName"})) {
      if (body.contains("productId") && task.contains("productID") &&
          Lower(task["productID"].get<std::string>()) != Lower(body["productId"].get<std::string>()))
        continue;
      if (!PassesFilter(task, filter, regex)) continue;
      bool inside = true;
      // Field "Created" compares "created", any other field compares "modified".
      // "GreaterThanOrEqual" means at or after, any other operator at or before. Unreadable times
      // count as 0: a task created at 08:15+02:00 passes "Created >= 2026-05-04T06:00:00Z", while
      // a task with no "created" fails it.
      for (const auto& where : settings.is_object() ? settings.value("where", Json::array()) : Json::array()) {
        const std::string field = where.value("field", "");
        const long long bound = Epoch(Get(Get(where, "value"), "stringValue"));
        const long long value = Epoch(Get(task, field == "Created" ? "created" : "modified"));
        inside = inside && (where.value("operator", "") == "GreaterThanOrEqual" ? value >= bound : value <= bound);
      }
      if (!inside) continue;
      // List rows never carry embedded parts, whatever the flags say.
      for (const auto& [flag, parts] : kTaskIncludes)
        for (const char* part : parts) task.erase(part);
      rows.push_back(std::move(task));
    }
    SortRows(rows, settings);
    SendJson(res, Page(rows, settings));
  });
  p.Route("POST", "/api/tasks/modifytask", [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "modify task", kJson);
    std::lock_guard lock(portal.DataMutex());
    const Json parameters = body.value("parameters", Json::object());
    // Claims are checked before any id is resolved.
    if (task_change::Refused(portal, res, task_change::ClaimsOfModify(parameters))) return;
    std::vector<Json*> tasks;
    // Every id is found before any change is applied, so one unknown id gives a 404 with nothing
    // modified.
    for (const auto& id : parameters.value("taskIds", Json::array())) {
      Json* found = Find(portal.Data()["tasks"], "taskID", id);
      if (!found) return SendProblem(res, 404, "Not Found", "The task does not exist.");
      tasks.push_back(found);
    }
    for (Json* task : tasks) task_change::ApplyModify(portal, *task, parameters);
    // Counts ids as given, so an id listed twice counts twice.
    const int modified = static_cast<int>(tasks.size());
    // Each accepted change is logged under "modifications".
    portal.Data()["modifications"].push_back(parameters);
    SendJson(res, {{"modifiedCount", modified}});
  });
  p.Route("POST", "/api/tasks/savetask", [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "save task", kJson);
    std::lock_guard lock(portal.DataMutex());
    if (task_change::Refused(portal, res, {"CreateTask"})) return;
    Json task = task_change::Saved(portal, body.value("task", Json::object()));
    int number = 0;
    // The new number is one above the highest stored: with the seeded 10211 and 10212 it is 10213.
    for (const auto& t : portal.Data()["tasks"]) number = std::max(number, t.value("taskNumber", 0));
    task["taskID"] = NewGuid(portal);
    task["taskNumber"] = number + 1;
    portal.Data()["tasks"].push_back(task);
    SendJson(res, task);
  });
}

// With the data lock held: a change request (save, delete, start, stop, convert) is
// counted in "timeChanges" and answered with "failTimeAt" when its turn has come; any
// request is answered 403 when the user lacks every one of `claims` ("deniedClaims").
bool TimeRefused(FakePortal& portal, Response& res, std::initializer_list<const char*> claims, bool change) {
  Json& data = portal.Data();
  if (change) {
    // Counted before the claim check, so a change refused for claims still uses up its turn.
    const int n = data.value("timeChanges", 0) + 1;
    data["timeChanges"] = n;
    const Json fail = data.value("failTimeAt", Json::object());
    // With "failTimeAt" {"at":2,"status":503}, the second change since seeding is answered 503 and
    // the others go through.
    if (fail.value("at", 0) == n) {
      const int status = fail.value("status", 500);
      SendProblem(res, status, "Failure", "Injected failure of time change " + std::to_string(n) + ".");
      return true;
    }
  }
  const Json denied = data.value("deniedClaims", Json::array());
  // Returns at the first claim not in "deniedClaims": for {"TrackTime","ViewBillingHours"} with
  // only TrackTime denied, the request is allowed.
  for (const char* claim : claims)
    if (std::find(denied.begin(), denied.end(), Json(claim)) == denied.end()) return false;
  SendProblem(res, 403, "Forbidden", "The claim is missing.");
  return true;
}

// A stored record as the portal sends it: the executer's name only when asked for.
Json TimeRecord(FakePortal& portal, Json row, bool executer) {
  // Any stored name is dropped first, so a name appears only when asked for and the user is found.
  row.erase("executerName");
  if (executer)
    if (Json* user = Find(portal.Data()["users"], "userID", Get(row, "executerID")))
      row["executerName"] = Get(*user, "fullName");
  return row;
}

bool OfProduct(const Json& row, const std::string& product) {
  // An empty product or a row with no productID always passes; otherwise the ids compare ignoring
  // case.
  return product.empty() || !row.contains("productID") || Lower(row.value("productID", "")) == Lower(product);
}

void SendTimeRecord(FakePortal& portal, const Request& req, Response& res, const char* key, const Json& value) {
  std::lock_guard lock(portal.DataMutex());
  // A read, so it is not counted as a change.
  if (TimeRefused(portal, res, {"TrackTime", "ViewBillingHours"}, false)) return;
  Json* found = Find(portal.Data()["billingHours"], key, value);
  if (!found || !OfProduct(*found, req.get_param_value("ProductId")))
    return SendProblem(res, 404, "Not Found", "The billing hour does not exist.");
  SendJson(res, TimeRecord(portal, *found, req.get_param_value("IncludeExecuter") == "true"));
}

// The number a new record gets: one above every stored and the running one.
int NextTimeNumber(FakePortal& portal) {
  // The floor of 500 makes the first number at least 501. With the seeded 501 the next is 502, and
  // a running timer's number counts too.
  int number = 500;
  for (const auto& row : portal.Data()["billingHours"]) number = std::max(number, row.value("billingHourNumber", 0));
  const Json& active = portal.Data()["activeTimeTracking"];
  if (active.is_object()) number = std::max(number, active.value("billingHourNumber", 0));
  return number + 1;
}

void InstallBillingHours(FakePortal& p) {
  p.Route("POST", "/api/billing-hours/list", [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "billing-hour list", kJson);
    std::lock_guard lock(portal.DataMutex());
    if (TimeRefused(portal, res, {"TrackTime", "ViewBillingHours"}, false)) return;
    Json rows = Json::array();
    for (const auto& row : portal.Data()["billingHours"]) {
      if (body.contains("taskId") && Lower(row.value("taskID", "")) != Lower(Get(body, "taskId").get<std::string>()))
        continue;
      // InternalWork rows, which timers create, are listed only when includeInternalWork is true.
      if (row.value("type", "") == "InternalWork" && !body.value("includeInternalWork", false)) continue;
      rows.push_back(TimeRecord(portal, row, body.value("includeExecuter", false)));
    }
    SortRows(rows, Get(body, "querySettings"));
    SendJson(res, Page(rows, Get(body, "querySettings")));
  });
  p.Route("POST", "/api/billing-hours/save", [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "billing-hour save", kJson);
    std::lock_guard lock(portal.DataMutex());
    // Counted as a change whether it creates or updates.
    if (TimeRefused(portal, res, {"TrackTime"}, true)) return;
    Json record = body.value("billingHour", Json::object());
    Json& all = portal.Data()["billingHours"];
    if (record.contains("billingHourID"))
      if (Json* found = Find(all, "billingHourID", record["billingHourID"])) {
        // Merges the sent keys into the stored record; keys not sent keep their values.
        found->update(record);
        return SendJson(res, TimeRecord(portal, *found, true));
      }
    record["billingHourID"] = NewGuid(portal);
    // A new record gets a fresh id and number. A taskID that matches a task also copies that
    // task's number.
    record["billingHourNumber"] = NextTimeNumber(portal);
    if (Json* task = Find(portal.Data()["tasks"], "taskID", Get(record, "taskID")))
      record["taskNumber"] = Get(*task, "taskNumber");
    all.push_back(record);
    SendJson(res, TimeRecord(portal, record, true));
  });
  p.Route("GET", std::string("/api/billing-hours/") + kGuid, [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "billing hour", kJson);
    SendTimeRecord(portal, req, res, "billingHourID", Json(req.matches[1].str()));
  });
  p.Route("DELETE", std::string("/api/billing-hours/") + kGuid,
          [](FakePortal& portal, const Request& req, Response& res) {
            ExpectRequest(portal, req, "billing-hour delete", nullptr);
            std::lock_guard lock(portal.DataMutex());
            if (TimeRefused(portal, res, {"ModifyBillingHours", "TrackTime"}, true)) return;
            Json& all = portal.Data()["billingHours"];
            Json* found = Find(all, "billingHourID", Json(req.matches[1].str()));
            if (!found) return SendProblem(res, 404, "Not Found", "The billing hour does not exist.");
            // The index comes from the pointer's distance to the first element, which works
            // because Find points into this same array.
            all.erase(all.begin() + (found - &all[0]));
            res.status = 204;
          });
  p.Route("GET", "/api/billing-hours/by-number/(-?\\d+)", [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "billing hour by number", kJson);
    SendTimeRecord(portal, req, res, "billingHourNumber", Json(std::stoi(req.matches[1].str())));
  });
  p.Route("GET", "/api/billing-hours/time-tracking/active", [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "active time tracking", kJson);
    std::lock_guard lock(portal.DataMutex());
    if (TimeRefused(portal, res, {"TrackTime"}, false)) return;
    const Json& active = portal.Data()["activeTimeTracking"];
    if (active.is_null())
      res.status = 204;
    else
      SendJson(res, active);
  });
  // A stopped record keeps its time in "hours", as the portal stores it.
  const auto stop = [](FakePortal& portal, Json& active) {
    active["endedAt"] = NowIso();
    // Seconds divided by 36 and rounded, then divided by 100, give hours to two decimals: 5400
    // seconds become 150, then 1.5.
    active["hours"] = std::round((Epoch(active["endedAt"]) - Epoch(active["startedAt"])) / 36.0) / 100;
    Json stopped = active;
    portal.Data()["billingHours"].push_back(stopped);
    active = nullptr;
    return stopped;
  };
  p.Route("POST", "/api/billing-hours/time-tracking/start", [stop](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "time-tracking start", kJson);
    std::lock_guard lock(portal.DataMutex());
    if (TimeRefused(portal, res, {"TrackTime"}, true)) return;
    Json answer = Json::object();
    Json& active = portal.Data()["activeTimeTracking"];
    const Json parameters = body.value("parameters", Json::object());
    // A running timer is stopped first and returned as "stopped". Because stop appends it to the
    // records, NextTimeNumber then numbers the new timer above it.
    if (!active.is_null()) answer["stopped"] = stop(portal, active);
    active = {{"billingHourID", NewGuid(portal)},
              {"billingHourNumber", NextTimeNumber(portal)},
              {"type", "InternalWork"},
              {"startedAt", NowIso()},
              {"taskID", parameters.value("taskId", "")},
              {"productID", parameters.value("productId", "")}};
    // The task's number and name are copied only when taskId matches a stored task.
    if (Json* task = Find(portal.Data()["tasks"], "taskID", Get(parameters, "taskId"))) {
      active["taskNumber"] = Get(*task, "taskNumber");
      active["title"] = Get(*task, "taskName");
    }
    answer["started"] = active;
    SendJson(res, answer);
  });
  p.Route("POST", "/api/billing-hours/time-tracking/stop", [stop](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "time-tracking stop", kJson);
    std::lock_guard lock(portal.DataMutex());
    if (TimeRefused(portal, res, {"TrackTime"}, true)) return;
    Json& active = portal.Data()["activeTimeTracking"];
    // With no timer running, the answer is 204 and nothing is counted as stopped.
    if (active.is_null()) {
      res.status = 204;
      return;
    }
    SendJson(res, stop(portal, active));
  });
  p.Route("POST", "/api/billing-hours/time-tracking/convert",
          [](FakePortal& portal, const Request& req, Response& res) {
            Json body = ExpectRequest(portal, req, "time-tracking convert", kJson);
            std::lock_guard lock(portal.DataMutex());
            if (TimeRefused(portal, res, {"ModifyBillingHours"}, true)) return;
            const Json parameters = body.value("parameters", Json::object());
            int converted = 0;
            // Ids that match no record are skipped and not counted. The type defaults to
            // BillingRelevant, and activities change only when sent.
            for (const auto& id : parameters.value("billingHourIds", Json::array()))
              if (Json* found = Find(portal.Data()["billingHours"], "billingHourID", id)) {
                (*found)["type"] = parameters.value("type", "BillingRelevant");
                if (parameters.contains("activities")) (*found)["activities"] = Get(parameters, "activities");
                ++converted;
              }
            SendJson(res, {{"convertedCount", converted}});
          });
}

void InstallErrors(FakePortal& p) {
  const std::string errors = "/api/errors/application-errors";
  p.Route("POST", errors, [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "application-error list", kJson);
    std::lock_guard lock(portal.DataMutex());
    const Json filter = body.value("filter", Json::object());
    const bool assignments = body.value("includeErrorUserAssignments", false);
    Json rows = Json::array();
    for (Json row : portal.Data()["applicationErrors"]) {
      if (!MatchesErrorFilter(row, filter)) continue;
      // These two properties never go out in the list, and assignments go out only with
      // includeErrorUserAssignments.
      for (const char* hidden : {"user", "linkedErrorReportCount"}) row.erase(hidden);
      if (!assignments) row.erase("errorUserAsignments");
      rows.push_back(std::move(row));
    }
    SortRows(rows, Get(body, "querySettings"));
    // Rows are sorted first and searched on "exception" afterwards; the search keeps their order.
    SendJson(res, Page(Search(rows, Get(body, "search"), {"exception"}), Get(body, "querySettings")));
  });
  p.Route("GET", errors + "/" + kGuid, [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "application error", kJson);
    std::lock_guard lock(portal.DataMutex());
    Json* found = Find(portal.Data()["applicationErrors"], "applicationErrorID", Json(req.matches[1].str()));
    if (!found) return SendProblem(res, 404, "Not Found", "The application error does not exist.");
    Json row = *found;
    const std::pair<const char*, const char*> includes[] = {{"IncludeUser", "user"},
                                                            {"IncludeErrorUserAssignments", "errorUserAsignments"},
                                                            {"IncludeLinkedErrorReportCount", "linkedErrorReportCount"}};
    for (const auto& [parameter, property] : includes)
      if (req.get_param_value(parameter) != "true") row.erase(property);
    SendJson(res, row);
  });
  p.Route("GET", errors + "/" + kGuid + "/history", [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "application-error history", kText);
    std::lock_guard lock(portal.DataMutex());
    SendJson(res, EntriesOf(portal, "errorHistory", req.matches[1].str()));
  });
  // Comments, merges and batch changes: error_change_routes.cc.

  const std::string reports = "/api/errors/reports";
  p.Route("POST", reports, [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "error-report list", kJson);
    std::lock_guard lock(portal.DataMutex());
    const Json filter = body.value("filter", Json::object());
    Json rows = Json::array();
    for (const auto& row : portal.Data()["errorReports"]) {
      if (filter.contains("applicationErrorId") &&
          Lower(row.value("applicationErrorID", "")) != Lower(filter["applicationErrorId"].get<std::string>()))
        continue;
      if (filter.contains("errorNumber") && Get(row, "applicationErrorNumber") != filter["errorNumber"]) continue;
      // An empty customer list is ignored; otherwise the row's customerID must equal one of the
      // listed values exactly.
      if (filter.contains("customer") && !filter["customer"].empty() &&
          std::find(filter["customer"].begin(), filter["customer"].end(), Get(row, "customerID")) ==
              filter["customer"].end())
        continue;
      if (filter.contains("ticketIdStartsWith") &&
          !std::to_string(row.value("ticketID", 0)).starts_with(filter["ticketIdStartsWith"].dump()))
        continue;
      // The number look-up: "TicketID" equal to a number.
      bool kept = true;
      // A missing querySettings or "where" is null, which nlohmann JSON iterates as empty, so no
      // clause applies. A stringValue of "1234" keeps only the seeded report.
      for (const auto& where : Get(Get(body, "querySettings"), "where"))
        if (where.value("field", "") == "TicketID" && where.value("operator", "") == "Equals")
          kept = kept && std::to_string(row.value("ticketID", 0)) == Get(Get(where, "value"), "stringValue");
      if (!kept) continue;
      // List rows leave out dynamicInfos and stackTrace; the single-report route can send
      // dynamicInfos.
      Json listed = row;
      listed.erase("dynamicInfos");
      listed.erase("stackTrace");
      rows.push_back(std::move(listed));
    }
    // Attaches the matching customer row only when includeCustomer is true; reports with no known
    // customer go without one.
    if (body.value("includeCustomer", false))
      for (auto& row : rows)
        if (Json* customer = Find(portal.Data()["customers"], "customerID", Get(row, "customerID")))
          row["customer"] = *customer;
    SortRows(rows, Get(body, "querySettings"));
    // Searched after sorting, on exceptionMessage and pandeoUser, then paged.
    SendJson(res, Page(Search(rows, Get(body, "search"), {"exceptionMessage", "pandeoUser"}), Get(body, "querySettings")));
  });
  p.Route("GET", reports + "/" + kGuid, [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "error report", kJson);
    std::lock_guard lock(portal.DataMutex());
    Json* found = Find(portal.Data()["errorReports"], "applicationErrorReportID", Json(req.matches[1].str()));
    if (!found) return SendProblem(res, 404, "Not Found", "The error report does not exist.");
    Json row = *found;
    if (req.get_param_value("IncludeDynamicInfos") != "true") row.erase("dynamicInfos");
    if (req.get_param_value("IncludeCustomer") == "true")
      if (Json* customer = Find(portal.Data()["customers"], "customerID", Get(row, "customerID")))
        row["customer"] = *customer;
    SendJson(res, row);
  });
  for (const char* part : {"files", "logs"}) {
    // "files" reads the "reportFiles" table and "logs" reads "reportLogs", both paged by the
    // body's querySettings.
    std::string key = std::string(part) == "files" ? "reportFiles" : "reportLogs";
    p.Route("POST", reports + "/" + kGuid + "/" + part, [key](FakePortal& portal, const Request& req, Response& res) {
      Json body = ExpectRequest(portal, req, key.c_str(), kJson);
      std::lock_guard lock(portal.DataMutex());
      SendJson(res, Page(EntriesOf(portal, key, req.matches[1].str()), Get(body, "querySettings")));
    });
  }

  p.Route("GET", "/api/download/error-report-file", [](FakePortal& portal, const Request& req, Response& res) {
    ExpectRequest(portal, req, "report file download", nullptr);
    // Generated bodies are tried first, by the lowered file id. Serve takes the data lock itself,
    // so it runs before this route takes the lock.
    if (reports::Serve(portal, Lower(req.get_param_value("additionalErrorFileId")), res)) return;
    std::lock_guard lock(portal.DataMutex());
    // A file id wins over a report id. The seeded file id yields "stack trace", while only
    // applicationErrorReportId yields "report.zip bytes".
    std::string id = Lower(req.has_param("additionalErrorFileId") ? req.get_param_value("additionalErrorFileId")
                                                                  : req.get_param_value("applicationErrorReportId"));
    Json& contents = portal.Data()["fileContents"];
    if (!contents.contains(id)) return SendProblem(res, 404, "Not Found", "The file does not exist.");
    // "inline=true" sets the disposition to inline; anything else gives attachment.
    bool show_inline = req.get_param_value("inline") == "true";
    res.set_header("Content-Disposition",
                   std::string(show_inline ? "inline" : "attachment") + "; filename=\"" + id + "\"");
    res.set_content(contents[id].get<std::string>(), "application/octet-stream");
  });
}

// Seeds under the data lock, then registers the three groups of routes.
void Install(FakePortal& portal) {
  {
    std::lock_guard lock(portal.DataMutex());
    Seed(portal.Data());
  }
  InstallTasks(portal);
  InstallBillingHours(portal);
  InstallErrors(portal);
}
// Hands Install to RouteRegistrar at static initialization, the same way raw_routes.cc registers
// its routes.
RouteRegistrar generated_routes(&Install);

}  // namespace
}  // namespace fake
