/*
 * Drives ErrorDetailService against a fake portal session and checks three things. First, which
 * requests a reference and a field selection produce. Second, how the answers fill an ErrorDetail.
 * Third, how not-found and server errors become exceptions while failed secondary loads become
 * warnings. The fixture seeds Component and Version names, loads through LoadAsync with the
 * selected columns, and collects warnings in a list each test reads afterwards. Requests are read
 * back from the portal log, with the parallel ones sorted so their timing does not matter.
 */
#include "core/errors/error_detail_service.h"

#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors/error_detail_columns.h"
#include "unit/lookup/portal_session.h"
#include "fake_portal/error_routes.h"

namespace zorv {
namespace {

using namespace test_support;

// Id of the error the fake portal serves; the same error has number 90.
const std::string kErrorId = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c";
using fake::errors::kErrors;
// Paths of that error and of its history, under the fake's errors route.
const std::string kError = kErrors + "/" + kErrorId;
const std::string kHistory = kError + "/history";
using fake::errors::kReports;
using fake::errors::kCustomValues;

class ErrorDetailServiceTest : public PortalSessionTest {
 protected:
  void SetUp() override {
    PortalSessionTest::SetUp();
    // Component 4 maps to "Login" and Version 12 to "1.2"; the loaded record shows these names.
    Seed("customValues", {{"Component", fake::Json::array({{{"integer", 4}, {"value", "Login"}}})},
                          {"Version", fake::Json::array({{{"integer", 12}, {"value", "1.2"}}})}});
  }

  ErrorDetail Load(const std::string& reference, const std::optional<std::string>& fields = std::nullopt,
                   int limit = 30) {
    // A nullopt field list selects the default fields, and limit caps the reports request, 30
    // unless a test passes another.
    ErrorDetailService service("https://portal.example", session, WarningSink::For(warnings));
    return service.LoadAsync(product, ErrorReference::Parse(reference), ErrorDetailColumns::All().Select(fields), limit,
                             {});
  }
  // Loads with only the status field and returns the exception message plus its status code, 0
  // when it has none; a successful load returns "no failure".
  std::string Failure(const std::string& reference) {
    try {
      Load(reference, "status");
      return "no failure";
    } catch (const ZorvApiException& e) {
      return std::string(e.what()) + " (" + std::to_string(e.StatusCode().value_or(0)) + ")";
    }
  }
  // "METHOD path?Name=value&..." of every request, the custom-value lists and the
  // parallel loads sorted after the first `ordered` ones, whose order is fixed.
  std::vector<std::string> Sent(size_t ordered) const {
    std::vector<std::string> sent;
    for (const auto& request : portal.Requests()) {
      std::string line = request.method + " " + request.path;
      char separator = '?';
      for (const auto& [name, value] : request.params) {
        // Product ids under either spelling are replaced by P, so expected lines do not carry the
        // id.
        line += separator + name + "=" + (name == "ProductId" || name == "productId" ? "P" : value);
        separator = '&';
      }
      sent.push_back(line);
    }
    // Sent(1) keeps the first request in place and sorts the rest, because history, names and
    // reports are sent at once.
    if (sent.size() > ordered) std::sort(sent.begin() + static_cast<long>(ordered), sent.end());
    return sent;
  }

  ResolvedProduct product{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"};
  WarningList warnings;
};

TEST_F(ErrorDetailServiceTest, RequestMatrixOfReferencesAndFields) {
  // By id with the default fields: the error with all three includes, then the four loads at once.
  ErrorDetail detail = Load(kErrorId);
  EXPECT_EQ(Sent(1), (std::vector<std::string>{
                         "GET " + kError + "?IncludeErrorUserAssignments=true&IncludeLinkedErrorReportCount=true&"
                                           "IncludeUser=true&ProductId=P",
                         "GET " + kHistory + "?ProductId=P",
                         "POST " + kCustomValues + "?productId=P&type=Component",
                         "POST " + kCustomValues + "?productId=P&type=Version",
                         "POST " + kReports}));
  // Reports are requested for this error with customers, newest report time first, and take 30
  // from the default limit.
  const fake::Json reports = LastBody(kReports);
  EXPECT_EQ(reports.dump(),
            R"({"filter":{"applicationErrorId":")" + kErrorId +
                R"(","reportsListingType":"All","showOrvaneErrors":true},"includeApplicationError":false,"includeCustomer":true,"productId":")" +
                fake::lookup::kDesktop +
                R"(","querySettings":{"sorts":[{"direction":"Descending","propertyName":"ReportTime"}],"take":30}})");
  EXPECT_TRUE(warnings.Items.empty());

  // By number: the number query with take 1 comes first.
  portal.ClearLog();
  // status, id and url need no includes, history, names or reports, so after the number query only
  // the error itself is fetched, with every include false.
  Load("E90", "status,id,url");
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"POST " + kErrors,
                                               "GET " + kError + "?IncludeErrorUserAssignments=false&"
                                                                 "IncludeLinkedErrorReportCount=false&IncludeUser=false&"
                                                                 "ProductId=P"}));
  EXPECT_EQ(LastBody(kErrors).dump(),
            R"({"filter":{"errorId":90,"errorsListingType":"All","includeReportDebugVersions":true},"includeErrorUserAssignments":false,"includeUser":false,"productId":")" +
                std::string(fake::lookup::kDesktop) + R"(","querySettings":{"take":1}})");

  // Only what a field needs: the creator asks for the user, history for the history alone.
  portal.ClearLog();
  Load(kErrorId, "creator,history");
  EXPECT_EQ(Sent(1), (std::vector<std::string>{"GET " + kError + "?IncludeErrorUserAssignments=false&"
                                                                 "IncludeLinkedErrorReportCount=false&IncludeUser=true&"
                                                                 "ProductId=P",
                                               "GET " + kHistory + "?ProductId=P"}));
}

TEST_F(ErrorDetailServiceTest, TheRecordFromTheAnswers) {
  // 45 comments alternate between Comment and PublicComment, with minute i as the time; together
  // with the timeless status change that makes 46 history entries.
  fake::Json history = fake::Json::array();
  for (int i = 0; i < 45; ++i)
    history.push_back({{"historyType", i % 2 ? "PublicComment" : "Comment"},
                       {"timestemp", "2026-05-01T10:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ":00Z"},
                       {"authorName", "Ann Example"},
                       {"text", "<p>Comment " + std::to_string(i) + "</p>"},
                       {"isPublic", i % 2 == 1}});
  history.push_back({{"historyType", "StatusChanged"}, {"text", "New -> Fixed"}});  // no time: before all others
  Seed("errorHistory", {{kErrorId, history}});
  // A bare number without the E prefix is also read as an error number.
  ErrorDetail detail = Load("90");

  EXPECT_EQ(detail.Id, Guid::Parse(kErrorId));
  EXPECT_EQ(detail.Number, 90);
  EXPECT_EQ(detail.Status, "New");
  EXPECT_EQ(detail.Type, "Exception");
  EXPECT_EQ(detail.Component, "Login");
  EXPECT_EQ(detail.FixedIn, "1.2");
  EXPECT_EQ(detail.ImplementIn, "1.2");
  EXPECT_EQ(detail.Creator, "Ann Example");
  EXPECT_EQ(detail.Developers, std::vector<std::string>{"Ann Example"});
  EXPECT_EQ(detail.ReportCount, 1);
  EXPECT_EQ(detail.StackTrace, "at Login.Run()\nat Main()");
  EXPECT_EQ(detail.TaskLabel(), "T10211 - Fix the login");
  EXPECT_EQ(detail.Url, "https://portal.example/errors/application-errors/" + kErrorId +
                            "?productId=" + fake::lookup::kDesktop);
  // The last 30 of 45 comments are kept, indices 15 to 44. The history keeps the last 30 of 46, so
  // the timeless status change, which sorts first, is cut. The totals keep the full counts.
  EXPECT_EQ(detail.CommentsTotal, 45);
  ASSERT_EQ(detail.Comments.size(), 30u);
  EXPECT_EQ(detail.Comments.front().Text, "Comment 15");
  EXPECT_EQ(detail.Comments.back().Text, "Comment 44");
  EXPECT_EQ(detail.HistoryTotal, 46);
  ASSERT_EQ(detail.History.size(), 30u);
  EXPECT_EQ(detail.History.back().Text, "Comment 44");
  ASSERT_EQ(detail.Reports.size(), 1u);
  EXPECT_EQ(detail.Reports[0].Number, 1234);
  EXPECT_EQ(detail.Reports[0].Message, "Object reference not set");
  EXPECT_TRUE(warnings.Items.empty());

  // Narrow fields leave everything else empty and the totals 0.
  detail = Load("90", "status");
  EXPECT_TRUE(detail.Comments.empty() && detail.History.empty() && detail.Reports.empty());
  EXPECT_EQ(detail.CommentsTotal + detail.HistoryTotal, 0);
  EXPECT_EQ(detail.Creator, "");
  EXPECT_EQ(detail.FixedIn, "1.2");  // the answer's own text when the names were not loaded
}

TEST_F(ErrorDetailServiceTest, NotFoundByNumberByIdAndWhenThePortalIgnoresTheFilter) {
  // Missing by number or by id is a 404 whose message names the product.
  EXPECT_EQ(Failure("E91"), "Error E91 was not found in product Calveen Desktop. (404)");
  EXPECT_EQ(Failure("0b0b0b0b-0000-4000-8000-000000000000"),
            "Error 0b0b0b0b-0000-4000-8000-000000000000 was not found in product Calveen Desktop. (404)");
  // A portal that answers the number query with another error: not acted upon.
  portal.Enqueue("POST", kErrors, {.body = R"({"value":[{"applicationErrorID":")" + kErrorId + R"(","errorID":90}]})"});
  EXPECT_EQ(Failure("E91"), "Error E91 was not found in product Calveen Desktop. (404)");
  // The mismatched answer stops the load before any request for that error by id.
  EXPECT_EQ(portal.Count("GET", kError), 0u);

  // Without a product name, messages name its id; a 500 on the number query keeps the portal's
  // title and status.
  product.Name.reset();
  portal.Enqueue("POST", kErrors, {.status = 500, .body = R"({"title":"Boom"})"});
  EXPECT_EQ(Failure("E90"), "ZORV API 500: Boom (500)");
  // The queued 500 was used up by the E90 query, so E92 gets the usual not-found.
  EXPECT_EQ(Failure("E92"), "Error E92 was not found in product " + std::string(fake::lookup::kDesktop) + ". (404)");
}

TEST_F(ErrorDetailServiceTest, FailedSecondaryLoadsAreWarningsAndEmptyParts) {
  // History fails with 500, reports with a delayed 503, and names with two 502s, one for Component
  // and one for Version; the error itself still loads.
  portal.Enqueue("GET", kHistory, {.status = 500, .body = R"({"title":"History down"})"});
  portal.Enqueue("POST", kReports, {.status = 503, .body = R"({"title":"Reports down"})", .delay = std::chrono::milliseconds(20)});
  portal.Enqueue("POST", kCustomValues, {.status = 502, .body = R"({"title":"Names down"})", .times = 2});
  ErrorDetail detail = Load(kErrorId);
  EXPECT_TRUE(detail.Comments.empty() && detail.History.empty() && detail.Reports.empty());
  EXPECT_EQ(detail.Component, "");
  // FixedIn falls back to the answer's own text, while Component, whose names failed, stays empty.
  EXPECT_EQ(detail.FixedIn, "1.2");
  std::vector<std::string> got = warnings.Items;
  // The secondary loads run in parallel, so the warnings are sorted before comparing.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{
                     "Could not load the Component names (ZORV API 502: Names down); those fields stay empty.",
                     "Could not load the Version names (ZORV API 502: Names down); those fields stay empty.",
                     "Could not load the history (ZORV API 500: History down); comments are left out.",
                     "Could not load the reports (ZORV API 503: Reports down); they are left out."}));
}

}  // namespace
}  // namespace zorv
