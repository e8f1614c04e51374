/*
 * Tests the task list service against a fake portal seeded with tasks. It covers how the options
 * of a TaskListQuery are merged into the filter sent to the query endpoint, which lookup requests
 * go out and in what order, when usage errors are raised relative to those requests, and how a
 * failed name load turns into a warning. Each listing builds a fresh TaskListService over the
 * shared session, writing warnings into the fixture's list. The request log is cleared after
 * seeding and before each refusal, so the recorded paths show only what the step under test sent.
 */
#include "core/tasks/task_list_service.h"

#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors.h"
#include "core/query/date_filter.h"
#include "fake_portal/task_routes.h"
#include "unit/lookup/portal_session.h"

namespace zorv {
namespace {

using namespace test_support;

// The product of every listing; its id reappears as productId in the query body.
const ResolvedProduct kDesktopProduct{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"};
const char* kQuery = "/api/tasks/query";

class TaskListTest : public PortalSessionTest {
 protected:
  void SetUp() override {
    PortalSessionTest::SetUp();
    fake::tasks::SeedTasks(portal);
    // Seeding goes through the portal too, so the log is cleared to keep seed requests out of
    // Paths().
    portal.ClearLog();
  }

  // The page triple is page, limit and skip: {2, 5, 5} gives skip 5 in the body and Page 2, Limit
  // 5 in the result.
  PagedResult<TaskRow> List(const TaskListQuery& query, PageRequest page = {1, 30, 0},
                            std::optional<std::string> columns = std::nullopt) {
    TaskListService service(session, WarningSink::For(warnings));
    // Select(nullopt) picks the default columns, and the selected columns decide which names are
    // loaded after the query.
    return service.ListAsync(kDesktopProduct, query, page, TaskColumns::Set().Select(columns), {});
  }
  // The message of the usage failure, with the paths the portal saw before it.
  std::string Refusal(const TaskListQuery& query) {
    portal.ClearLog();
    try {
      List(query);
      return "(listed)";
    } catch (const QueryException& e) {
      std::string paths;
      // Only the last path segment is kept, so " list" means some list lookup ran before the
      // failure and " query" means the query itself was sent.
      for (const auto& r : portal.Requests()) paths += " " + r.path.substr(r.path.rfind('/') + 1);
      return std::string(e.what()) + " |" + paths;
    }
  }
  std::string Paths() const {
    std::string paths;
    for (const auto& r : portal.Requests()) paths += r.path + " ";
    return paths;
  }

  WarningList warnings;
};

TEST_F(TaskListTest, NoOptionsSendsTheDefaultFilterAndLoadsTheDefaultColumnsNames) {
  PagedResult<TaskRow> page = List({});
  // With no options, the filter holds only the four defaults, and take and skip come from the page
  // triple.
  EXPECT_EQ(LastBody(kQuery).dump(),
            R"({"filter":{"noDeveloperAssigned":false,"showLinkedTasks":false,"type":"All","withoutTB":false},)"
            R"("productId":")" + std::string(fake::lookup::kDesktop) +
                R"(","querySettings":{"skip":0,"sorts":[],"take":30}})");
  // The query, then the user names of the page, then the statuses.
  EXPECT_EQ(Paths(), "/api/tasks/query /api/users/list /api/customization/custom-values/list ");
  ASSERT_EQ(page.Items.size(), 30u);
  // The seed holds 45 tasks, so the first page of 30 is full and reports the whole total.
  EXPECT_EQ(page.Total, 45);
  const auto& columns = TaskColumns::Set().Select(std::nullopt);
  // Returns "?" only for a key outside the default columns, so an empty string below means the
  // column exists but the cell is empty.
  auto cell = [&](const TaskRow& row, const char* key) {
    for (const auto& c : columns)
      if (c.Key == key) return c.Text(row);
    return std::string("?");
  };
  EXPECT_EQ(cell(page.Items[0], "number"), "T10001");
  EXPECT_EQ(cell(page.Items[0], "status"), "In Progress");
  EXPECT_EQ(cell(page.Items[0], "developer"), "Ada Lovelace");
  EXPECT_EQ(cell(page.Items[1], "supporter"), "");
  EXPECT_TRUE(warnings.Items.empty());
}

// Raw FilterJson fields form the base and named options overwrite them. "in prog" replaces status
// [10] with id 2, "Prio3" and "2" become [3,2], "@me" becomes the signed-in user's id, and the
// taskboard name becomes its id, which removes withoutTB. A single search moves to the top-level
// search field and drops searchInEverything. Untouched raw fields such as grouping and
// noDeveloperAssigned remain.
TEST_F(TaskListTest, OptionsOverwriteTheRawFilterAndLookUpNamesInOrder) {
  TaskListQuery query;
  query.FilterJson =
      R"({"status":[10],"noDeveloperAssigned":true,"withoutTB":true,"searchInEverything":["x"],"grouping":["raw"]})";
  query.Status = {"in prog"};
  query.Search = {"Login"};
  query.Taskboard = "Sprint 1";
  query.Priority = {"Prio3", "2"};
  query.Developer = {"@me"};
  query.CreatedBefore = DateTimeOffset::Parse("2026-06-01T00:00:00Z");
  query.Sort = {"-number"};
  // Only number and name are shown, so no user or status names are loaded after the query.
  PagedResult<TaskRow> page = List(query, {2, 5, 5}, "number,name");
  const fake::Json body = LastBody(kQuery);
  EXPECT_EQ(body["filter"].dump(),
            R"({"developer":["2f1c6a1e-0f0b-4d9e-9a7e-0a1b2c3d4e01"],"grouping":["raw"],"noDeveloperAssigned":true,)"
            R"("prio":[3,2],"showLinkedTasks":false,"status":[2],"taskBoard":"b0a4d000-0000-4000-8000-000000000001",)"
            R"("type":"All"})");
  EXPECT_EQ(body["search"], "Login");
  // A leading minus on a sort key means descending, and the key number maps to the TaskNumber
  // property.
  EXPECT_EQ(body["querySettings"]["sorts"].dump(), R"([{"direction":"Descending","propertyName":"TaskNumber"}])");
  EXPECT_EQ(body["querySettings"]["where"].size(), 1u);
  // CreatedBefore becomes a single where clause comparing with LessThanOrEqual, so the given time
  // itself is included.
  EXPECT_EQ(body["querySettings"]["where"][0]["operator"], "LessThanOrEqual");
  EXPECT_EQ(body["querySettings"]["skip"], 5);
  // Lookups one after another, then the query; number and name need no names afterwards.
  EXPECT_EQ(Paths(), "/api/customization/custom-values/list /api/auth/me /api/tasks/taskboards/list /api/tasks/query ");
  EXPECT_EQ(page.Page, 2);
  EXPECT_EQ(page.Limit, 5);
}

// NoTaskboard removes a raw taskBoard and sets withoutTB instead; NoDeveloper sets
// noDeveloperAssigned.
TEST_F(TaskListTest, SingleSearchDropsTheRawSearchListAndNoTaskboardClearsTheBoard) {
  TaskListQuery query;
  query.FilterJson = R"({"searchInEverything":["x"],"taskBoard":"b0a4d000-0000-4000-8000-000000000001"})";
  query.Search = {"a"};
  query.NoTaskboard = true;
  query.NoDeveloper = true;
  List(query, {1, 30, 0}, "number");
  const fake::Json filter = LastBody(kQuery)["filter"];
  EXPECT_FALSE(filter.contains("searchInEverything"));
  EXPECT_FALSE(filter.contains("taskBoard"));
  EXPECT_EQ(filter["withoutTB"], true);
  EXPECT_EQ(filter["noDeveloperAssigned"], true);

  // With several searches, the first becomes the top-level search and the rest go to
  // searchInEverything in their order.
  query = {};
  query.Search = {"a", "b", "c"};
  List(query, {1, 30, 0}, "number");
  EXPECT_EQ(LastBody(kQuery)["search"], "a");
  EXPECT_EQ(LastBody(kQuery)["filter"]["searchInEverything"].dump(), R"(["b","c"])");
}

// Each refusal is compared with the paths sent before it. Checks on the text alone (match, filter
// JSON, modify request) fail with no request at all. The taskboard conflict and a bad priority
// fail after one list lookup, a bad sort fails after the filter's lookups, and an invalid regex
// only once the query has been sent.
TEST_F(TaskListTest, UsageFailuresComeAtTheirStep) {
  // Builds each query from a default one, so a case sets only the fields it tests.
  auto with = [](auto&& change) {
    TaskListQuery q;
    change(q);
    return q;
  };
  // An empty Match is refused before the status lookup, even though Status would need one.
  EXPECT_EQ(Refusal(with([](auto& q) { q.Match = ""; q.Status = {"New"}; })),
            "--match needs a regular expression; leave the option out for no regex filter. |");
  EXPECT_EQ(Refusal(with([](auto& q) { q.Match = std::string(1001, 'a'); })),
            "--match is too long: 1001 characters, at most 1000 are allowed. |");
  EXPECT_EQ(Refusal(with([](auto& q) { q.FilterJson = "[]"; })),
            "--filter-json must be a JSON object, for example {\"status\":[10],\"noDeveloperAssigned\":true}. |");
  EXPECT_EQ(Refusal(with([](auto& q) { q.Taskboard = "Sprint 1"; q.NoTaskboard = true; q.Status = {"New"}; })),
            "Use either --taskboard or --no-taskboard, not both. | list");
  // The component lookup runs before priority '6' is rejected, which is why one list request
  // precedes the message.
  EXPECT_EQ(Refusal(with([](auto& q) { q.Priority = {"6"}; q.Component = {"Backend"}; })),
            "Invalid priority '6' for --priority. Use 0 to 5 (or Prio0 to Prio5) or none. | list");
  EXPECT_EQ(Refusal(with([](auto& q) { q.ModifyRequest = "must"; q.Priority = {"none"}; })),
            "Unknown modify request type 'must'. Known: must-be-in. |");
  // A bad sort key fails after the filter's lookups, before the query.
  const std::string sort = Refusal(with([](auto& q) { q.Sort = {"size"}; q.Status = {"New"}; }));
  EXPECT_NE(sort.find("'size'"), std::string::npos) << sort;
  // Only the tail is compared exactly; of the rest, only the quoted key is checked.
  EXPECT_EQ(sort.substr(sort.size() - 7), " | list") << sort;
  EXPECT_EQ(Refusal(with([](auto& q) { q.Match = "("; })), "--match: The regular expression is invalid. | query");
}

TEST_F(TaskListTest, PriorityAndModifyRequestNotations) {
  // Notations are trimmed and case-insensitive and may have leading zeros: "PRIO05" gives 5. none
  // and NoPriority both give 99. Out-of-range numbers, a sign, a bare "prio" and an inner space
  // are refused.
  const std::pair<std::string, std::string> priorities[] = {
      {"none", "99"}, {"NoPriority", "99"}, {" prio3 ", "3"}, {"PRIO05", "5"}, {"0", "0"},
      {"6", "bad"},   {"-1", "bad"},        {"prio", "bad"},  {"Prio 3", "bad"}};
  for (const auto& [value, expected] : priorities) {
    std::string got;
    try {
      // to_string makes the parsed number comparable with the table, and "bad" stands for a
      // refusal whose message the catch checks.
      got = std::to_string(TaskPriority::Parse(value, "--priority"));
    } catch (const QueryException& e) {
      got = "bad";
      EXPECT_EQ(std::string(e.what()), "Invalid priority '" + value + "' for --priority. Use 0 to 5 (or Prio0 to Prio5) or none.");
    }
    EXPECT_EQ(got, expected) << value;
  }
  EXPECT_EQ(TaskPriority::EnumName(99), "NoPriority");
  EXPECT_EQ(TaskPriority::EnumName(4), "Prio4");
  // Modify request types match case-insensitively and with or without dashes.
  for (const char* text : {"must-be-in", "MUST-BE-IN", "mustbein"})
    EXPECT_EQ(TaskListService::ParseModifyRequest(text), models::TaskModifyRequestType::MustBeIn);
  // 1000 characters is the largest accepted Match; the previous test refuses 1001.
  EXPECT_EQ(TaskListService::CheckMatch(std::string(1000, 'x')).size(), 1000u);
}

// A failing user list costs one warning that quotes the status and the portal's title, while the
// page itself is still returned.
TEST_F(TaskListTest, AFailingUserListIsOneWarningAndThePageStays) {
  portal.Enqueue("POST", "/api/users/list", {.status = 500, .body = R"({"title":"Boom"})"});
  PagedResult<TaskRow> page = List({}, {2, 20, 20});
  ASSERT_EQ(page.Items.size(), 20u);
  // Page 2 with limit 20 skips 20 rows, so it starts at the 21st seeded task.
  EXPECT_EQ(page.Items.front().Task.TaskNumber, 10021);
  EXPECT_EQ(warnings.Items, (std::vector<std::string>{
                                "Could not load the user names (ZORV API 500: Boom); those cells stay empty."}));
  const auto columns = TaskColumns::Set().Select(std::nullopt);
  // Index 6 is the developer column of the default selection, so this check depends on the default
  // column order.
  EXPECT_TRUE(columns[6].Json(page.Items[0]).is_null());  // developer
}

// An empty object answer yields no rows and no total; with only the number column, no names are
// loaded afterwards.
TEST_F(TaskListTest, AnAnswerWithoutRowsOrTotalIsAnEmptyPage) {
  portal.Enqueue("POST", kQuery, {.body = "{}"});
  PagedResult<TaskRow> page = List({}, {1, 30, 0}, "number");
  EXPECT_TRUE(page.Items.empty());
  EXPECT_FALSE(page.Total.has_value());
}

}  // namespace
}  // namespace zorv
