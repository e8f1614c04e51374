/*
 * Seeds the fake portal's task tables with fixed data. SeedTasks first runs the lookup seeding,
 * then, holding the data lock, replaces the "tasks", "descriptions", "taskHistory", "taskLinks",
 * "taskAttachments" and "billingHours" tables of Data() and sets single keys of "customValues".
 * The task rows come in a fixed order: plain tasks, then the rich task, then the server task.
 * PlainTask derives every field from its index through modulo cycles. RichTask and the per-task
 * tables keyed by its id fill the rest. Day turns an index into a timestamp, so every run yields
 * the same text.
 */
#include "fake_portal/task_routes.h"

#include <cstdio>

#include "fake_portal/lookup_routes.h"

namespace fake::tasks {
namespace {

// Used only as the rich task's responsiblePersonID; nothing else in this file refers to it.
const char* kKim = "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e05";

// Months cycle through 1..12 and days through 1..28, so every index gives a day that exists in
// every month. For example, index 30 gives month 1 + 30/28 % 12 = 2 and day 1 + 30 % 28 = 3.
std::string Day(int index, const char* time = "08:00:00Z") {
  char text[32];
  // The fixed prefix, two two-digit fields and the time strings used here (at most 9 characters)
  // stay well inside the 32-byte buffer.
  std::snprintf(text, sizeof text, "2026-%02d-%02dT%s", 1 + index / 28 % 12, 1 + index % 28, time);
  return text;
}

// One custom value entry, always tied to the desktop product; the id goes under "integer" and the
// label under "value".
Json Value(int id, const char* name) { return {{"integer", id}, {"value", name}, {"productID", lookup::kDesktop}}; }

// Each field cycles with its own period, so different indexes mix values. For example, i = 7 gives
// number 10007, topic "Printing", status 4, type 2, component 11, priority Prio0, developer kAda
// (7 % 3 == 1) and supporter kGrace (odd i).
Json PlainTask(int i) {
  static const char* const kPriorities[] = {"Prio0", "Prio1", "Prio2", "Prio3", "Prio4", "Prio5", "NoPriority"};
  static const char* const kTopics[] = {"Export", "Login", "Printing", "Search", "Backup"};
  const int number = 10000 + i;
  Json task = {{"taskID", TaskId(number)},
               {"taskNumber", number},
               {"taskName", std::string(kTopics[i % 5]) + " task " + std::to_string(i)},
               {"productID", lookup::kDesktop},
               {"status", 1 + i % 4},
               {"type", 1 + i % 2},
               {"component", 10 + i % 3},
               {"priority", kPriorities[i % 7]},
               {"requester", "Customer " + std::to_string(i)},
               {"created", Day(i)},
               {"modified", Day(i + 3, "17:30:00Z")}};
  // When i % 3 == 0 the row has no assignedDeveloperID key at all, and even rows have no
  // supporter.
  if (i % 3 == 1) task["assignedDeveloperID"] = lookup::kAda;
  if (i % 3 == 2) task["assignedDeveloperID"] = lookup::kGrace;
  if (i % 2 == 1) task["assignedSupporterID"] = lookup::kGrace;
  return task;
}

// Fills nearly every property, but some parts are partial. The developer is given by id only, the
// supporter is embedded with a username only, and the modifier's fullName is empty. The second
// customer carries "fullName" instead of "name". Attributes 81 and 99 carry only their ids, and
// the embedded billing hours are listed 502 before 501.
Json RichTask() {
  const std::string id = TaskId(kRichNumber);
  return {
      {"taskID", id},
      {"taskNumber", kRichNumber},
      {"taskName", "Login fails after the update"},
      {"productID", lookup::kDesktop},
      {"status", 2},
      {"type", 1},
      {"component", 10},
      {"department", 30},
      {"severity", 40},
      {"operatingSystem", 50},
      {"reproductionSqlServer", 60},
      {"version", 70},
      {"closedWithVersion", 71},
      {"mustBeImplementedIn", 71},
      {"priority", "Prio2"},
      {"creatorID", lookup::kAda},
      {"creator", {{"userID", lookup::kAda}, {"fullName", "Ada Lovelace"}, {"username", "ada"}}},
      {"assignedDeveloperID", lookup::kGrace},
      {"assignedSupporterID", "2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e03"},
      {"assignedSupport", {{"username", "aturing"}}},
      {"responsiblePersonID", kKim},
      {"modifierID", lookup::kGrace},
      {"modifier", {{"fullName", ""}}},
      {"requester", "Acme Corp"},
      {"customerString", "Acme Corp, Globex Corporation"},
      {"customers",
       Json::array({{{"number", 12}, {"name", "Acme Corp"}}, {{"number", 14}, {"fullName", "Globex Corporation"}}})},
      {"created", "2026-05-04T08:15:00+02:00"},
      {"modified", "2026-06-01T16:45:00+02:00"},
      {"deadline", "2026-07-01T00:00:00+02:00"},
      {"timeEstimate", 8},
      {"workedTime", 5},
      {"timeEstimateComment", "Two days with tests"},
      {"pullRequestID", 417},
      {"reference", "REF-9"},
      {"ticketID", "4711"},
      {"grouping", "Auth"},
      {"orderNumber", "ON-1"},
      {"orderPosition", "3"},
      {"dependsOn", "T10001"},
      {"reproductionComponent", "Login dialog"},
      {"reproductionDatabase", "demo"},
      {"reproductionElement", "Password box"},
      {"internal", false},
      {"descriptionPlainText", "Login fails after the update."},
      {"attributeIDs", {80, 81, 99}},
      {"taskTaskboardAssignments",
       Json::array({{{"taskBoard", {{"boardNumber", 1}, {"name", "Sprint 1"}}}, {"taskBoardColumn", {{"name", "Doing"}}}}})},
      {"taskAttributes",
       Json::array({{{"attributeID", 80}, {"description", "call back\r\nsoon"}, {"creator", {{"fullName", "Ada Lovelace"}}},
                     {"created", "2026-05-05T10:00:00+02:00"}},
                    {{"attributeID", 81}},
                    {{"attributeID", 99}}})},
      {"billingHours", Json::array({{{"billingHourNumber", 502}, {"activityDate", "2026-05-06T00:00:00+02:00"},
                                     {"hours", 2.5}, {"executerName", "Grace Hopper"}, {"activities", "Fix"},
                                     {"type", "BillingRelevant"}},
                                    {{"billingHourNumber", 501}, {"activityDate", "2026-05-05T00:00:00+02:00"},
                                     {"hours", 1}, {"executerName", "Ada Lovelace"}, {"activities", "Analysis"},
                                     {"type", "NotRelevantForBilling"}}})},
      {"changelogs", Json::array({{{"changelogNumber", 88}, {"type", "Fix"}, {"title", "Login works again"},
                                   {"description", "After the update\r\nthe login works."}}})},
  };
}

// With kHistoryCount 14 and kCommentCount 5, rows 0, 3, 6, 9 and 12 are comments (12 / 3 = 4 < 5)
// and the other nine are status changes. Only row 0 is public and typed "PublicComment". The key
// "timestemp" is spelled as it stands.
Json History() {
  Json rows = Json::array();
  for (int i = 0; i < kHistoryCount; ++i) {
    // The i / 3 bound stops the comments at kCommentCount even if kHistoryCount grows.
    const bool comment = i % 3 == 0 && i / 3 < kCommentCount;
    Json row = {{"historyType", comment ? (i == 0 ? "PublicComment" : "Comment") : "StatusChanged"},
                {"timestemp", Day(130 + i, "09:00:00Z")},
                {"authorName", i % 2 ? "Grace Hopper" : "Ada Lovelace"},
                {"text", comment ? "<p>Comment " + std::to_string(i) + "</p>" : "Status " + std::to_string(i)},
                {"isPublic", i == 0}};
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

// %012d zero-pads the number to twelve digits, so 10211 ends the id in "000000010211". The
// 24-character prefix plus 12 digits and the terminator fit the 40-byte buffer.
std::string TaskId(int number) {
  char text[40];
  std::snprintf(text, sizeof text, "7a5b0000-0000-4000-8000-%012d", number);
  return text;
}

// Plain task numbers run from 10001 to 10000 + count. A count of 211 or more would give a plain
// task the rich task's number 10211.
void SeedTasks(FakePortal& portal, int count) {
  // Called before the lock below is taken, not under it.
  lookup::SeedLookups(portal);
  // Every write to Data() in the rest of this function happens with DataMutex held.
  std::lock_guard lock(portal.DataMutex());
  Json& data = portal.Data();
  Json tasks = Json::array();
  for (int i = 1; i <= count; ++i) tasks.push_back(PlainTask(i));
  tasks.push_back(RichTask());
  tasks.push_back({{"taskID", TaskId(kServerNumber)},
                   {"taskNumber", kServerNumber},
                   {"taskName", "Server task"},
                   {"productID", lookup::kServer},
                   {"status", 7}});
  // Replaces the whole task list, so tasks seeded earlier are gone.
  data["tasks"] = tasks;

  // operator[] keeps the existing "customValues" object, so only the keys assigned below change
  // and any others stay as they were.
  Json& values = data["customValues"];
  values["Type"] = Json::array({Value(1, "Bug"), Value(2, "Feature")});
  values["Department"] = Json::array({Value(30, "Support")});
  values["Severity"] = Json::array({Value(40, "High")});
  values["OperatingSystem"] = Json::array({Value(50, "Windows 11")});
  // The key keeps this spelling, the same as the wire string of
  // CustomValueType::RepdocuctionSqlServer checked in the model tests.
  values["RepdocuctionSqlServer"] = Json::array({Value(60, "SQL 2022")});
  values["Version"] = Json::array({Value(70, "1.2"), Value(71, "1.3")});
  // Only 80 and 81 have labels, so the rich task's attribute 99 has no named value.
  values["TaskAttribute"] = Json::array({Value(80, "Urgent"), Value(81, "Customer waiting")});

  const std::string rich = TaskId(kRichNumber);
  const std::string html =
      "<p>After the update the <b>login</b> fails.</p><ul><li>Open the app</li><li>Sign in</li></ul>"
      "<p>See <a href=\"https://status.example.com/incident\">the incident</a>.</p>";
  // The description content is stored base64-encoded, with a plain-text fallback next to it; the
  // table is keyed by the rich task's id.
  data["descriptions"] = {{rich, {{"content", Base64(html)}, {"plainTextFallback", "After the update the login fails."}}}};
  data["taskHistory"] = {{rich, History()}};
  // The second link names its task under "name" rather than "otherTaskName" and has status 77.
  data["taskLinks"] = {{rich, Json::array({{{"kind", "RelatedTo"}, {"type", "Duplicate"}, {"otherTaskNumber", 10001},
                                            {"otherTaskName", "Export task 1"}, {"otherTaskStatus", 1},
                                            {"description", "same cause"}},
                                           {{"kind", "DependsOn"}, {"type", "Blocks"}, {"otherTaskNumber", 10002},
                                            {"name", "Login task 2"}, {"otherTaskStatus", 77}}})}};
  // The third attachment has neither "fullName" nor "name".
  data["taskAttachments"] = {{rich, Json::array({{{"fullName", "screenshot.png"}, {"sizeInBytes", 20480},
                                                  {"created", "2026-05-04T08:20:00+02:00"}},
                                                 {{"name", "log.txt"}, {"sizeInBytes", 512}},
                                                 {{"sizeInBytes", 1}}})}};
  Json hours = Json::array();
  // The id suffix "00000000060" plus i + 1 makes a twelve-digit last group only while i + 1 has
  // one digit, so kTimeCount must stay at 9 or below. Hours come out as 1.25, 2.5 and 3.75, and
  // only the third record is InternalWork.
  for (int i = 0; i < kTimeCount; ++i)
    hours.push_back({{"billingHourID", "b1110000-0000-4000-8000-00000000060" + std::to_string(i + 1)},
                     {"billingHourNumber", 601 + i},
                     {"taskID", rich},
                     {"taskNumber", kRichNumber},
                     {"title", "Work " + std::to_string(i + 1)},
                     {"executerName", "Ada Lovelace"},
                     {"hours", 1.25 * (i + 1)},
                     {"type", i == 2 ? "InternalWork" : "BillingRelevant"},
                     {"activityDate", Day(125 + i, "00:00:00Z")},
                     {"startedAt", Day(125 + i, "08:00:00Z")},
                     {"endedAt", Day(125 + i, "09:15:00Z")},
                     {"productID", lookup::kDesktop}});
  data["billingHours"] = hours;
}

}  // namespace fake::tasks
