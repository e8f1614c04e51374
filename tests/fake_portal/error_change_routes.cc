/*
 * Application errors are changed here in the portal's shared JSON data, under DataMutex in every
 * handler. Rows are found by Find, which compares ids case-insensitively and across string and
 * number forms. Each batch route first checks the fault tables, then walks the requested ids,
 * refusing, skipping or applying the step through Apply. Only a batch where every id succeeded is
 * noted in errorChanges. The merge folds source report counts into the target and deletes the
 * sources. Steps reads the noted changes back for tests.
 */
#include "fake_portal/error_change_routes.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <ctime>

namespace fake::error_change {
namespace {

using httplib::Request;
using httplib::Response;

constexpr const char* kErrors = "/api/errors/application-errors";
// One capture group around an 8-4-4-4-12 hexadecimal id; handlers read it as req.matches[1].
constexpr const char* kGuid = "([0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})";

// Characters go through unsigned char because std::tolower requires non-negative values.
std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Strings are lowercased and other values dumped, so the number 1000 and the string "1000" both
// give "1000" and compare equal.
std::string Id(const Json& value) { return value.is_string() ? Lower(value.get<std::string>()) : value.dump(); }

// Returns the first row whose key matches exactly or by Id; anything that is not an array yields
// nullptr.
Json* Find(Json& rows, const char* key, const Json& value) {
  if (!rows.is_array()) return nullptr;
  for (auto& row : rows)
    if (row.contains(key) && (row[key] == value || Id(row[key]) == Id(value))) return &row;
  return nullptr;
}

std::string NowIso() {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  return text;
}

// Resolves an integer custom value to its text; with SeedErrors' table, NameOf(portal, "Version",
// 12) gives "1.2", and an unknown integer gives "".
std::string NameOf(FakePortal& portal, const char* type, const Json& id) {
  if (Json* value = Find(portal.Data()["customValues"][type], "integer", id)) return value->value("value", "");
  return "";
}

// Stores the step's new value in one error, as the error routes read it back.
void Apply(FakePortal& portal, const std::string& step, Json& error, const Json& body) {
  if (step == "set-status") {
    error["status"] = body["newStatus"];
    // The fixed version changes only when fixedInVersion is sent; otherwise the error keeps its
    // old version fields.
    if (body.contains("fixedInVersion")) {
      error["fixedWithVersionInt"] = body["fixedInVersion"];
      error["fixedWithVersion"] = NameOf(portal, "Version", body["fixedInVersion"]);
    }
  } else if (step == "set-type") {
    error["type"] = body["newType"];
  } else if (step == "set-component") {
    // A request without newComponent removes the component, which is how clearing is expressed.
    if (body.contains("newComponent")) error["component"] = body["newComponent"];
    else error.erase("component");
  } else if (step == "assign-developer") {
    // The assignment list is replaced with zero or one entry; an absent or unknown developer id
    // clears it.
    Json assignments = Json::array();
    if (body.contains("newDeveloperId"))
      if (Json* user = Find(portal.Data()["users"], "userID", body["newDeveloperId"]))
        assignments.push_back({{"user", {{"fullName", user->value("fullName", "")}}}});
    error["errorUserAsignments"] = assignments;
  } else if (step == "set-task") {
    // All three task keys are erased first, so a request without taskId unlinks the task; an
    // unknown task keeps taskID but no number or name.
    for (const char* key : {"taskID", "linkedTaskNumber", "linkedTaskName"}) error.erase(key);
    if (body.contains("taskId")) {
      error["taskID"] = body["taskId"];
      if (Json* task = Find(portal.Data()["tasks"], "taskID", body["taskId"])) {
        error["linkedTaskNumber"] = (*task)["taskNumber"];
        error["linkedTaskName"] = (*task)["taskName"];
      }
    }
  }
}

// Table keys are lowercased before comparing, so callers must pass the id already through Id.
bool Listed(const Json& table, const std::string& id, const std::string& step) {
  for (const auto& [key, steps] : table.items())
    if (Lower(key) == id && steps.is_array() && std::find(steps.begin(), steps.end(), Json(step)) != steps.end())
      return true;
  return false;
}

void Install(FakePortal& p) {
  const std::string errors = kErrors;
  p.Route("POST", errors + "/" + kGuid + "/history/comments",
          [](FakePortal& portal, const Request& req, Response& res) {
            // The comment is stored under the lowercased id, so history of an error is found
            // whatever case the path used.
            Json body = ExpectRequest(portal, req, "application-error comment", kAcceptJson);
            std::lock_guard lock(portal.DataMutex());
            if (!Find(portal.Data()["applicationErrors"], "applicationErrorID", Json(req.matches[1].str())))
              return SendProblem(res, 404, "Not Found", "The application error does not exist.");
            Json entry = {{"historyType", "Comment"},
                          {"timestemp", NowIso()},
                          {"authorName", "Ann Example"},
                          {"text", body.value("text", "")}};
            portal.Data()["errorHistory"][Lower(req.matches[1].str())].push_back(entry);
            SendJson(res, entry);
          });
  p.Route("POST", errors + "/merge", [](FakePortal& portal, const Request& req, Response& res) {
    Json body = ExpectRequest(portal, req, "application-error merge", kAcceptJson);
    std::lock_guard lock(portal.DataMutex());
    Json& all = portal.Data()["applicationErrors"];
    // A non-empty mergeErrors table refuses every merge with those texts and leaves the errors
    // untouched.
    const Json refused = portal.Data().value("mergeErrors", Json::array());
    if (!refused.empty()) return SendJson(res, {{"errors", refused}, {"mergedErrorNumbers", Json::array()}});
    Json* target = Find(all, "applicationErrorID", body.value("targetApplicationErrorId", Json()));
    if (!target) return SendProblem(res, 404, "Not Found", "The target error does not exist.");
    const Json target_id = (*target)["applicationErrorID"];
    const Json target_number = (*target)["errorID"];
    int moved = 0;
    Json merged = Json::array();
    for (const auto& number : body.value("sourceErrorNumbers", Json::array())) {
      // Unknown source numbers are skipped silently and left out of mergedErrorNumbers.
      Json* source = Find(all, "errorID", number);
      if (!source) continue;
      moved += source->value("linkedErrorReportCount", 0);
      merged.push_back(number);
      // Pointer distance from the first element gives the index of the row to delete.
      all.erase(all.begin() + (source - &all[0]));
    }
    // Erasing rows shifts the array, so the old target pointer may now point at another row; the
    // target is found again by id. Example: target count 3, sources with 2 and 5 give 10.
    target = Find(all, "applicationErrorID", target_id);
    (*target)["linkedErrorReportCount"] = target->value("linkedErrorReportCount", 0) + moved;
    portal.Data()["errorChanges"].push_back({{"step", "merge"}, {"target", target_number}, {"sources", merged}});
    SendJson(res, {{"errors", Json::array()},
                   {"mergedErrorNumbers", merged},
                   {"targetApplicationErrorId", target_id},
                   {"targetErrorNumber", target_number}});
  });
  for (const char* step : {"set-status", "set-type", "set-component", "assign-developer", "set-task"}) {
    // Each step gets its own route; the name is captured by value for the log text and for Apply.
    p.Route("POST", errors + "/batch/" + step, [step = std::string(step)](FakePortal& portal, const Request& req,
                                                                        Response& res) {
      Json body = ExpectRequest(portal, req, "application-error " + step, kAcceptJson);
      std::lock_guard lock(portal.DataMutex());
      Json& data = portal.Data();
      // A step without an entry yields null, which has no "status" and is no object, so the
      // request proceeds normally.
      const Json fault = data.value("errorChangeFaults", Json::object()).value(step, Json());
      if (fault.contains("status"))
        return SendProblem(res, fault["status"], "Failure", "Injected failure of " + step + ".");
      // A fault object without status answers a refusal: its errors and failedCount, with nothing
      // counted as succeeded.
      if (fault.is_object())
        return SendJson(res, {{"errors", fault.value("errors", Json::array())},
                              {"failedCount", fault.value("failedCount", 0)},
                              {"succeededCount", 0}});
      int succeeded = 0;
      Json failures = Json::array();
      const Json refuse = data.value("refuseError", Json::object());
      for (const auto& id : body.value("applicationErrorIds", Json::array())) {
        Json* found = Find(data["applicationErrors"], "applicationErrorID", id);
        if (!found) {
          failures.push_back("Application error " + id.dump() + " does not exist.");
          continue;
        }
        bool refused = false;
        // Several keys that differ only in case would each add their text for the same id.
        for (const auto& [key, text] : refuse.items())
          if (Lower(key) == Id(id)) {
            failures.push_back(text);
            refused = true;
          }
        if (refused) continue;
        // An id listed in ignoreChange still counts as succeeded, but its row stays as it was.
        if (!Listed(data.value("ignoreChange", Json::object()), Id(id), step)) Apply(portal, step, *found, body);
        ++succeeded;
      }
      Json noted = {{"step", step}, {"ids", body.value("applicationErrorIds", Json::array())}};
      if (body.contains("comment")) noted["comment"] = body["comment"];
      // A batch with any failure, missing or refused, is not noted at all.
      if (failures.empty()) data["errorChanges"].push_back(noted);
      SendJson(res, {{"errors", failures}, {"failedCount", failures.size()}, {"succeededCount", succeeded}});
    });
  }
}
RouteRegistrar routes(&Install);

}  // namespace

// Every noted change adds its step name in order, merges as "merge"; an absent log gives an empty
// list.
std::vector<std::string> Steps(FakePortal& portal) {
  std::lock_guard lock(portal.DataMutex());
  std::vector<std::string> steps;
  for (const auto& change : portal.Data().value("errorChanges", Json::array())) steps.push_back(change.value("step", ""));
  return steps;
}

}  // namespace fake::error_change
