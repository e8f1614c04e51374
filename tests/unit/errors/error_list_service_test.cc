/*
 * Drives ErrorListService against a fake portal and checks the list request it builds from an
 * ErrorListQuery, a page request and a column selection. Options replace the matching properties
 * of the filter JSON one by one, dates become ordered where clauses, and usage errors stop the
 * work before any list request. The tests also cover resolving a task by id or by number, fetching
 * custom-value names only for columns that show them, a failed name load turning into a warning,
 * and reading totals, rows and developers from the answer.
 */
#include "core/errors/error_list_service.h"

#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors.h"
#include "fake_portal/task_routes.h"
#include "unit/lookup/portal_session.h"
#include "fake_portal/error_routes.h"

namespace zorv {
namespace {

using namespace test_support;

using fake::errors::kErrors;
using fake::errors::kCustomValues;

class ErrorListServiceTest : public PortalSessionTest {
 protected:
  // With the default page {2, 25, 25}, the body carries skip 25 and take 25.
  PagedResult<ErrorRow> List(const ErrorListQuery& query, const std::optional<std::string>& columns = std::nullopt,
                             PageRequest page = {2, 25, 25}) {
    ErrorListService service(session, WarningSink::For(warnings));
    return service.ListAsync(product, query, page, ErrorColumns::Set().Select(columns), {});
  }
  // QueryException becomes "usage: " and ZorvApiException "api: "; any other exception propagates.
  std::string Failure(const ErrorListQuery& query) {
    try {
      List(query);
      return "no failure";
    } catch (const QueryException& e) {
      return std::string("usage: ") + e.what();
    } catch (const ZorvApiException& e) {
      return std::string("api: ") + e.what();
    }
  }
  // The paths of the requests sent, in order.
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    // Path of each request, with the custom-value type appended after "?" when a type parameter is
    // sent.
    for (const auto& request : portal.Requests()) paths.push_back(request.path + (request.params.count("type") ? "?" + request.params.find("type")->second : ""));
    return paths;
  }

  ResolvedProduct product{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"};
  WarningList warnings;
};

TEST_F(ErrorListServiceTest, OptionsOverrideTheFilterJsonFieldByFieldWithDateClausesInOrder) {
  ErrorListQuery query;
  // The JSON sets status, customer, debug versions, reportsFromVersion and the listing type. The
  // options below replace status and the listing type and add priority, developer, error number
  // and minimum reports, while customer and the other two stay as given.
  query.FilterJson =
      R"({"status":["New"],"customer":["c0ffee00-0000-4000-8000-000000000014"],"includeReportDebugVersions":true,"reportsFromVersion":520,"errorsListingType":"Mine"})";
  query.Statuses = {"fixed"};
  query.Scope = models::ApplicationErrorsListingType::Unassigned;
  query.Priorities = {1, 3};
  // "@me" is sent as the fake's current user id in the developer list.
  query.Developers = {"@me"};
  query.Search = "Null";
  query.Sort = {"reports:desc"};
  query.ErrorNumber = 90;
  query.ReportsMin = 2;
  // 02:00 at +02:00 is midnight UTC, sent with seven fraction digits and Z as the first where
  // clause.
  query.CreatedAfter = DateTimeOffset::Parse("2026-06-01T02:00:00+02:00");
  query.ModifiedBefore = DateTimeOffset::Parse("2026-06-30T00:00:00Z");
  List(query);

  const fake::Json body = LastBody(kErrors);
  EXPECT_EQ(body["filter"].dump(),
            R"({"customer":["c0ffee00-0000-4000-8000-000000000014"],"developer":[")" + std::string(fake::lookup::kAda) +
                R"("],"errorId":90,"errorsListingType":"Unassigned","includeReportDebugVersions":true,"priority":[1,3],"reportCountFrom":2,"reportsFromVersion":520,"status":["Fixed"]})");
  EXPECT_EQ(body["productId"], fake::lookup::kDesktop);
  EXPECT_EQ(body["search"], "Null");
  EXPECT_EQ(body["includeErrorUserAssignments"], true);  // the default columns show the developers
  EXPECT_EQ(body["includeUser"], false);
  const fake::Json settings = body["querySettings"];
  EXPECT_EQ(settings["skip"], 25);
  EXPECT_EQ(settings["take"], 25);
  // "reports:desc" becomes ReportCount, Descending.
  EXPECT_EQ(settings["sorts"].dump(), R"([{"direction":"Descending","propertyName":"ReportCount"}])");
  ASSERT_EQ(settings["where"].size(), 2u);
  EXPECT_EQ(settings["where"][0]["field"], "CreationTime");
  EXPECT_EQ(settings["where"][0]["operator"], "GreaterThanOrEqual");
  EXPECT_EQ(settings["where"][0]["value"]["stringValue"], "2026-06-01T00:00:00.0000000Z");
  EXPECT_EQ(settings["where"][1]["field"], "Modified");
  EXPECT_EQ(settings["where"][1]["operator"], "LessThanOrEqual");
  // Neither component nor version names are needed by the default columns.
  EXPECT_EQ(portal.Count("POST", kCustomValues), 0u);
}

TEST_F(ErrorListServiceTest, AbsentOptionsKeepTheJsonAndRepeatedValuesStay) {
  ErrorListQuery query;
  query.FilterJson = R"({"includeReportDebugVersions":true,"errorsListingType":"Mine","statusNot":["Closed"]})";
  // Two spellings of one status both map to InProgress, and both are kept instead of being merged.
  query.Statuses = {"In Progress", "in-progress"};
  // Only the number column is selected, so developer assignments are not requested.
  List(query, "number");
  const fake::Json body = LastBody(kErrors);
  EXPECT_EQ(body["filter"]["status"].dump(), R"(["InProgress","InProgress"])");
  EXPECT_EQ(body["filter"]["statusNot"].dump(), R"(["Closed"])");
  EXPECT_EQ(body["filter"]["errorsListingType"], "Mine");
  EXPECT_EQ(body["filter"]["includeReportDebugVersions"], true);
  EXPECT_EQ(body["includeErrorUserAssignments"], false);
  // Without date options the query settings have no where clauses.
  EXPECT_FALSE(body["querySettings"].contains("where"));
}

TEST_F(ErrorListServiceTest, UsageErrorsOfTheFilterComeBeforeTheListRequest) {
  struct Case {
    std::function<void(ErrorListQuery&)> set;
    std::string failure;
  } cases[] = {
      {[](ErrorListQuery& q) { q.Match = ""; },
       "usage: --match needs a regular expression; leave the option out for no regex filter."},
      {[](ErrorListQuery& q) { q.Match = std::string(1001, 'a'); },
       "usage: --match is too long: 1001 characters, at most 1000 are allowed."},
      {[](ErrorListQuery& q) { q.Types = {"exception", "crash"}; },
       "usage: No value 'crash' for --type. Known: exception, script-exception, plugin-exception, "
       "external-source-exception, database-error."},
      {[](ErrorListQuery& q) { q.FilterJson = R"({"taskId":"x"})"; }, "usage: --filter-json: unknown property 'taskId'."},
      {[](ErrorListQuery& q) { q.Task = "X1"; },
       "usage: 'X1' is not a task. Use the task number (10211 or T10211) or the id of the task."},
      {[](ErrorListQuery& q) { q.Sort = {"developer"}; },
       "usage: Cannot sort by 'developer'. Sortable fields: number, status, type, exception, reports, users, priority, "
       "dev-priority, component, fixed-in, implement-in, created, modified."},
  };
  // Each case sets one bad option, and only after all of them does the check confirm that no list
  // request went out.
  for (const auto& c : cases) {
    ErrorListQuery query;
    c.set(query);
    EXPECT_EQ(Failure(query), c.failure);
  }
  EXPECT_EQ(portal.Count("POST", kErrors), 0u);

  ErrorListQuery longest;
  // 999 bytes of "a" plus a two-byte UTF-8 sequence make 1001 bytes, yet exactly the 1000-unit
  // limit, so the pattern passes and is sent unchanged as regex.
  longest.Match = std::string(999, 'a') + "\xc3\xa4";  // 1000 UTF-16 units
  List(longest);
  EXPECT_EQ(LastBody(kErrors)["filter"]["regex"], longest.Match);
}

TEST_F(ErrorListServiceTest, ARejectedPatternIsAUsageErrorInThePortalsWords) {
  // With a pattern set, the 400 becomes a usage error quoting the portal's detail; without one,
  // the next 400 stays an API error.
  portal.Enqueue("POST", kErrors, {.status = 400, .body = R"({"title":"Bad Request","detail":"Invalid regular expression"})"});
  ErrorListQuery query;
  query.Match = "(";
  EXPECT_EQ(Failure(query), "usage: --match: Invalid regular expression");

  portal.Enqueue("POST", kErrors, {.status = 400, .body = R"({"title":"Bad Request","detail":"Invalid filter"})"});
  EXPECT_EQ(Failure({}), "api: ZORV API 400: Invalid filter");
}

TEST_F(ErrorListServiceTest, TaskOptionByIdSendsNoTaskRequest) {
  ErrorListQuery query;
  // An upper-case id is sent lower-cased, and only the list request goes out.
  query.Task = "9D3B7C1A-2E4F-4A6B-8C0D-1E2F3A4B5C6D";
  List(query, "number");
  EXPECT_EQ(LastBody(kErrors)["filter"]["taskId"], "9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d");
  EXPECT_EQ(Paths(), std::vector<std::string>{kErrors});
}

TEST_F(ErrorListServiceTest, TaskOptionByNumberLoadsOnlyTheTaskRecordFirst) {
  fake::tasks::SeedTasks(portal, 0);
  ErrorListQuery query;
  // Lower-case "t" is accepted, and the task is fetched through the by-number route before the
  // list.
  query.Task = "t10211";
  List(query, "number");
  EXPECT_EQ(Paths(), (std::vector<std::string>{"/api/tasks/by-number/10211", kErrors}));
  EXPECT_EQ(LastBody(kErrors)["filter"]["taskId"], fake::tasks::TaskId(10211));

  portal.ClearLog();
  // An unknown number ends with a usage error naming the product, before any list request.
  query.Task = "T999";
  EXPECT_EQ(Failure(query), "usage: --task: Task T999 was not found in product Calveen Desktop.");
  EXPECT_EQ(portal.Count("POST", kErrors), 0u);
}

TEST_F(ErrorListServiceTest, NamesOnlyForTheirColumnsAndAFailedListIsAWarning) {
  Seed("customValues", {{"Component", fake::Json::array({{{"integer", 4}, {"value", "Login"}}})},
                        {"Version", fake::Json::array({{{"integer", 12}, {"value", "1.2"}}})}});
  // Only component is shown, so only the Component names are requested, after the list.
  PagedResult<ErrorRow> page = List({}, "number,component", {1, 25, 0});
  EXPECT_EQ(Paths(), (std::vector<std::string>{kErrors, std::string(kCustomValues) + "?Component"}));
  ASSERT_EQ(page.Items.size(), 1u);
  const auto columns = ErrorColumns::Set().Select("number,component");
  EXPECT_EQ(columns[1].Text(page.Items[0]), "Login");
  EXPECT_TRUE(warnings.Items.empty());

  portal.ClearLog();
  // The implement-in column needs the version names; the 503 leaves its cell empty and adds
  // exactly one warning.
  portal.Enqueue("POST", kCustomValues, {.status = 503, .body = R"({"title":"Unavailable"})"});
  page = List({}, "implement-in", {1, 25, 0});
  EXPECT_EQ(ErrorColumns::Set().Select("implement-in")[0].Text(page.Items[0]), "");
  ASSERT_EQ(warnings.Items.size(), 1u);
  EXPECT_EQ(warnings.Items[0], "Could not load the versions names (ZORV API 503: Unavailable); those cells stay empty.");
}

TEST_F(ErrorListServiceTest, RowsTotalsAndDevelopers) {
  // Developers are read from each assignment's user or User object. Dev One comes from fullName,
  // dev2 from username, and third from name where fullName is null; the entry with an empty
  // fullName and the plain string give nothing.
  fake::Json answer = {
      {"queryInfo", {{"recordsTotal", 41}}},
      {"value",
       {{{"applicationErrorID", "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c"},
         {"errorID", 90},
         {"status", "InProgress"},
         {"linkedTaskName", "Crash on start"},
         {"linkedTaskNumber", 10211},
         {"taskID", "9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d"},
         {"creationTime", "2026-06-01T10:15:00+02:00"},
         {"ErrorUserAsignments",
          {{{"user", {{"fullName", "Dev One"}}}},
           {{"User", {{"username", "dev2"}}}},
           {{"user", {{"fullName", ""}, {"username", "hidden"}}}},
           {{"user", {{"fullName", nullptr}, {"name", "third"}}}},
           "not an entry"}}}}}};
  portal.Enqueue("POST", kErrors, {.body = answer.dump()});
  PagedResult<ErrorRow> page = List({}, "all");
  // The total is queryInfo.recordsTotal.
  EXPECT_EQ(page.Total, 41);
  ASSERT_EQ(page.Items.size(), 1u);
  const ErrorRow& row = page.Items[0];
  EXPECT_EQ(row.Developers(), (std::vector<std::string>{"Dev One", "dev2", "third"}));
  std::map<std::string, std::string> texts;
  std::map<std::string, std::string> jsons;
  for (const auto& column : ErrorColumns::Set().Columns()) {
    texts[column.Key] = column.Text(row);
    jsons[column.Key] = column.Json(row).dump();
  }
  EXPECT_EQ(texts["number"], "E90");
  EXPECT_EQ(jsons["number"], "90");
  // The status "InProgress" is shown as "In progress".
  EXPECT_EQ(texts["status"], "In progress");
  EXPECT_EQ(texts["developer"], "Dev One, dev2, third");
  EXPECT_EQ(jsons["developer"], R"(["Dev One","dev2","third"])");
  EXPECT_EQ(texts["task"], "T10211 - Crash on start");
  EXPECT_EQ(jsons["task"], R"({"id":"9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d","number":10211,"name":"Crash on start"})");
  // created keeps its own +02:00 offset and is written with seven fraction digits.
  EXPECT_EQ(jsons["created"], R"("2026-06-01T10:15:00.0000000+02:00")");
  // Fields absent from the answer are null in JSON.
  EXPECT_EQ(jsons["reports"], "null");
  EXPECT_EQ(jsons["memo"], "null");
  EXPECT_EQ(texts["id"], "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c");

  // An empty answer gives no total and no rows.
  portal.Enqueue("POST", kErrors, {.body = "{}"});
  page = List({});
  EXPECT_FALSE(page.Total.has_value());
  EXPECT_TRUE(page.Items.empty());
}

}  // namespace
}  // namespace zorv
