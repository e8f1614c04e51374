// `tasks create`, `tasks edit` and `tasks status` as a user runs them: usage
// errors before the sign-in, dry runs that change nothing (the portal's log
// proves it), and the text and JSON results of real changes.
#include <gtest/gtest.h>

#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/task_change_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::task_change::kT5;
using fake::task_change::kT6;

// Fixture for the change commands: each test starts from two seeded tasks, T5 and T6, one version
// value and no stored descriptions. Changes() counts the requests that would alter data, so a dry
// run or a refused command can be shown to have sent none.
class TasksChangeE2e : public e2e::PortalTest {
 protected:
  // The lookups are seeded first. The data edits below are made while holding the portal's data
  // mutex, and that lock is released when SetUp returns.
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    // This is the single custom version value, whose text is 4.0. The status test's --closed-in
    // 4.0 is expected to resolve against it.
    data["customValues"]["Version"] = Json::array({{{"integer", 40}, {"value", "4.0"}}});
    // Both tasks use the desktop product from the lookups. The create tests expect the next new
    // tasks to get the numbers 7 and 8.
    data["tasks"] = Json::array({Task(kT5, 5, "Fix the login"), Task(kT6, 6, "Add export")});
    data["descriptions"] = Json::object();
  }
  // Builds a task record in the portal's field names. The priority is "Prio2", so an edit to
  // priority 1 (shown as "Prio1") is a real change the first time it is made.
  static Json Task(const char* id, int number, const char* name) {
    return {{"taskID", id}, {"taskNumber", number}, {"taskName", name}, {"productID", fake::lookup::kDesktop},
            {"status", 1},  {"priority", "Prio2"}};
  }
  // This environment names the product for every zorv run in these tests.
  std::map<std::string, std::string> Desktop() const { return {{"ZORV_PRODUCT", "Calveen Desktop"}}; }
  // Requests that change something: saves, modify requests and description updates.
  size_t Changes() const {
    // Any PUT counts, as do POSTs to the save and modify paths. Reads, queries and the sign-in are
    // not counted.
    size_t n = 0;
    for (const auto& r : portal.Requests())
      if (r.method == "PUT" || r.path == "/api/tasks/savetask" || r.path == "/api/tasks/modifytask") ++n;
    return n;
  }
  // When the text has no newline, find returns npos and substr keeps the whole text.
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
};

TEST_F(TasksChangeE2e, UsageErrorsComeBeforeTheSignIn) {
  // The cases cover these rules: edit refuses a task id where a number is needed; "Developer,foo"
  // fails on 'foo' alone, so the capitalised name is accepted; two tasks with --worked are refused
  // because worked is a per-task total.
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"tasks", "create", "--priority", "1"}, "A task needs a name. Use --name \"...\"."},
      {{"tasks", "create", "--name", "x", "--description", "a", "--description-file", "f"},
       "Use either --description or --description-file, not both."},
      {{"tasks", "edit", kT5, "--priority", "1"}, "Tasks are changed by task number (10211 or T10211), not by id."},
      {{"tasks", "edit", "T5", "--worked", "3", "--clear", "worked"},
       "--worked is given twice (set and cleared, or repeated). A property can be changed once per call."},
      {{"tasks", "edit", "T5", "--clear", "priority"},
       "Cannot clear 'priority'. Known: component, department, severity, developer, supporter, responsible, deadline, "
       "version, closed-in, implement-in, reference, ticket, grouping, order-number, order-position, depends-on, "
       "estimate, estimate-comment, worked, pull-request, operating-system, reproduction-component, "
       "reproduction-database, reproduction-element, reproduction-sql-server, customers, description."},
      {{"tasks", "edit", "T5", "--clear", "Developer,foo"},
       "Cannot clear 'foo'. Known: component, department, severity, developer, supporter, responsible, deadline, "
       "version, closed-in, implement-in, reference, ticket, grouping, order-number, order-position, depends-on, "
       "estimate, estimate-comment, worked, pull-request, operating-system, reproduction-component, "
       "reproduction-database, reproduction-element, reproduction-sql-server, customers, description."},
      {{"tasks", "status", "T1", "T2", "--worked", "3"},
       "The worked time can only be set for one task at a time (it is the total of that task)."},
      {{"tasks", "status", "T1", "--comment", " "}, "--comment needs text."},
  };
  // No Login() comes before the loop, so each case must fail on its arguments alone.
  for (const auto& c : cases) {
    RunResult r = Zorv(c.args);
    // c.args[1] names the subcommand in the failure output.
    EXPECT_EQ(r.exit_code, 2) << c.args[1];
    EXPECT_EQ(FirstLine(r.err), "Error: " + c.error);
  }
  // This is checked once after all eight cases: none of them reached the portal.
  EXPECT_TRUE(portal.Requests().empty());
}

// The three dry runs may read current values, since the edit table shows a Current column.
// Changes() must still be zero at the end.
TEST_F(TasksChangeE2e, DryRunsReadButSendNoChange) {
  Login();
  // The component is typed as 'back' and shown as 'Backend', so the dry run resolved it against
  // the seeded lookups. "description" is false because none was given.
  RunResult create = Zorv({"tasks", "create", "--name", "Draft", "--component", "back", "--dry-run", "--json"}, Desktop());
  ASSERT_EQ(create.exit_code, 0) << create.err;
  EXPECT_EQ(Json::parse(create.out), Json::parse(R"({"dryRun": true, "properties": [
      {"property": "name", "label": "Name", "value": "Draft"},
      {"property": "component", "label": "Component", "value": "Backend"}],
      "description": false, "warnings": []})"));

  // In C++, "a\\nb" is a backslash followed by n in the argument. The preview's "2 lines" shows
  // that the escape is turned into a line break.
  RunResult edit = Zorv({"tasks", "edit", "T5", "--priority", "1", "--description", "a\\nb", "--dry-run"}, Desktop());
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  EXPECT_NE(edit.out.find("Property"), std::string::npos);
  EXPECT_NE(edit.out.find("Current"), std::string::npos);
  EXPECT_NE(edit.out.find("2 lines"), std::string::npos) << edit.out;
  EXPECT_NE(edit.out.find("Dry run: nothing was changed. Run the command again without --dry-run to apply these "
                          "changes.\n"),
            std::string::npos)
      << edit.out;

  // T6 is entry 1 of "tasks", and its "after" holds the display name for the status typed as
  // 'progress'.
  RunResult status = Zorv({"tasks", "status", "T5", "T6", "--to", "progress", "--dry-run", "--json"}, Desktop());
  ASSERT_EQ(status.exit_code, 0) << status.err;
  Json document = Json::parse(status.out);
  EXPECT_EQ(document["dryRun"], true);
  EXPECT_EQ(document["tasks"][1]["after"], "In Progress");
  EXPECT_EQ(Changes(), 0u) << "no save, modify request or description update";
}

// Text mode reports "Created T7." on stderr and shows the task on stdout. With --json, stderr
// stays empty and the second task created gets the number 8.
TEST_F(TasksChangeE2e, CreateShowsTheNewTaskLikeView) {
  Login();
  RunResult text = Zorv({"tasks", "create", "--name", "New one", "--priority", "1", "--fields", "priority"}, Desktop());
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.err, "Created T7.\n");
  EXPECT_NE(text.out.find("New one"), std::string::npos) << text.out;

  RunResult json = Zorv({"tasks", "create", "--name", "Second", "--json"}, Desktop());
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  Json document = Json::parse(json.out);
  EXPECT_EQ(document["number"], 8);
  EXPECT_EQ(document["name"], "Second");
}

TEST_F(TasksChangeE2e, EditReportsEachPropertyAndWhatAFailureLeftChanged) {
  Login();
  RunResult edit = Zorv({"tasks", "edit", "T5", "--priority", "1", "--estimate", "3", "--reference", "R-1"}, Desktop());
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  // Three properties were given and three are reported as changed.
  EXPECT_NE(edit.out.find("Changed 3 properties of T5.\n"), std::string::npos) << edit.out;

  // "5" without the T is accepted. T5 already has Prio1 from the edit above, so the entry has the
  // same before and after values and changed is false.
  RunResult same = Zorv({"tasks", "edit", "5", "--priority", "1", "--json"}, Desktop());
  ASSERT_EQ(same.exit_code, 0) << same.err;
  EXPECT_EQ(Json::parse(same.out)["changes"],
            Json::parse(R"([{"property": "priority", "label": "Priority", "before": "Prio1", "after": "Prio1",
                             "changed": false}])"));

  {
    std::lock_guard lock(portal.DataMutex());
    // The portal now denies the AssignTaskDeveloper claim. The lock is scoped to this block, so it
    // is released before zorv runs.
    portal.Data()["deniedClaims"] = {"AssignTaskDeveloper"};
  }
  // The log is cleared so the count below covers only this run.
  portal.ClearLog();
  // Sent in the order of the options in the property table, not of the command line.
  RunResult failed = Zorv({"tasks", "edit", "T5", "--estimate", "4", "--developer", "@me", "--priority", "2"}, Desktop());
  EXPECT_EQ(failed.exit_code, 1);
  EXPECT_EQ(failed.err,
            "Error: Could not change developer of T5: You are not allowed to change this (the claims ModifyTask and "
            "AssignTaskDeveloper is needed). Already changed: priority. The remaining changes were not sent.\n");
  // Two modify requests are expected: priority succeeded and developer was refused. Estimate comes
  // after developer in the table order, so it was never sent even though it came first on the
  // command line.
  EXPECT_EQ(portal.Count("POST", "/api/tasks/modifytask"), 2u);
}

// Each case scripts the modify request, and the exit code follows the cause: 3 for a 401, 5 for an
// answer lost after sending, and 1 for a 500.
TEST_F(TasksChangeE2e, AFailedChangeKeepsTheExitCodeOfItsCause) {
  Login();
  struct Case {
    const char* name;
    fake::Script script;  // for the change request
    int exit_code;
    const char* end;  // of the message
  } cases[] = {
      {"session expired", fake::Script{.status = 401, .times = -1}, 3, " Nothing was changed.\n"},
      // Sent, and its answer lost: the change may have been made.
      {"answer broken off", fake::Script{.status = 200, .drop = true, .times = -1}, 5,
       " The request was sent, but its answer was lost: the change may have been made.\n"},
      {"failed by status", fake::Script{.status = 500, .body = R"({"title":"Down"})", .times = -1}, 1,
       " Nothing was changed.\n"},
  };
  for (const auto& c : cases) {
    // Scripts are cleared before each enqueue, so the previous case's script cannot answer this
    // run.
    portal.ClearScripts();
    portal.Enqueue("POST", "/api/tasks/modifytask", c.script);
    RunResult r = Zorv({"tasks", "status", "T5", "--to", "In Progress"}, Desktop());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    // rfind with position 0 returns 0 only when err begins with the prefix.
    EXPECT_EQ(r.err.rfind("Error: Could not set the status of T5", 0), 0u) << c.name << "\n" << r.err;
    EXPECT_TRUE(r.err.ends_with(c.end)) << c.name << "\n" << r.err;
    // The scripts are cleared again, so the Login() below and the next case run without the
    // failing script.
    portal.ClearScripts();
    // Only the 401 case is followed by a fresh Login(), so the later cases run signed in.
    if (c.exit_code == 3) Login();
  }
}

TEST_F(TasksChangeE2e, StatusMovesSeveralTasksInOneRequest) {
  Login();
  // T5 is given twice and 6 without its T. The summary counts 2 tasks, and all of them travel in
  // one modify request.
  RunResult text = Zorv({"tasks", "status", "T5", "6", "T5", "--to", "In Progress", "--closed-in", "4.0"}, Desktop());
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(portal.Count("POST", "/api/tasks/modifytask"), 1u);
  // The labels are padded to one width, so "Closed in" is followed by three spaces.
  EXPECT_NE(text.out.find("Closed in   4.0\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Status      In Progress (In progress)\n"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Set the status of 2 tasks to In Progress.\n"), std::string::npos) << text.out;

  // "3h" is accepted and reported as 3 in both "worked" and "workedAfter". "before" is In
  // Progress, which the first call set.
  RunResult one = Zorv({"tasks", "status", "T5", "--to", "New", "--worked", "3h", "--json"}, Desktop());
  ASSERT_EQ(one.exit_code, 0) << one.err;
  Json document = Json::parse(one.out);
  EXPECT_EQ(document["worked"], 3);
  EXPECT_EQ(document["tasks"][0]["workedAfter"], 3);
  EXPECT_EQ(document["tasks"][0]["before"], "In Progress");

  // Without --to the command is a usage error. Only the start of the first line of stderr is
  // checked.
  RunResult missing = Zorv({"tasks", "status", "T5"}, Desktop());
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(FirstLine(missing.err).rfind("Error: Which status? Use --to <status>. ", 0), 0u) << missing.err;
}

// A portal that answers with another task must not make zorv change that one.
TEST_F(TasksChangeE2e, ARecordOtherThanTheOneNamedIsRefusedAndAReadBackOfOneIsNotShown) {
  // Both change commands must be refused when the read of T5 by number returns T6's record. Each
  // loop pass enqueues one scripted answer for that read.
  Login();
  const Json t6 = Task(kT6, 6, "Add export");
  const std::vector<std::vector<std::string>> changes = {{"tasks", "edit", "T5", "--priority", "1"},
                                                         {"tasks", "status", "T5", "--to", "In Progress"}};
  for (const auto& args : changes) {
    portal.Enqueue("GET", "/api/tasks/by-number/5", {.body = t6.dump()});
    RunResult r = Zorv(args, Desktop());
    EXPECT_EQ(r.exit_code, 1) << args[1];
    EXPECT_EQ(r.err, "Error: The ZORV sent another task for T5; nothing was changed.\n") << args[1];
  }
  // Neither refused command sent a change.
  EXPECT_EQ(Changes(), 0u);

  // The change is made and reported; the other task's values are not shown as T5's.
  portal.Enqueue("GET", "/api/tasks/by-number/5", {.pass = true});
  portal.Enqueue("GET", "/api/tasks/by-number/5", {.body = t6.dump()});
  RunResult edit = Zorv({"tasks", "edit", "T5", "--priority", "1", "--json"}, Desktop());
  ASSERT_EQ(edit.exit_code, 0) << edit.err;
  Json document = Json::parse(edit.out);
  EXPECT_EQ(document["warnings"], Json({"The changes were sent, but the ZORV sent another task when T5 was read "
                                        "again; the values shown are the ones requested."}));
  // Number 5 and "Prio1" come from the request, not from the T6 record that was read back.
  EXPECT_EQ(document["number"], 5);
  EXPECT_EQ(document["changes"][0]["after"], "Prio1");

  // The status command's read-back is scripted on the path by id (/api/tasks/ followed by kT5),
  // not on the path by number.
  portal.Enqueue("GET", std::string("/api/tasks/") + kT5, {.body = t6.dump()});
  RunResult status = Zorv({"tasks", "status", "T5", "--to", "In Progress", "--json"}, Desktop());
  ASSERT_EQ(status.exit_code, 0) << status.err;
  document = Json::parse(status.out);
  EXPECT_EQ(document["warnings"], Json({"The status was set, but the ZORV sent another task when T5 was read again; "
                                        "the values shown for it are the ones requested."}));
  EXPECT_EQ(document["tasks"][0]["number"], 5);
  EXPECT_EQ(document["tasks"][0]["after"], "In Progress");
  // The edit and status runs above each sent changes. The refused runs added none.
  EXPECT_EQ(Changes(), 2u);

  // A new task read back as another one is not shown as the new one.
  portal.Enqueue("GET", "/api/tasks/by-number/7", {.body = t6.dump()});
  RunResult created = Zorv({"tasks", "create", "--name", "New one"}, Desktop());
  EXPECT_EQ(created.exit_code, 1);
  EXPECT_EQ(created.out, "");
  EXPECT_EQ(created.err, "Error: Task T7 was created, but it could not be read back: The ZORV sent another task. "
                         "Show it with: zorv tasks view T7\n");
}

TEST_F(TasksChangeE2e, TimesBeyondTheYearsAreRefusedAndStoredOnesAreShownWithinThem) {
  Login();
  // Typed values whose instant falls outside the years 1 to 9999: refused before anything is sent.
  const std::string not_a_deadline = " is not a date for --deadline. Use 2026-11-30 or 2026-11-30T14:00 (local time).";
  // Each case's TZ pushes the typed local time out of the years 1 to 9999. New York lies west of
  // UTC, so 23:00 on 9999-12-31 is already year 10000 in UTC. Tokyo lies east, so midnight of year
  // 1 is still year 0, as is 00:00 at +01:00.
  const struct Typed {
    std::vector<std::string> args;
    const char* zone;
    std::string error;
  } typed[] = {
      {{"tasks", "edit", "T5", "--deadline", "9999-12-31T23:00"}, "America/New_York",
       "'9999-12-31T23:00'" + not_a_deadline},
      {{"tasks", "create", "--name", "Early", "--deadline", "0001-01-01"}, "Asia/Tokyo", "'0001-01-01'" + not_a_deadline},
      {{"tasks", "time", "add", "T5", "--start", "0001-01-01 00:00 +01:00", "--end", "0001-01-01 01:00 +01:00"}, "UTC",
       "Invalid value '0001-01-01 00:00 +01:00' for --start. Use a time of today such as 09:30, or a date and time "
       "such as '2026-10-19 09:30'."},
      {{"tasks", "list", "--modified-after", "9999-12-31 23:00"}, "America/New_York",
       "Invalid value '9999-12-31 23:00' for --modified-after. Use an age such as 12h, 7d, 2w or 3m, or a date such "
       "as 2026-06-01."},
  };
  for (const auto& c : typed) {
    // The log is cleared per case, so the check below covers this run only.
    portal.ClearLog();
    auto env = Desktop();
    env["TZ"] = c.zone;
    RunResult r = Zorv(c.args, env);
    EXPECT_EQ(r.exit_code, 2) << c.args[1] << " in " << c.zone << ": " << r.out;
    EXPECT_EQ(FirstLine(r.err), "Error: " + c.error);
    const auto requests = portal.Requests();
    // The streamed message reads requests[0], but gtest evaluates it only when the expectation
    // fails, which is when requests is not empty.
    EXPECT_TRUE(requests.empty()) << c.args[1] << " sent " << requests.size() << " requests, the first "
                                  << requests[0].method << " " << requests[0].path;
  }

  // Stored times at the ends of the range: the local clock stops at them; JSON keeps the stored value.
  {
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    // The stored deadlines sit at the two ends of the range: T5's at the last tick of year 9999
    // and T6's at the first instant of year 1. The time records cover 14:00 to 23:59:59 on the
    // last day and 00:00 to 05:00 on the first.
    data["tasks"][0]["deadline"] = "9999-12-31T23:59:59.9999999+00:00";
    data["tasks"][1]["deadline"] = "0001-01-01T00:00:00Z";
    data["billingHours"] = Json::array(
        {{{"billingHourID", "b0000000-0000-4000-8000-000000000901"}, {"billingHourNumber", 901}, {"taskID", kT5},
          {"taskNumber", 5}, {"type", "InternalWork"}, {"title", "Late"}, {"hours", 0},
          {"startedAt", "9999-12-31T14:00:00Z"}, {"endedAt", "9999-12-31T23:59:59Z"}},
         {{"billingHourID", "b0000000-0000-4000-8000-000000000902"}, {"billingHourNumber", 902}, {"taskID", kT6},
          {"taskNumber", 6}, {"type", "InternalWork"}, {"title", "Early"}, {"hours", 0},
          {"startedAt", "0001-01-01T00:00:00Z"}, {"endedAt", "0001-01-01T05:00:00Z"}}});
  }
  // Tokyo adds 9 hours, which passes year 9999, so T5's deadline shows 9999-12-31 23:59 and its
  // 14:00 start shows 23:00. New York moves T6's values below year 1, so its deadline and start
  // show 0001-01-01 00:00.
  const struct Stored {
    const char* task;
    const char* zone;
    const char* deadline;  // as shown
    const char* json;      // as the JSON view writes it
    const char* span;      // the time record's start and end as shown
  } stored[] = {
      {"T5", "Asia/Tokyo", "9999-12-31 23:59", "9999-12-31T23:59:59.9999999+00:00",
       "9999-12-31 23:00 │ 9999-12-31 23:59"},
      {"T6", "America/New_York", "0001-01-01 00:00", "0001-01-01T00:00:00.0000000+00:00",
       "0001-01-01 00:00 │ 0001-01-01 00:04"},
  };
  for (const auto& c : stored) {
    auto env = Desktop();
    env["TZ"] = c.zone;
    RunResult view = Zorv({"tasks", "view", c.task, "--fields", "deadline"}, env);
    EXPECT_NE(view.out.find(std::string("Deadline  ") + c.deadline), std::string::npos) << c.zone << ":\n" << view.out;
    RunResult json = Zorv({"tasks", "view", c.task, "--fields", "deadline", "--json"}, env);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    // The JSON keeps the stored instant in one fixed form, with seven fractional digits and
    // +00:00. For example, "0001-01-01T00:00:00Z" becomes "0001-01-01T00:00:00.0000000+00:00".
    EXPECT_EQ(Json::parse(json.out)["deadline"], c.json) << c.zone;
    RunResult preview = Zorv({"tasks", "edit", c.task, "--deadline", "2026-11-30", "--dry-run", "--json"}, env);
    ASSERT_EQ(preview.exit_code, 0) << preview.err;
    // The edit preview's "before" uses the same clamped local text as the view.
    EXPECT_EQ(Json::parse(preview.out)["changes"][0]["before"], c.deadline) << c.zone;
    RunResult times = Zorv({"tasks", "time", "list", c.task}, env);
    EXPECT_NE(times.out.find(c.span), std::string::npos) << c.zone << ":\n" << times.out;
  }
  // None of the views, previews or time lists sent a change.
  EXPECT_EQ(Changes(), 0u);
}

// Europe/Berlin moves its clocks from 02:00 to 03:00 in the night to 2026-03-29.
TEST_F(TasksChangeE2e, ADeadlineTypedInAGapOfTheClocksIsPreviewedAsTypedAndSentAsItsInstant) {
  Login();
  auto env = Desktop();
  env["TZ"] = "Europe/Berlin";
  // Clocks jump from 02:00 to 03:00 in Berlin that night, so 02:30 does not exist there. The
  // previews must still show it as typed.
  const std::string typed = "2026-03-29T02:30";
  RunResult text = Zorv({"tasks", "edit", "T5", "--deadline", typed, "--dry-run"}, env);
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("2026-03-29 02:30"), std::string::npos) << text.out;
  const struct Case {
    std::vector<std::string> args;
    // This JSON pointer locates the typed deadline in each dry-run document. For create it is
    // property 1, the one after the name.
    Json::json_pointer shown;
  } cases[] = {
      {{"tasks", "edit", "T5", "--deadline", typed, "--dry-run", "--json"}, Json::json_pointer("/changes/0/after")},
      {{"tasks", "create", "--name", "Gap", "--deadline", typed, "--dry-run", "--json"},
       Json::json_pointer("/properties/1/value")},
  };
  for (const auto& c : cases) {
    RunResult r = Zorv(c.args, env);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(Json::parse(r.out).at(c.shown), "2026-03-29 02:30") << c.args[1];
  }
  EXPECT_EQ(Changes(), 0u);

  RunResult sent = Zorv({"tasks", "edit", "T5", "--deadline", typed}, env);
  ASSERT_EQ(sent.exit_code, 0) << sent.err;
  std::vector<Json> values;
  for (const auto& request : portal.Requests())
    if (request.path == "/api/tasks/modifytask") values.push_back(Json::parse(request.body));
  ASSERT_EQ(values.size(), 1u);
  // The typed 02:30 is read with the offset before the change, +01:00, and sent as 01:30 UTC.
  EXPECT_NE(values[0].dump().find("\"2026-03-29T01:30:00.000Z\""), std::string::npos) << values[0].dump();
}

}  // namespace
