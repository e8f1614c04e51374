/*
 * Simulates a portal's task-change endpoint for tests, keeping all state in portal.Data() so it
 * persists across requests. Refused counts each change request and fails it on demand or with 403
 * when a needed claim is listed in deniedClaims. ClaimsOfModify derives those claims from the
 * request body, ApplyModify writes the body's changes into a task record, and Saved shapes the
 * record that is returned.
 */
#include "fake_portal/task_change_routes.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>

namespace fake::task_change {
namespace {

// True only when list is an array holding exactly the string name; a missing or non-array list
// denies nothing.
bool Has(const Json& list, const std::string& name) {
  return list.is_array() && std::find(list.begin(), list.end(), Json(name)) != list.end();
}

// Properties not listed here fall back to ModifyTask.
std::string Claim(const std::string& property) {
  if (property == "Priority") return "SetTaskPriority";
  if (property == "Department") return "SetTaskDepartment";
  if (property == "AssignedDeveloperID") return "AssignTaskDeveloper";
  if (property == "AssignedSupporterID") return "SetTaskSupportAndDeveloper";
  if (property == "ResponsiblePersonID") return "SetTaskResponsiblePerson";
  if (property == "MustBeImplementedIn") return "ManageMustBeInVersion";
  return "ModifyTask";
}

// The embedded customers the task records carry, from the ids.
void EmbedCustomers(FakePortal& portal, Json& task) {
  // Rebuilt in customerIds order; an id with no matching customer is dropped, and a duplicate id
  // embeds its customer twice.
  Json embedded = Json::array();
  for (const auto& id : task.value("customerIds", Json::array()))
    for (const auto& customer : portal.Data().value("customers", Json::array()))
      if (customer.value("customerID", "") == id) embedded.push_back(customer);
  task["customers"] = embedded;
}

}  // namespace

bool Refused(FakePortal& portal, httplib::Response& res, const std::vector<std::string>& claims) {
  Json& data = portal.Data();
  // The count starts at 1, so with failChangeAt {"at": 2} the second request fails with the
  // default status 500, and an "at" of 0 never matches.
  const int n = data.value("changeRequests", 0) + 1;
  data["changeRequests"] = n;
  const Json fail = data.value("failChangeAt", Json::object());
  if (fail.value("at", 0) == n) {
    const int status = fail.value("status", 500);
    SendProblem(res, status, status == 404 ? "Not Found" : "Failure", "Injected failure of change " + std::to_string(n) + ".");
    return true;
  }
  // Claims are checked in order and the first denied one is reported.
  for (const auto& claim : claims)
    if (Has(data.value("deniedClaims", Json::array()), claim)) {
      SendProblem(res, 403, "Forbidden", "The claim " + claim + " is missing.");
      return true;
    }
  return false;
}

std::vector<std::string> ClaimsOfModify(const Json& parameters) {
  std::vector<std::string> claims;
  if (parameters.contains("statusChange")) claims.push_back("SetTaskStatus");
  if (parameters.contains("customerIds")) claims.push_back("ModifyTask");
  for (const auto& change : parameters.value("propertyChanges", Json::array())) {
    // Each property change adds ModifyTask, so the list can repeat it; Refused simply checks every
    // entry.
    claims.push_back("ModifyTask");
    claims.push_back(Claim(change.value("property", "")));
  }
  return claims;
}

void ApplyModify(FakePortal& portal, Json& task, const Json& parameters) {
  for (const auto& change : parameters.value("propertyChanges", Json::array())) {
    std::string name = change.value("property", "");
    if (name.empty()) continue;
    // "Priority" becomes the key "priority"; a null or absent value removes the field instead of
    // storing null.
    name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    const Json value = change.contains("value") ? change["value"] : Json();
    if (value.is_null()) {
      task.erase(name);
    } else {
      task[name] = value;
    }
  }
  if (parameters.contains("customerIds")) {
    task["customerIds"] = parameters["customerIds"];
    EmbedCustomers(portal, task);
  }
  if (parameters.contains("statusChange")) {
    const Json& status = parameters["statusChange"];
    if (status.contains("newStatus")) task["status"] = status["newStatus"];
    if (status.contains("workedTime")) task["workedTime"] = status["workedTime"];
    if (status.contains("closedWithVersion")) task["closedWithVersion"] = status["closedWithVersion"];
  }
}

// The task is taken by value, so only the returned copy loses the ignoreOnSave fields.
Json Saved(FakePortal& portal, Json task) {
  for (const auto& name : portal.Data().value("ignoreOnSave", Json::array()))
    if (name.is_string()) task.erase(name.get<std::string>());
  if (task.contains("customerIds")) EmbedCustomers(portal, task);
  return task;
}

}  // namespace fake::task_change
