// What the changing task routes (save, modify, description update) share:
// claims the user may lack, a failure at the n-th change request, and how a
// change lands in the stored task. Fake-only tables of Data():
//   "deniedClaims": claim names the signed-in user lacks; a change needing one is answered 403;
//   "failChangeAt": {"at": n, "status": s}: the n-th change request (counted from 1) gets s;
//   "ignoreOnSave": task properties a save drops silently, as the portal does without a claim;
//   "changeRequests": how many change requests arrived.
#pragma once

#include <string>
#include <vector>

#include "fake_portal/fake_portal.h"

namespace fake::task_change {

// Ids of the seeded tasks 5 and 6.
inline constexpr const char* kT5 = "7a000000-0000-4000-8000-000000000005";
inline constexpr const char* kT6 = "7a000000-0000-4000-8000-000000000006";

// With the data lock held: counts the request, then answers the injected failure or
// the 403 of the first denied claim. True when it answered.
bool Refused(FakePortal& portal, httplib::Response& res, const std::vector<std::string>& claims);

// The claims a modify request needs.
std::vector<std::string> ClaimsOfModify(const Json& parameters);

// Applies the property changes, customers and status change to a stored task.
void ApplyModify(FakePortal& portal, Json& task, const Json& parameters);

// The saved task as the portal keeps it: the ignored properties dropped, the customers
// of "customerIds" embedded.
Json Saved(FakePortal& portal, Json task);

}  // namespace fake::task_change
