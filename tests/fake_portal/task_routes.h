// The tasks of the fake portal for the task commands: SeedTasks replaces the small
// default set with tasks of the lookup products (call fake::lookup::SeedLookups first,
// or let SeedTasks do it). The task routes themselves are in routes_generated.cc.
//
// Calveen Desktop (fake::lookup::kDesktop) gets `count` plain tasks numbered 10001 up,
// then T10211 with every part filled; Calveen Server gets T20001 alone.
// Task ids are TaskId(number). Stored rows keep their embedded parts ("creator",
// "assignedDeveloper", "assignedSupport", "responsiblePerson", "modifier", "customers",
// "taskTaskboardAssignments", "taskAttributes", "billingHours", "changelogs"); the task
// routes send each only when its include flag is true, and the task query sends none.
//
// T10211 ("Login fails after the update"):
//   status 2 In Progress, type 1 Bug, component 10 Backend, department 30 Support,
//   severity 40 High, operating system 50 Windows 11, SQL server 60 SQL 2022,
//   version 70 "1.2", closed in and implement in 71 "1.3", priority Prio2;
//   creator Ada (embedded), developer Grace (by id only), supporter "aturing" (embedded
//   user name only), responsible Kim (by id), modifier Grace (embedded, empty name);
//   customers Cu12 Acme Corp and Cu14 Globex Corporation; board TB1 - Sprint 1 (Doing);
//   attributes 80 Urgent (note on two lines), 81 Customer waiting, 99 (no name);
//   two embedded billing hours, one changelog;
//   description: HTML with a paragraph, a list and a link (base64, as the portal sends it);
//   history: kHistoryCount entries, kCommentCount of them comments;
//   links: to T10001 (status 1 New) and to T10002 (status 77, no name);
//   attachments: two, and one without a name;
//   time records: kTimeCount billing hours numbered 601 up.
#pragma once

#include <string>

#include "fake_portal/fake_portal.h"

namespace fake::tasks {

inline constexpr int kRichNumber = 10211;
inline constexpr int kServerNumber = 20001;
inline constexpr int kHistoryCount = 14;
inline constexpr int kCommentCount = 5;
inline constexpr int kTimeCount = 3;

// "7a5b0000-0000-4000-8000-0000000NNNNN" for task number NNNNN.
std::string TaskId(int number);

void SeedTasks(FakePortal& portal, int count = 44);

}  // namespace fake::tasks
