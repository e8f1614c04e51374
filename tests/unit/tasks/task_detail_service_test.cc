/*
 * Loads of one task's details run against the fake portal. The fixture seeds tasks and clears the
 * request log, then Load turns a reference and a field list into columns and calls LoadAsync. The
 * tests check which requests a field list causes, that the further loads run at the same time,
 * that each failing part gives one warning while the rest is kept, the fallbacks for a
 * description, the limits, the errors for a missing task, and cancellation.
 */
#include "core/tasks/task_detail_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "api/errors.h"
#include "core/tasks/task_detail_columns.h"
#include "fake_portal/task_routes.h"
#include "unit/lookup/portal_session.h"

namespace zorv {
namespace {

using namespace test_support;
using fake::tasks::TaskId;

const ResolvedProduct kDesktop{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"};
// The id of the seeded task with number kRichNumber. Tests use it to build the paths of that
// task's parts.
const std::string kRich = TaskId(fake::tasks::kRichNumber);
// Every request of a load after the task record.
const char* kSecondary =
    "(POST /api/customization/custom-values/list|POST /api/users/list|GET /api/tasks/[0-9a-f-]+/"
    "(description|history|links)|POST /api/tasks/[0-9a-f-]+/attachments|POST /api/billing-hours/list)";

class TaskDetailTest : public PortalSessionTest {
 protected:
  void SetUp() override {
    PortalSessionTest::SetUp();
    fake::tasks::SeedTasks(portal);
    // Seeding logs requests too. Clearing the log makes counts start with the load.
    portal.ClearLog();
  }

  TaskDetail Load(const std::string& reference, std::optional<std::string> fields, int limit = 30,
                  const CancellationToken& cancel = {}, const ResolvedProduct& product = kDesktop) {
    TaskDetailService service(portal.BaseUrl() + "//", session, WarningSink::For(warnings));
    // With no field list no column is chosen at all. Otherwise Select takes a comma list or "all".
    const auto chosen = fields ? TaskDetailColumns::Set().Select(fields) : std::vector<Column<TaskDetail>>{};
    return service.LoadAsync(product, TaskReference::Parse(reference), chosen, limit, cancel);
  }
  std::vector<std::string> SortedWarnings() {
    std::vector<std::string> items = warnings.Items;
    // Parts load in parallel, so warnings arrive in any order and are sorted before comparing.
    std::sort(items.begin(), items.end());
    return items;
  }
  static std::string Field(const TaskDetail& d, const char* key) {
    for (const auto& c : TaskDetailColumns::Set().Columns())
      if (c.Key == key) return c.Text(d);
    // "?" for an unknown key makes a mistyped key fail visibly.
    return "?";
  }

  WarningList warnings;
};

TEST_F(TaskDetailTest, ANarrowFieldListSendsOnlyTheRecordWithEveryIncludeFalse) {
  TaskDetail d = Load("T10211", "created,priority,estimate");
  ASSERT_EQ(portal.Requests().size(), 1u);
  const fake::LoggedRequest request = portal.Requests()[0];
  EXPECT_EQ(request.path, "/api/tasks/by-number/10211");
  for (const char* flag : {"IncludePersons", "IncludeCustomers", "IncludeTaskboardAssignments", "IncludeTaskAttributes",
                           "IncludeBillingHours", "IncludeChangelogs"}) {
    auto it = request.params.find(flag);
    ASSERT_NE(it, request.params.end()) << flag;
    EXPECT_EQ(it->second, "false") << flag;
  }
  EXPECT_EQ(request.params.find("ProductId")->second, fake::lookup::kDesktop);
  // Seven parameters: the six Include flags and ProductId.
  EXPECT_EQ(request.params.size(), 7u);
  EXPECT_EQ(Field(d, "priority"), "Prio2");
  EXPECT_EQ(Field(d, "estimate"), "8 h");
  EXPECT_EQ(Field(d, "created"), "2026-05-04 08:15");
  EXPECT_EQ(d.Url, portal.BaseUrl() + "/task/10211?productId=" + fake::lookup::kDesktop);
  EXPECT_TRUE(d.Creator.empty());  // not asked for
  EXPECT_TRUE(warnings.Items.empty());
}

TEST_F(TaskDetailTest, AnEmptyFieldListReadsTheRecordAloneById) {
  // A reference by id with no fields and a limit of 0 gives one GET by id and no description.
  TaskDetail d = Load(kRich, std::nullopt, 0);
  ASSERT_EQ(portal.Requests().size(), 1u);
  EXPECT_EQ(portal.Requests()[0].path, "/api/tasks/" + kRich);
  EXPECT_EQ(d.Id->ToString(), kRich);
  EXPECT_EQ(d.Number, 10211);
  EXPECT_EQ(d.Name, "Login fails after the update");
  EXPECT_FALSE(d.Description.has_value());
}

TEST_F(TaskDetailTest, EveryFieldLoadsEveryPartAtOnce) {
  // The gate opens only when all fifteen further loads wait at the portal together.
  portal.HoldRequests(kSecondary, 15, std::chrono::seconds(20));
  TaskDetail d = Load("10211", "all", 3);
  EXPECT_TRUE(portal.GateReached()) << "the further loads did not run at the same time";
  // The task record plus the 15 further loads.
  EXPECT_EQ(portal.Requests().size(), 16u);
  EXPECT_TRUE(warnings.Items.empty()) << warnings.Items.front();

  const std::pair<const char*, std::string> fields[] = {
      {"status", "In Progress"},
      {"type", "Bug"},
      {"component", "Backend"},
      {"department", "Support"},
      {"severity", "High"},
      {"operating-system", "Windows 11"},
      {"reproduction-sql-server", "SQL 2022"},
      {"version", "1.2"},
      {"closed-in", "1.3"},
      {"creator", "Ada Lovelace"},     // embedded
      {"developer", "Grace Hopper"},   // by id
      {"supporter", "aturing"},        // embedded user name
      {"responsible", "Kim Park"},     // by id
      {"modifier", "Grace Hopper"},    // embedded with an empty name
      {"customers", "Cu12 - Acme Corp\nCu14 - Globex Corporation"},
      {"taskboards", "TB1 - Sprint 1 (Doing)"},
      {"attributes", "Urgent: call back soon\nCustomer waiting"},
      {"description", "After the update the login fails.\n- Open the app\n- Sign in\n"
                      "See the incident (https://status.example.com/incident)."},
      {"internal", "no"},
      {"pull-request", "417"},
  };
  for (const auto& [key, text] : fields) EXPECT_EQ(Field(d, key), text) << key;
  EXPECT_EQ(d.AttributeIds, (std::vector<int>{80, 81, 99}));
  EXPECT_EQ(d.HistoryTotal, fake::tasks::kHistoryCount);
  EXPECT_EQ(d.CommentsTotal, fake::tasks::kCommentCount);
  ASSERT_EQ(d.History.size(), 3u);
  EXPECT_EQ(d.History.back().Text, "Status 13");
  ASSERT_EQ(d.Comments.size(), 3u);
  EXPECT_EQ(d.Comments.front().Text, "Comment 6");
  EXPECT_EQ(d.Comments.back().Text, "Comment 12");
  ASSERT_EQ(d.Links.size(), 2u);
  EXPECT_EQ(d.Links[0].Status, "New");
  EXPECT_EQ(d.Links[1].Status, "");
  EXPECT_EQ(d.Links[1].Name, "Login task 2");
  ASSERT_EQ(d.Attachments.size(), 2u);
  EXPECT_EQ(d.Attachments[1].Name, "log.txt");
  ASSERT_EQ(d.Billing.size(), 2u);
  EXPECT_EQ(d.Billing[0].Number, 501);  // oldest first
  EXPECT_FALSE(d.Billing[0].BillingRelevant);
  ASSERT_EQ(d.Changelogs.size(), 1u);
  EXPECT_EQ(d.Changelogs[0].Text, "After the update\nthe login works.");
  ASSERT_EQ(d.TimeEntries.size(), 3u);
  EXPECT_EQ(d.TimeEntries[0].Number, 603);  // newest first
  EXPECT_EQ(d.TimeTotal, 3);
  // Several person fields need names, but the users list is asked for only once.
  EXPECT_EQ(portal.Count("POST", "/api/users/list"), 1u);
}

TEST_F(TaskDetailTest, EachFailingPartIsOneWarningAndTheRestStays) {
  // Each enqueued error replaces the next answer on its path.
  for (const char* part : {"/description", "/links"})
    portal.Enqueue("GET", "/api/tasks/" + kRich + part, {.status = 500, .body = R"({"title":"Down"})"});
  portal.Enqueue("POST", "/api/tasks/" + kRich + "/attachments", {.status = 503, .body = R"({"title":"Busy"})"});
  portal.Enqueue("POST", "/api/users/list", {.status = 403, .body = R"({"title":"No"})"});
  TaskDetail d = Load("T10211", "all", 30);
  EXPECT_EQ(SortedWarnings(),
            (std::vector<std::string>{
                "Could not load the attachments (ZORV API 503: Busy); they are left out.",
                "Could not load the description (ZORV API 500: Down); the short text of the task is shown.",
                "Could not load the links (ZORV API 500: Down); they are left out.",
                "Could not load the user names (ZORV API 403: No); those fields stay empty."}));
  // The description falls back to the task's short text. The developer, known only by id, stays
  // empty because the users list failed. The embedded creator is kept.
  EXPECT_EQ(d.Description, "Login fails after the update.");
  EXPECT_TRUE(d.Links.empty());
  EXPECT_TRUE(d.Attachments.empty());
  EXPECT_EQ(d.Developer, "");
  EXPECT_EQ(d.Creator, "Ada Lovelace");
  EXPECT_EQ(d.History.size(), static_cast<size_t>(fake::tasks::kHistoryCount));
  EXPECT_EQ(d.Status, "In Progress");
}

TEST_F(TaskDetailTest, AFailingNameListAndTimeOverTheLimitWarn) {
  portal.Enqueue("POST", "/api/customization/custom-values/list", {.status = 500, .body = R"({"title":"X"})"});
  // A limit of 2 with 3 time records keeps the newest two and warns. A failed custom-values lookup
  // leaves the status empty.
  TaskDetail d = Load("T10211", "status,time", 2);
  EXPECT_EQ(SortedWarnings(),
            (std::vector<std::string>{
                "Could not load the Status names (ZORV API 500: X); those fields stay empty.",
                "The task has 3 time records; showing the newest 2. Use 'zorv tasks time list' to page through all of "
                "them."}));
  EXPECT_EQ(d.Status, "");
  ASSERT_EQ(d.TimeEntries.size(), 2u);
  EXPECT_EQ(d.TimeEntries[1].Number, 602);
  // The total still counts all three records.
  EXPECT_EQ(d.TimeTotal, 3);
}

TEST_F(TaskDetailTest, ADescriptionWithoutTextFallsBackToTheShortTexts) {
  const std::string path = "/api/tasks/" + kRich + "/description";
  const std::pair<std::string, std::string> cases[] = {
      {R"({"content":")" + fake::Base64("<p> </p>") + R"(","plainTextFallback":" short\r\ntext "})", "short\ntext"},
      {R"({"content":")" + fake::Base64("<br><script>x</script>") + R"("})", "Login fails after the update."},
      {R"({"content":"not base64!","plainTextFallback":"ignored"})", "Login fails after the update."},
      {R"({"content":")" + fake::Base64("<p>caf\xC3</p>") + R"("})", "caf\xEF\xBF\xBD"},
  };
  for (const auto& [answer, description] : cases) {
    portal.Enqueue("GET", path, {.body = answer});
    EXPECT_EQ(Load("T10211", "description").Description, description) << answer;
  }
  EXPECT_TRUE(warnings.Items.empty());
}

TEST_F(TaskDetailTest, ALimitOfZeroKeepsTheTotals) {
  // A limit of 0 empties the lists, but the totals from the record remain.
  TaskDetail d = Load("T10211", "comments,history", 0);
  EXPECT_TRUE(d.History.empty());
  EXPECT_TRUE(d.Comments.empty());
  EXPECT_EQ(d.HistoryTotal, fake::tasks::kHistoryCount);
  EXPECT_EQ(d.CommentsTotal, fake::tasks::kCommentCount);
}

TEST_F(TaskDetailTest, AMissingTaskNamesTheProduct) {
  auto message = [&](const std::string& reference, const ResolvedProduct& product) {
    try {
      Load(reference, "status", 30, {}, product);
      return std::string("(loaded)");
    } catch (const ZorvApiException& e) {
      EXPECT_EQ(e.StatusCode(), 404);
      EXPECT_FALSE(e.RequiresLogin());
      return std::string(e.what());
    }
  };
  // A number without T is still shown as T20001. When the product has no name, its id is used in
  // the message. Every case is a 404 that needs no login.
  EXPECT_EQ(message("T99", kDesktop), "Task T99 was not found in product Calveen Desktop.");
  EXPECT_EQ(message("20001", kDesktop), "Task T20001 was not found in product Calveen Desktop.");
  const ResolvedProduct by_id{kDesktop.Id, std::nullopt};
  EXPECT_EQ(message(TaskId(99), by_id),
            "Task " + TaskId(99) + " was not found in product " + std::string(fake::lookup::kDesktop) + ".");
  EXPECT_TRUE(warnings.Items.empty());
}

TEST_F(TaskDetailTest, ARecordWithoutIdFailsForANumber) {
  // A record found by number but without taskID cannot be loaded.
  portal.Enqueue("GET", "/api/tasks/by-number/10211", {.body = R"({"taskNumber":10211})"});
  try {
    Load("T10211", "status");
    ADD_FAILURE() << "loaded";
  } catch (const ZorvApiException& e) {
    EXPECT_STREQ(e.what(), "The ZORV sent task T10211 without an identifier.");
  }
}

TEST_F(TaskDetailTest, CancellationEndsTheLoadWithoutWarnings) {
  // Up to 100 held requests means none is released by count. The load waits until all 15 are held,
  // then it is cancelled.
  portal.HoldRequests(kSecondary, 100, std::chrono::seconds(20));
  CancellationSource source;
  auto load = std::async(std::launch::async, [&] { return Load("T10211", "all", 30, source.Token()); });
  ASSERT_TRUE(portal.WaitForHeld(15, std::chrono::seconds(20)));
  source.Cancel();
  // The cancellation surfaces as OperationCancelled rather than as warnings about the parts.
  EXPECT_THROW(load.get(), OperationCancelled);
  // Opening the gate releases the held requests so they do not stay blocked after the test.
  portal.OpenGate();
  EXPECT_TRUE(warnings.Items.empty()) << warnings.Items.front();
}

}  // namespace
}  // namespace zorv
