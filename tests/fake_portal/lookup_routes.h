// The fake portal's product list and the lists behind name lookups: users,
// customers, task boards and custom values. The rows live in the seeded
// tables Data()["products"], ["users"], ["customers"], ["taskBoards"] and
// ["customValues"] (by type wire string); fake-only row fields:
//   "productID" on customers, task boards and custom values: the product the row
//      belongs to (rows without it belong to every product);
//   "deleted" on users: listed only with "includeDeleted" (never sent);
//   "member": false on task boards: listed only with "loadAllBoards" (never sent).
#pragma once

#include <string>

#include "fake_portal/fake_portal.h"

namespace fake::lookup {

inline constexpr const char* kDesktop = "5d0c2b1a-1e2f-4a3b-8c4d-000000000001";  // "Calveen Desktop"
inline constexpr const char* kServer = "5d0c2b1a-1e2f-4a3b-8c4d-000000000002";   // "Calveen Server"
inline constexpr const char* kOrbit = "5d0c2b1a-1e2f-4a3b-8c4d-000000000003";    // "Orbit"
// The same id as a string, for building command lines and messages.
inline const std::string kDesktopId = kDesktop;

// The users of the sign-in routes, with the same ids.
inline constexpr const char* kAda = "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e01";
inline constexpr const char* kGrace = "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e02";

// Replaces the five tables with a richer set: three products and two that no list may
// show (one without an id, one with the all-zero id), users with shared names, customers
// and task boards of Calveen Desktop, and its statuses and components.
void SeedLookups(FakePortal& portal);

}  // namespace fake::lookup
