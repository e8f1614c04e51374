/*
 * Tests the error report list service against a fake portal seeded with two reports. The tests
 * check how command options override the filter JSON field by field and build the request body,
 * paging, sorting and date limits. They also check that default columns load customer labels with
 * one lookup and degrade to a warning when that lookup fails, and that --match is checked before
 * any request, with portal rejections mapped to usage or API errors.
 */
#include "core/errors/report_list_service.h"

#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors.h"
#include "unit/lookup/portal_session.h"
#include "fake_portal/error_routes.h"

namespace zorv {
namespace {

using namespace test_support;

using fake::errors::kReports;
// Customer lookups are counted on this path to see when labels are loaded.
const char* kCustomers = "/api/crm/customers";
const char* kAcme = "c0ffee00-0000-4000-8000-000000000012";

class ErrorReportListServiceTest : public PortalSessionTest {
 protected:
  // The first report is fully filled and tied to kAcme. The second has only a ticket number, a
  // status the tool does not know and hasFiles false, with no id.
  void SetUp() override {
    PortalSessionTest::SetUp();
    Seed("errorReports", fake::Json::array({{{"applicationErrorReportID", "f0e1d2c3-b4a5-4968-8776-655443322110"},
                                             {"ticketID", 1234},
                                             {"applicationErrorNumber", 90},
                                             {"errorStatus", "inprogress"},
                                             {"customerID", kAcme}},
                                            {{"ticketID", 1235}, {"errorStatus", "Waiting"}, {"hasFiles", false}}}));
  }
  // A new service is built on each call but writes to the fixture's shared warning list, so
  // warnings add up across calls. The default page is {1, 25, 0}.
  PagedResult<ErrorReportRow> List(const ErrorReportListQuery& query,
                                   const std::optional<std::string>& columns = std::nullopt,
                                   PageRequest page = {1, 25, 0}) {
    ErrorReportListService service(session, WarningSink::For(warnings));
    return service.ListAsync(product, query, page, ErrorReportColumns::Set().Select(columns), {});
  }
  // Turns the two expected exception kinds into prefixed text so tests compare one string; any
  // other exception propagates and fails the test.
  std::string Failure(const ErrorReportListQuery& query) {
    try {
      List(query);
      return "no failure";
    } catch (const QueryException& e) {
      return std::string("usage: ") + e.what();
    } catch (const ZorvApiException& e) {
      return std::string("api: ") + e.what();
    }
  }

  ResolvedProduct product{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"};
  WarningList warnings;
};

// Each option replaces only its own filter member. ErrorNumber 7 replaces 5 and Scope All replaces
// "Mine", while customer and showOrvaneErrors keep the JSON values. Statuses map to [20, 30, 30]
// with the duplicate kept, and page {2, 25, 25} gives skip 25 and take 25. "time:desc" becomes a
// descending ReportTime sort, and the two dates become ReportTime where clauses.
TEST_F(ErrorReportListServiceTest, OptionsOverrideTheFilterJsonFieldByField) {
  ErrorReportListQuery query;
  query.FilterJson = R"({"errorNumber": 5, "customer": [")" + std::string(kAcme) +
                     R"("], "reportsListingType": "Mine", "showOrvaneErrors": true, "regex": "x"})";
  query.ErrorNumber = 7;
  query.Scope = models::ReportListingType::All;
  query.Statuses = {"In Progress", "fixed", "fixed"};
  query.NumberPrefix = 12;
  query.Match = std::string(1000, 'a');
  query.Search = "Null";
  query.Sort = {"time:desc"};
  query.ReportedAfter = DateTimeOffset::Parse("2026-06-01T00:00:00Z");
  query.ReportedBefore = DateTimeOffset::Parse("2026-06-30T00:00:00Z");
  List(query, "number,status", {2, 25, 25});
  // Not const: a missing member reads as null and fails its check.
  fake::Json body = LastBody(kReports);
  fake::Json& filter = body["filter"];
  EXPECT_EQ(filter["errorNumber"], 7);
  EXPECT_EQ(filter["customer"], fake::Json::array({kAcme}));  // no --customer: the JSON's stay
  EXPECT_EQ(filter["reportsListingType"], "All");
  EXPECT_EQ(filter["showOrvaneErrors"], true);  // the flag is off: the JSON value stays
  EXPECT_EQ(filter["reportsStateType"], fake::Json::array({20, 30, 30}));
  EXPECT_EQ(filter["ticketIdStartsWith"], 12);
  // A 1000-character Match is accepted, which is the upper limit checked in the test below.
  EXPECT_EQ(filter["regex"], std::string(1000, 'a'));
  EXPECT_EQ(body["search"], "Null");
  EXPECT_EQ(body["includeApplicationError"], false);
  EXPECT_EQ(body["includeCustomer"], false);
  fake::Json& settings = body["querySettings"];
  EXPECT_EQ(settings["skip"], 25);
  EXPECT_EQ(settings["take"], 25);
  EXPECT_EQ(settings["sorts"], fake::Json::parse(R"([{"direction":"Descending","propertyName":"ReportTime"}])"));
  ASSERT_EQ(settings["where"].size(), 2u);
  EXPECT_EQ(settings["where"][0]["field"], "ReportTime");
  EXPECT_EQ(settings["where"][0]["operator"], "GreaterThanOrEqual");
  EXPECT_EQ(settings["where"][1]["operator"], "LessThanOrEqual");
  // number and status need no customer names.
  EXPECT_EQ(portal.Count("POST", kCustomers), 0u);
}

// Default columns need customer names, fetched with a single POST for the page. Rows come back in
// portal order, and the second row's unknown status is shown as sent.
TEST_F(ErrorReportListServiceTest, DefaultColumnsLoadTheCustomerLabelsOnceAndRowsKeepThePortalOrder) {
  const PagedResult<ErrorReportRow> page = List({});
  EXPECT_EQ(portal.Count("POST", kCustomers), 1u);
  ASSERT_EQ(page.Items.size(), 2u);
  EXPECT_EQ(page.Total, 2);
  const auto columns = ErrorReportColumns::Set().Select(std::nullopt);
  auto cell = [&](size_t row, const std::string& key) {
    for (const auto& column : columns)
      if (column.Key == key) return column.Text(page.Items[row]);
    return std::string("no column");
  };
  EXPECT_EQ(cell(0, "number"), "R1234");
  EXPECT_EQ(cell(0, "customer"), "Cu12 - Acme Corp");
  EXPECT_EQ(cell(0, "status"), "In progress");
  EXPECT_EQ(cell(1, "status"), "Waiting");  // no status of ours: as sent
  EXPECT_EQ(cell(1, "customer"), "");
  // "all" selects 19 columns. A missing hasFiles reads as JSON null, not false, and the second
  // report's missing id is null.
  const auto all = ErrorReportColumns::Set().Select("all");
  EXPECT_EQ(all.size(), 19u);
  for (const auto& column : all) {
    if (column.Key == "files") {
      EXPECT_EQ(column.Json(page.Items[0]), Json());
      EXPECT_EQ(column.Json(page.Items[1]), Json(false));
    }
    if (column.Key == "id") {
      EXPECT_EQ(column.Json(page.Items[1]), Json());
    }
  }

  // A failing customer lookup still returns both rows and adds exactly one warning; the first List
  // call added none.
  portal.Enqueue("POST", kCustomers, {.status = 503, .body = R"({"title":"Unavailable"})"});
  const PagedResult<ErrorReportRow> degraded = List({});
  ASSERT_EQ(warnings.Items.size(), 1u);
  EXPECT_TRUE(warnings.Items[0].starts_with("Could not load the customer names (")) << warnings.Items[0];
  EXPECT_TRUE(warnings.Items[0].ends_with("); those cells stay empty.")) << warnings.Items[0];
  EXPECT_EQ(degraded.Items.size(), 2u);
}

// An empty or 1001-character pattern is refused before any request, so the portal sees no calls.
TEST_F(ErrorReportListServiceTest, MatchIsCheckedAndAPatternThePortalRejectsIsAUsageError) {
  ErrorReportListQuery query;
  query.Match = "";
  EXPECT_EQ(Failure(query), "usage: --match needs a regular expression; leave the option out for no regex filter.");
  query.Match = std::string(1001, 'a');
  EXPECT_EQ(Failure(query), "usage: --match is too long: 1001 characters, at most 1000 are allowed.");
  EXPECT_EQ(Requests(), 0u);

  query.Match = "(";
  portal.Enqueue("POST", kReports, {.status = 400, .body = R"({"title":"Bad Request","detail":"Invalid regular expression"})"});
  EXPECT_EQ(Failure(query), "usage: --match: Invalid regular expression");
  portal.Enqueue("POST", kReports, {.status = 400, .body = R"({"title":"Bad Request","detail":"Invalid filter"})"});
  EXPECT_EQ(Failure({}), "api: ZORV API 400: Invalid filter");

  // A status name outside the known set is a usage error.
  ErrorReportListQuery status;
  status.Statuses = {"done"};
  EXPECT_TRUE(Failure(status).starts_with("usage: ")) << Failure(status);
}

}  // namespace
}  // namespace zorv
