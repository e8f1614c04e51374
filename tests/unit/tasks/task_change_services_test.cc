// The changing task services against the fake portal: what they send, in what
// order, and what a failure in the middle says about what was changed.
#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors.h"
#include "core/tasks/task_create_service.h"
#include "core/tasks/task_detail_columns.h"
#include "core/tasks/task_edit_service.h"
#include "core/tasks/task_status_service.h"
#include "unit/lookup/portal_session.h"
#include "fake_portal/task_change_routes.h"

namespace zorv {
namespace {

using fake::Json;

using fake::task_change::kT5;
using fake::task_change::kT6;
// Every service call in these tests targets this product. Its id is the fake portal's desktop
// product, which is the productID of the seeded tasks.
const ResolvedProduct kProduct{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop", ProductSource::Option, {}};

// Fixture shared by the edit, create and status tests. On top of the portal session it seeds two
// tasks and named custom values. Its helpers change the portal's data under its lock and read back
// the logged requests.
class TaskChangeTest : public test_support::PortalSessionTest {
 protected:
  void SetUp() override {
    PortalSessionTest::SetUp();
    // The fake portal's handlers read this data, so every change to it, here and in Set and
    // SetTask, is made under DataMutex.
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    // Custom values map a shown name to an integer. The services turn "Support" into 3 and
    // "4.0"/"4.1" into 40/41, which is why the status test expects closedWithVersion 40 for
    // --closed-in 4.0.
    data["customValues"]["Department"] = Json::array({{{"integer", 3}, {"value", "Support"}}});
    data["customValues"]["Version"] = Json::array({{{"integer", 40}, {"value", "4.0"}}, {{"integer", 41}, {"value", "4.1"}}});
    // T5 and T6 sit at indexes 0 and 1, which SetTask uses. Both start at status 1 and priority
    // Prio2, the "before" values the tests read back.
    data["tasks"] = Json::array({Task(kT5, 5, "Fix the login"), Task(kT6, 6, "Add export")});
    // A task with no entry here has no description, so the dry run shows "" as the description
    // before.
    data["descriptions"] = Json::object();
  }

  // Fields left out here (workedTime, taskAttributes, changelogs) stay absent until a test adds
  // them with SetTask.
  static Json Task(const char* id, int number, const char* name) {
    return {{"taskID", id}, {"taskNumber", number}, {"taskName", name}, {"productID", fake::lookup::kDesktop},
            {"status", 1},  {"priority", "Prio2"}};
  }
  void Set(const std::string& key, Json value) {
    std::lock_guard lock(portal.DataMutex());
    portal.Data()[key] = std::move(value);
  }
  // index is the position in data["tasks"] from SetUp, not the task number: 0 is T5 and 1 is T6.
  void SetTask(size_t index, const std::string& key, Json value) {
    std::lock_guard lock(portal.DataMutex());
    portal.Data()["tasks"][index][key] = std::move(value);
  }
  // Counts logged requests by method and path. portal.ClearLog resets the log between the phases
  // of one test.
  size_t Sent(const std::string& method, const std::string& path) const { return portal.Count(method, path); }
  // The bodies sent to `path` (reads have none).
  std::vector<Json> Bodies(const std::string& path) const {
    // Only requests with a body are kept, so GETs to the same path are skipped. Each body is
    // parsed so a test can check single fields or compare the whole dump.
    std::vector<Json> bodies;
    for (const auto& request : portal.Requests())
      if (request.path == path && !request.body.empty()) bodies.push_back(Json::parse(request.body));
    return bodies;
  }

  // Every text the service passes to warn is collected here. Tests expect it to stay empty or to
  // equal an exact list.
  std::vector<std::string> warnings;
  WarningCallback warn = [this](const std::string& text) { warnings.push_back(text); };
  std::string host = portal.BaseUrl() + "/";
};

// ---- edit ----

class TaskEditTest : public TaskChangeTest {
 protected:
  // Every edit targets task number 5 (T5) in kProduct. The last argument is left
  // default-constructed.
  TaskEditResult Edit(const std::vector<TaskEditRequest>& requests, bool dry_run = false,
                      const std::optional<std::string>& reason = std::nullopt) {
    return TaskEditService(host, session, warn)
        .EditAsync(kProduct, TaskReference::ForNumber(5), requests, reason, dry_run, {});
  }
  // The failure's message and status.
  std::string Failure(const std::vector<TaskEditRequest>& requests) {
    // The message and status are joined into one string, with "-" when the exception has no
    // status, so one comparison checks both. A normal return gives "no failure". Other exception
    // types propagate and fail the test.
    try {
      Edit(requests);
    } catch (const ZorvApiException& e) {
      return std::string(e.what()) + " [" + (e.StatusCode() ? std::to_string(*e.StatusCode()) : "-") + "]";
    }
    return "no failure";
  }
};

// Each case pairs a request list and an optional priority reason with the first message Check must
// throw. An empty expected string means the check passes. Check is static, so no request is sent.
TEST(TaskEditCheck, UsageErrorsInOrder) {
  struct Case {
    std::vector<TaskEditRequest> requests;
    std::optional<std::string> reason;
    std::string expected;
  } cases[] = {
      {{}, {}, "Nothing to change. Name at least one property, for example --priority 1 or --clear deadline."},
      {{{"worked", "3"}, {"priority", "1"}, {"priority", std::nullopt}, {"worked", std::nullopt}},
       {},
       "--worked is given twice (set and cleared, or repeated). A property can be changed once per call."},
      {{{"customers", "a"}, {"customers", "b"}},
       {},
       "--customers is given twice (set and cleared, or repeated). A property can be changed once per call."},
      {{{"description", std::nullopt}, {"append-description", "x"}},
       {},
       "Use only one of --description (replace the description), --clear description (remove it) and "
       "--append-description (add to it) in a call."},
      {{{"description", "  "}}, {}, "--description needs text. Use --clear description to remove the description."},
      {{{"append-description", " \n"}}, {}, "--append-description needs text."},
      {{{"internal", std::nullopt}},
       {},
       "--internal cannot be cleared. Known to clear: component, department, severity, developer, supporter, "
       "responsible, deadline, version, closed-in, implement-in, reference, ticket, grouping, order-number, "
       "order-position, depends-on, estimate, estimate-comment, worked, pull-request, operating-system, "
       "reproduction-component, reproduction-database, reproduction-element, reproduction-sql-server, customers, "
       "description."},
      {{{"Priority", "1"}}, {}, "Unknown property 'Priority'."},
      {{{"estimate", "3.5"}}, {}, "'3.5' is not a whole number of hours for --estimate. Use 3 or 3h."},
      {{{"estimate", "3"}}, "because", "--priority-reason only goes with --priority."},
      {{{"estimate", "3"}}, "  ", ""},
      {{{"description", std::nullopt}, {"customers", std::nullopt}, {"priority", "1"}}, "because", ""},
  };
  // The order of checks shows in the second case. Priority's repeat comes first in the list (index
  // 2), yet --worked is reported, because worked is the first property to appear. A reason of "  "
  // counts as no reason, so it passes with --estimate alone. Clearing description together with
  // other properties passes.
  for (const auto& c : cases) {
    std::string got;
    try {
      // Only QueryException is caught. Any other exception escapes the loop and fails the test.
      TaskEditService::Check(c.requests, c.reason);
    } catch (const QueryException& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(TaskEditTest, SendsOneRequestPerChangeInOrderAndShowsBeforeAndAfter) {
  Set("descriptions", {{kT5, {{"content", "PHA+T2xkIHRleHQ8L3A+"}}}});  // <p>Old text</p>
  TaskEditResult result = Edit({{"priority", "1"}, {"estimate", "3"}, {"append-description", "New"}}, false, "asked");
  ASSERT_EQ(result.Changes.size(), 3u);
  // The last field is true for a change that was sent. In the dry-run test it is false.
  EXPECT_EQ(result.Changes[0], (TaskEditChange{"priority", "Priority", "Prio2", "Prio1", true}));
  // The task has no estimate, so the value before is empty. The value after, "3", is shown as "3
  // h".
  EXPECT_EQ(result.Changes[1], (TaskEditChange{"estimate", "Estimate", "", "3 h", true}));
  EXPECT_EQ(result.Changes[2], (TaskEditChange{"description", "Description", "Old text", "Old text\nNew", true}));
  // The streamed front() is only evaluated when the expectation fails, that is when the list is
  // not empty.
  EXPECT_TRUE(warnings.empty()) << warnings.front();

  std::vector<Json> modify = Bodies("/api/tasks/modifytask");
  // Priority and estimate each go in a modifytask request of their own. The description goes by
  // PUT to its own path, so exactly two modify bodies are logged.
  ASSERT_EQ(modify.size(), 2u);
  // The whole dump is compared. The reason travels as priorityChangeDescription, and taskIds holds
  // the id the service looked up from number 5.
  EXPECT_EQ(modify[0].dump(),
            std::string(R"({"parameters":{"priorityChangeDescription":"asked","productId":")") + fake::lookup::kDesktop +
                R"(","propertyChanges":[{"property":"Priority","value":"Prio1"}],"taskIds":[")" + kT5 + R"("]}})");
  EXPECT_FALSE(modify[1]["parameters"].contains("priorityChangeDescription"));
  // The estimate is sent under the portal's property name TimeEstimate, as the number 3 rather
  // than the text.
  EXPECT_EQ(modify[1]["parameters"]["propertyChanges"], Json::parse(R"([{"property":"TimeEstimate","value":3}])"));
  std::vector<Json> puts = Bodies(std::string("/api/tasks/") + kT5 + "/description");
  ASSERT_EQ(puts.size(), 1u);
  // The existing HTML is kept as it is, and the appended text follows it as a new paragraph.
  EXPECT_EQ(puts[0]["htmlContent"], "<p>Old text</p><p>New</p>");
}

TEST_F(TaskEditTest, AFailureStopsTheRunAndNamesWhatWasChanged) {
  // The fake portal refuses any change that needs a claim listed in deniedClaims.
  Set("deniedClaims", {"SetTaskDepartment"});
  // Priority goes through, then department fails with 403. The message names what was already
  // changed and says the rest was not sent.
  EXPECT_EQ(Failure({{"priority", "1"}, {"department", "Support"}, {"estimate", "3"}}),
            "Could not change department of T5: You are not allowed to change this (the claims ModifyTask and "
            "SetTaskDepartment is needed). Already changed: priority. The remaining changes were not sent. [403]");
  // The two POSTs are the successful priority change and the refused department change.
  EXPECT_EQ(Sent("POST", "/api/tasks/modifytask"), 2u) << "the third change is never sent";

  // The second phase starts from an empty log and no denied claims. The change counter is reset so
  // that the injected 404 hits change 1, the first one sent.
  portal.ClearLog();
  Set("deniedClaims", Json::array());
  Set("changeRequests", 0);
  Set("failChangeAt", {{"at", 1}, {"status", 404}});
  std::string failure = Failure({{"closed-in", "4.1"}, {"estimate", "3"}});
  // rfind(..., 0) == 0 checks for a prefix. Note that the key closed-in is shown as "closed in".
  EXPECT_EQ(failure.rfind("Could not change closed in of T5: ", 0), 0u) << failure;
  EXPECT_NE(failure.find("Injected failure of change 1."), std::string::npos) << failure;
  // 27 is the length of the expected suffix. Because the first change failed, nothing was changed.
  EXPECT_EQ(failure.substr(failure.size() - 27), " Nothing was changed. [404]") << failure;
  EXPECT_EQ(Sent("POST", "/api/tasks/modifytask"), 1u);
}

TEST_F(TaskEditTest, AnUnreadableDescriptionIsNeverRebuilt) {
  // In both cases the estimate is sent first, and the description fails when it is read for the
  // append. No PUT follows, so the unreadable description is never overwritten, and the exception
  // has no status ("-").
  for (const char* content : {"not base64!", "/w=="}) {  // "/w==" is the byte 0xFF: no UTF-8
    portal.ClearLog();
    Set("descriptions", {{kT5, {{"content", content}}}});
    EXPECT_EQ(Failure({{"estimate", "2"}, {"append-description", "More"}}),
              "Could not change description of T5: The ZORV sent a description that is not readable text. "
              "Already changed: estimate. The remaining changes were not sent. [-]");
    EXPECT_EQ(Sent("PUT", std::string("/api/tasks/") + kT5 + "/description"), 0u);
  }
}

TEST_F(TaskEditTest, ADryRunLoadsButSendsNoChange) {
  // In a dry run, priority "none" is shown as "None". Clearing customers on a task without
  // customers shows empty before and after. Appending to a missing description gives just "New".
  TaskEditResult result = Edit({{"priority", "none"}, {"customers", std::nullopt}, {"append-description", "New"}}, true);
  EXPECT_TRUE(result.DryRun);
  ASSERT_EQ(result.Changes.size(), 3u);
  EXPECT_EQ(result.Changes[0], (TaskEditChange{"priority", "Priority", "Prio2", "None", false}));
  EXPECT_EQ(result.Changes[1], (TaskEditChange{"customers", "Customers", "", "", false}));
  EXPECT_EQ(result.Changes[2], (TaskEditChange{"description", "Description", "", "New", false}));
  EXPECT_EQ(Sent("POST", "/api/tasks/modifytask"), 0u);
  EXPECT_EQ(Sent("PUT", std::string("/api/tasks/") + kT5 + "/description"), 0u);
  // The only request is the lookup of the task by number.
  EXPECT_EQ(Sent("GET", "/api/tasks/by-number/5"), 1u);
}

// A task given by id is refused before any request is sent. Requests() is the session fixture's
// count of logged requests.
TEST_F(TaskEditTest, TasksAreChangedByNumber) {
  try {
    TaskEditService(host, session, warn)
        .EditAsync(kProduct, TaskReference::ForId(*Guid::Parse(kT5)), {{"priority", "1"}}, {}, false, {});
    ADD_FAILURE();
  } catch (const QueryException& e) {
    EXPECT_STREQ(e.what(), "Tasks are changed by task number (10211 or T10211).");
  }
  EXPECT_EQ(Requests(), 0u);
}

// ---- create ----

class TaskCreateTest : public TaskChangeTest {
 protected:
  TaskCreateResult Create(const std::vector<TaskEditRequest>& requests, const std::optional<std::string>& description,
                          bool dry_run = false) {
    // Only the status column is selected for the read-back of the created task. CreateAsync passes
    // the remaining arguments through unchanged.
    auto fields = TaskDetailColumns::Set().Select(std::string("status"));
    return TaskCreateService(host, session, warn).CreateAsync(kProduct, requests, description, fields, 10, dry_run, {});
  }
};

// The name is checked first, even ahead of an invalid priority. Clears come next: --deadline is
// reported before priority 9. Values come last. An empty customers value passes, unlike a clear of
// customers.
TEST(TaskCreateCheck, NameFirstThenClearsThenValues) {
  struct Case {
    std::vector<TaskEditRequest> requests;
    std::string expected;
  } cases[] = {
      {{{"priority", "1"}}, "A task needs a name. Use --name \"...\"."},
      {{{"priority", "9"}}, "A task needs a name. Use --name \"...\"."},
      {{{"name", "   "}}, "--name needs a value."},
      {{{"name", "x"}, {"customers", std::nullopt}}, "--customers has no value to remove on a new task."},
      {{{"name", "x"}, {"deadline", std::nullopt}, {"priority", "9"}}, "--deadline has no value to remove on a new task."},
      {{{"name", "x"}, {"priority", "9"}},
       "Invalid priority '9' for --priority. Use 0 to 5 (or Prio0 to Prio5) or none."},
      {{{"name", "x"}, {"customers", ""}}, ""},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      TaskCreateService::Check(c.requests);
    } catch (const QueryException& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(TaskCreateTest, SavesPropertiesInPlanningOrderThenTheDescriptionThenReadsBack) {
  TaskCreateResult result = Create({{"name", "New one"},
                                    {"priority", "3"},
                                    {"component", "front"},
                                    {"developer", "@me"},
                                    {"internal", "yes"},
                                    {"customers", "Acme Labs"}},
                                   "Line one\nLine two");
  ASSERT_TRUE(result.Task);
  // The fake portal numbers the new task after the seeded T5 and T6.
  EXPECT_EQ(result.Task->Number, 7);
  EXPECT_TRUE(result.HasDescription);
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  std::vector<Json> saves = Bodies("/api/tasks/savetask");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].dump(), std::string(R"({"task":{"customerIds":["c0ffee00-0000-4000-8000-000000000013"],)") +
                                 R"("productID":")" + fake::lookup::kDesktop + R"(","taskName":"New one",)" +
                                 R"("priority":"Prio3","component":11,"assignedDeveloperID":")" +
                                 fake::lookup::kAda + R"(","internal":true}})");
  // The description PUT goes to the id that the save answered with.
  std::vector<Json> puts = Bodies("/api/tasks/00000000-0000-4000-8000-000000000001/description");
  ASSERT_EQ(puts.size(), 1u);
  // Both lines become one paragraph, joined by a <br>.
  EXPECT_EQ(puts[0]["htmlContent"], "<p>Line one<br>Line two</p>");
}

TEST_F(TaskCreateTest, ABlankDescriptionSendsNoRequestAndIgnoredPropertiesAreWarnings) {
  // ignoreOnSave makes the fake portal drop these fields from the save. The service notices each
  // dropped property and warns once for it, naming the claims that may be missing. The ticket is
  // kept, so it gets no warning.
  Set("ignoreOnSave", {"priority", "timeEstimate"});
  // The description is only whitespace, so no PUT is sent and HasDescription stays false.
  TaskCreateResult result = Create({{"name", "Quiet"}, {"priority", "1"}, {"estimate", "4"}, {"ticket", "t-1"}}, "  \n ");
  EXPECT_FALSE(result.HasDescription);
  EXPECT_EQ(Sent("PUT", "/api/tasks/00000000-0000-4000-8000-000000000001/description"), 0u);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Priority was not set; the ZORV ignored it (the claims ModifyTask and SetTaskPriority may be "
                          "missing).",
                          "Estimate was not set; the ZORV ignored it (the claim ModifyTask may be missing)."}));
}

TEST_F(TaskCreateTest, FailuresOfTheSaveAndAfterIt) {
  // If the save itself is refused, the 403 carries the create message and no task exists.
  Set("deniedClaims", {"CreateTask"});
  try {
    Create({{"name", "x"}}, std::nullopt);
    ADD_FAILURE();
  } catch (const ZorvApiException& e) {
    EXPECT_STREQ(e.what(), "You are not allowed to create tasks in this product (the claim CreateTask is needed).");
    EXPECT_EQ(e.StatusCode(), 403);
  }
  Set("deniedClaims", {"ModifyTask"});  // the description update needs it
  try {
    // The save succeeds but the description PUT is refused. The message starts with the new task's
    // number so the user knows the task was created.
    Create({{"name", "x"}}, "text");
    ADD_FAILURE();
  } catch (const ZorvApiException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Task T7 was created, but its description could not be saved: ", 0), 0u)
        << e.what();
    EXPECT_EQ(e.StatusCode(), 403);
  }
  // The enqueued answer replaces the portal's own answer to the next save. With this answer the
  // service reports that it cannot tell which task was created.
  portal.Enqueue("POST", "/api/tasks/savetask", {.status = 200, .body = R"({"taskID":"00000000-0000-4000-8000-000000000009"})"});
  try {
    Create({{"name", "x"}}, std::nullopt);
    ADD_FAILURE();
  } catch (const ZorvApiException& e) {
    EXPECT_STREQ(e.what(), "The ZORV created a task but did not say which one.");
  }
}

TEST_F(TaskCreateTest, ATaskNumberBelowOneIsReadBackById) {
  // A taskNumber of 0 is not trusted. The service reads the task back by id with GET
  // /api/tasks/{id} and takes the number 6 from the record.
  portal.Enqueue("POST", "/api/tasks/savetask", {.status = 200, .body = std::string(R"({"taskID":")") + kT6 + R"(","taskNumber":0})"});
  TaskCreateResult result = Create({{"name", "x"}}, std::nullopt);
  ASSERT_TRUE(result.Task);
  EXPECT_EQ(result.Task->Number, 6);
  EXPECT_EQ(Sent("GET", std::string("/api/tasks/") + kT6), 1u);
}

TEST_F(TaskCreateTest, ADryRunPlansButSendsNothing) {
  // A dry run plans the properties with their shown names: component "back" is shown as "Backend".
  // No task is created.
  TaskCreateResult result = Create({{"name", "x"}, {"component", "back"}}, "text", true);
  EXPECT_FALSE(result.Task);
  EXPECT_TRUE(result.DryRun);
  ASSERT_EQ(result.Properties.size(), 2u);
  EXPECT_EQ(result.Properties[1].Display, "Backend");
  // Every logged request must be a custom-values lookup. Anything else would be a change sent
  // during a dry run.
  for (const auto& request : portal.Requests())
    EXPECT_TRUE(request.path.find("custom-values") != std::string::npos) << request.method << " " << request.path;
}

// ---- status ----

class TaskStatusTest : public TaskChangeTest {
 protected:
  TaskStatusResult SetStatus(const std::vector<int>& numbers, const TaskStatusRequest& request, bool dry_run = false) {
    std::vector<TaskReference> references;
    // Numbers are passed through as given, so duplicates reach the service unchanged.
    for (int n : numbers) references.push_back(TaskReference::ForNumber(n));
    return TaskStatusService(host, session, warn).SetAsync(kProduct, references, request, dry_run, {});
  }
};

TEST(TaskStatusCheck, UsageErrorsInOrder) {
  auto guid = TaskReference::ForId(*Guid::Parse(kT5));
  auto t = [](int n) { return TaskReference::ForNumber(n); };
  // Builds a request by applying the lambda to a default one, so each case sets only the fields it
  // is about.
  auto with = [](auto&& edit) {
    TaskStatusRequest r;
    edit(r);
    return r;
  };
  struct Case {
    std::vector<TaskReference> references;
    TaskStatusRequest request;
    std::string expected;
  } cases[] = {
      {{}, {}, "Name at least one task by its number (10211 or T10211)."},
      {{t(1), guid}, {}, "Tasks are changed by task number (10211 or T10211), not by id."},
      {{t(1)}, with([](auto& r) { r.Comment = " "; }), "--comment needs text."},
      {{t(1)}, with([](auto& r) { r.ClosedIn = ""; }), "--closed-in needs a version (name or number)."},
      {{t(1)}, with([](auto& r) { r.Worked = "1"; r.AddWorked = "x"; }),
       "Use either --worked (the total hours) or --add-worked (hours on top of the total), not both."},
      {{t(1), t(2)}, with([](auto& r) { r.Worked = "3"; }),
       "The worked time can only be set for one task at a time (it is the total of that task)."},
      {{t(1), t(1)}, with([](auto& r) { r.Worked = "0"; }), ""},
      {{t(1)}, with([](auto& r) { r.Worked = "-1"; }), "'-1' is not a whole number of hours for --worked. Use 3 or 3h."},
      {{t(1)}, with([](auto& r) { r.AddWorked = "1.5"; }),
       "'1.5' is not a whole number of hours for --add-worked. Use 3 or 3h."},
  };
  for (const auto& c : cases) {
    std::string got;
    try {
      TaskStatusService::Check(c.references, c.request);
    } catch (const QueryException& e) {
      got = e.what();
    }
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(TaskStatusTest, OneModifyRequestForSeveralTasks) {
  TaskStatusRequest request;
  request.Status = "progress";
  request.Comment = "  Started \n";
  request.ClosedIn = "4.0";
  // T5 is given twice but sent once. taskIds keeps first-seen order, T5 then T6, and all of it
  // goes in a single request.
  TaskStatusResult result = SetStatus({5, 6, 5}, request);
  std::vector<Json> bodies = Bodies("/api/tasks/modifytask");
  ASSERT_EQ(bodies.size(), 1u);
  // The comment is trimmed and wrapped in <p>. The status "progress" becomes 2, and closed-in 4.0
  // becomes 40 from the values set up in SetUp.
  EXPECT_EQ(bodies[0].dump(),
            std::string(R"({"parameters":{"productId":")") + fake::lookup::kDesktop +
                R"(","statusChange":{"appendToDescription":true,"closedWithVersion":40,"comment":"<p>Started</p>",)"
                R"("newStatus":2},"taskIds":[")" + kT5 + R"(",")" + kT6 + R"("]}})");
  EXPECT_EQ(result.Comment, "Started");
  EXPECT_EQ(result.ClosedIn, "4.0");
  // Two entries, one per distinct task. Status 1 is shown as "New".
  ASSERT_EQ(result.Tasks.size(), 2u);
  EXPECT_EQ(result.Tasks[0].Before, "New");
  EXPECT_EQ(result.Tasks[0].After, "In Progress");
  EXPECT_EQ(result.Tasks[1].ClosedInAfter, "4.0");
  EXPECT_TRUE(result.Tasks[1].Changed());
}

TEST_F(TaskStatusTest, RequirementsAreCheckedBeforeAnythingIsSent) {
  // The test's variable names this attribute as one that makes In Review need a changelog. Both
  // tasks get it.
  const Json needs_changelog = Json::array({{{"attributeID", 10010}}});
  SetTask(0, "taskAttributes", needs_changelog);
  SetTask(1, "taskAttributes", needs_changelog);
  TaskStatusRequest request;
  request.Status = "In Review";
  for (bool dry_run : {false, true}) {
    try {
      // The problems of both tasks are collected into one 400 error, in a dry run and a real run
      // alike, before anything is sent.
      SetStatus({5, 6}, request, dry_run);
      ADD_FAILURE();
    } catch (const ZorvApiException& e) {
      EXPECT_STREQ(e.what(),
                   "Cannot set the status In Review: T5 needs a changelog entry, T6 needs a changelog entry. Add the "
                   "entry in the ZORV first (zorv cannot create changelogs or billing hours yet).");
      EXPECT_EQ(e.StatusCode(), 400);
    }
  }
  // T6 now has a changelog and T5 no longer has the attribute, so the change goes through.
  SetTask(1, "changelogs", Json::array({{{"changelogNumber", 1}, {"title", "Fixed"}}}));
  SetTask(0, "taskAttributes", Json::array());
  EXPECT_EQ(SetStatus({5, 6}, request).Tasks[1].After, "In Review");
  // One POST in total: both failing attempts sent nothing.
  EXPECT_EQ(Sent("POST", "/api/tasks/modifytask"), 1u);
}

TEST_F(TaskStatusTest, WorkedHoursAreAddedToTheTotal) {
  SetTask(0, "workedTime", 5);
  TaskStatusRequest request;
  request.Status = "2";
  request.AddWorked = "2h";
  TaskStatusResult result = SetStatus({5}, request);
  // The 5 hours already worked plus 2h give 7, and the total is what is sent as workedTime.
  EXPECT_EQ(result.Worked, 7);
  EXPECT_EQ(Bodies("/api/tasks/modifytask").at(0)["parameters"]["statusChange"]["workedTime"], 7);
  EXPECT_EQ(result.Tasks[0].WorkedBefore, 5);
  EXPECT_EQ(result.Tasks[0].WorkedAfter, 7);

  // Adding 2 to the largest int would overflow. The service refuses it as an invalid --add-worked
  // value instead of sending a wrapped total.
  SetTask(0, "workedTime", 2147483647);
  try {
    SetStatus({5}, request);
    ADD_FAILURE();
  } catch (const QueryException& e) {
    EXPECT_STREQ(e.what(), "'2h' is not a whole number of hours for --add-worked. Use 3 or 3h.");
  }
}

TEST_F(TaskStatusTest, ForbiddenAndDryRunSendNoChange) {
  TaskStatusRequest request;
  request.Status = "Done";
  TaskStatusResult dry = SetStatus({5, 6}, request, true);
  EXPECT_EQ(dry.Tasks[0].After, "Done");
  // The dry run still reports the planned status, which differs from the current one.
  EXPECT_FALSE(dry.Tasks[0].Before == dry.Tasks[0].After);
  EXPECT_EQ(Sent("POST", "/api/tasks/modifytask"), 0u);

  // One denied claim refuses the single request that covers both tasks. The message names both
  // tasks and states that nothing changed.
  Set("deniedClaims", {"SetTaskStatus"});
  try {
    SetStatus({5, 6}, request);
    ADD_FAILURE();
  } catch (const ZorvApiException& e) {
    EXPECT_STREQ(e.what(),
                 "Could not set the status of T5, T6: You are not allowed to set the status (the claim SetTaskStatus "
                 "is needed). Nothing was changed.");
    EXPECT_EQ(e.StatusCode(), 403);
  }

  TaskStatusRequest without;
  try {
    SetStatus({5}, without);
    ADD_FAILURE();
  } catch (const QueryException& e) {
    // Only the start of the message is fixed. The text after it is not checked.
    EXPECT_EQ(std::string(e.what()).rfind("Which status? Use --to <status>. ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace zorv
