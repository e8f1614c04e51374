/*
 * Tests ErrorReportDetailService against the fake portal of PortalSessionTest. SetUp seeds one
 * error report and its customer. Load runs LoadAsync for a reference and a field selection, and
 * Sent turns the portal's request log into comparable lines. The tests check which requests each
 * field choice causes, how the detail is built from the seeded data, how totals and log order come
 * out, and that failed secondary loads become warnings while a missing report throws.
 */
#include "core/errors/report_detail_service.h"

#include <gtest/gtest.h>

#include "api/errors.h"
#include "core/errors/report_detail_columns.h"
#include "unit/lookup/portal_session.h"
#include "fake_portal/error_routes.h"

namespace zorv {
namespace {

using namespace test_support;

const std::string kReportId = "f0e1d2c3-b4a5-4968-8776-655443322110";
using fake::errors::kReports;
const std::string kReport = kReports + "/" + kReportId;

class ErrorReportDetailServiceTest : public PortalSessionTest {
 protected:
  void SetUp() override {
    PortalSessionTest::SetUp();
    // TicketID 1234 is what "R1234" resolves to, and errorStatus "2" must become "In progress".
    // The message has leading spaces and a CRLF to test trimming. Among the infos, the one with a
    // numeric name is expected to be dropped and the empty value kept.
    Seed("errorReports",
         fake::Json::array({{{"applicationErrorReportID", kReportId},
                             {"ticketID", 1234},
                             {"errorStatus", "2"},
                             {"customerID", "c0ffee00-0000-4000-8000-000000000012"},
                             {"exceptionMessage", "  Line one\r\nline two"},
                             {"dynamicInfos", fake::Json::array({{{"name", "CommonLanguageRuntime"}, {"value", "4.8"}},
                                                                 {{"name", 5}, {"value", "dropped"}},
                                                                 {{"name", "MachineName"}, {"value", ""}}})}}}));
    // The customer has an empty name and number 12, and the test expects "Cu12".
    Seed("customers", fake::Json::array({{{"customerID", "c0ffee00-0000-4000-8000-000000000012"},
                                          {"number", 12},
                                          {"name", ""},
                                          {"fullName", "X"}}}));
  }
  // A new service is built on each call, so state carries over between calls only through the
  // portal log and `warnings`. The limit defaults to 30.
  ErrorReportDetail Load(const std::string& reference, const std::optional<std::string>& fields, int limit = 30) {
    ErrorReportDetailService service("https://portal.example", session, WarningSink::For(warnings));
    return service.LoadAsync(product, ErrorReportReference::Parse(reference),
                             ErrorReportDetailColumns::All().Select(fields), limit, {});
  }
  // "METHOD path?name=value..." per request, the parallel ones sorted after the first `ordered`.
  std::vector<std::string> Sent(size_t ordered) const {
    // ProductId is skipped because every request carries it. The other parameters keep their order
    // in the request.
    std::vector<std::string> sent;
    for (const auto& request : portal.Requests()) {
      std::string line = request.method + " " + request.path;
      char separator = '?';
      for (const auto& [name, value] : request.params) {
        if (name == "ProductId") continue;
        line += separator + name + "=" + value;
        separator = '&';
      }
      sent.push_back(line);
    }
    // When `ordered` reaches or passes the number of requests, nothing is sorted.
    if (sent.size() > ordered) std::sort(sent.begin() + static_cast<long>(ordered), sent.end());
    return sent;
  }

  // The product's name appears in the not-found message checked at the end.
  ResolvedProduct product{*Guid::Parse(fake::lookup::kDesktop), "Calveen Desktop"};
  WarningList warnings;
};

// Selecting only "message" by id costs a single GET, with customer and dynamic infos both off and
// no lookup or files request.
TEST_F(ErrorReportDetailServiceTest, LoadsOnlyWhatTheFieldsNeed) {
  Load(kReportId, "message");
  EXPECT_EQ(Sent(1), std::vector<std::string>{"GET " + kReport + "?IncludeCustomer=false&IncludeDynamicInfos=false"});

  portal.ClearLog();
  // An "R" reference first needs a list POST with take 1 and TicketID equal to 1234 to find the
  // id. The full GET and the files POST follow it.
  const ErrorReportDetail detail = Load("R1234", std::nullopt);
  EXPECT_EQ(Sent(2), (std::vector<std::string>{"POST " + kReports,
                                                "GET " + kReport + "?IncludeCustomer=true&IncludeDynamicInfos=true",
                                                "POST " + kReport + "/files"}));
  const fake::Json lookup = LastBody(kReports);
  EXPECT_EQ(lookup["filter"].dump(), R"({"reportsListingType":"All","showOrvaneErrors":true})");
  EXPECT_EQ(lookup["querySettings"].dump(),
            R"({"take":1,"where":[{"condition":"And","field":"TicketID","isComplex":false,"operator":"Equals",)"
            R"("value":{"isEnum":false,"stringValue":"1234","typeCode":"Int32","typeName":"System.Int32"}}]})");
  EXPECT_EQ(detail.Status, "In progress");
  EXPECT_EQ(detail.Customer, "Cu12");  // the empty name is a text and wins
  EXPECT_EQ(detail.Message, "Line one\nline two");
  // Title is the first line of the trimmed message.
  EXPECT_EQ(detail.Title(), "Line one");
  // Info names are spaced, the entry whose name is not text is dropped, and the empty value stays.
  EXPECT_EQ(detail.Infos, (std::vector<ErrorReportInfoEntry>{{"Common language runtime", "4.8"}, {"Machine name", ""}}));
  // The URL is built from the base address, the report id and the product id.
  EXPECT_EQ(detail.Url, "https://portal.example/errors/reports/" + kReportId + "?productId=" + fake::lookup::kDesktop);
  ASSERT_EQ(detail.Files.size(), 1u);
  EXPECT_EQ(detail.Files[0].Name, "trace.txt");
  EXPECT_EQ(detail.Files[0].Type, "Exception file");
  EXPECT_TRUE(warnings.Items.empty());
}

TEST_F(ErrorReportDetailServiceTest, TotalsLogOrderAndFailedSecondaryLoads) {
  portal.Enqueue("POST", kReport + "/files",
                 {.body = R"({"queryInfo":{"recordsTotal":1},"value":[{"filename":"a"},{"filename":"b"},{"filename":"c"}]})"});
  portal.Enqueue("POST", kReport + "/logs",
                 {.body = R"({"queryInfo":{"recordsTotal":120},"value":[{"logLine":9},{"logLine":8},{"logLine":7}]})"});
  ErrorReportDetail detail = Load(kReportId, "files,logs", 3);
  EXPECT_EQ(detail.FilesTotal, 3);  // never less than the rows
  EXPECT_EQ(detail.LogsTotal, 120);
  ASSERT_EQ(detail.Logs.size(), 3u);
  EXPECT_EQ(detail.Logs[0].Line, 7);
  EXPECT_EQ(detail.Logs[2].Line, 9);
  const fake::Json logs = LastBody(kReport + "/logs");
  EXPECT_EQ(logs["querySettings"].dump(),
            R"({"sorts":[{"direction":"Descending","propertyName":"LogDateTime"},{"direction":"Descending","propertyName":"LogLine"}],"take":3})");

  // Both secondary loads fail with 503. Files then come back empty with total 0, and each failure
  // adds one warning.
  portal.Enqueue("POST", kReport + "/files", {.status = 503, .body = R"({"title":"Unavailable"})"});
  portal.Enqueue("POST", kReport + "/logs", {.status = 503, .body = R"({"title":"Unavailable"})"});
  detail = Load(kReportId, "files,logs");
  EXPECT_TRUE(detail.Files.empty());
  EXPECT_EQ(detail.FilesTotal, 0);
  ASSERT_EQ(warnings.Items.size(), 2u);
  // The two loads run in parallel, so the warnings are sorted before they are checked.
  std::sort(warnings.Items.begin(), warnings.Items.end());
  EXPECT_TRUE(warnings.Items[0].starts_with("Could not load the files (")) << warnings.Items[0];
  EXPECT_TRUE(warnings.Items[1].ends_with("); it is left out.")) << warnings.Items[1];

  // R99 is not seeded, so the lookup finds nothing and Load throws ZorvApiException with status
  // 404 and the product name.
  try {
    Load("R99", "message");
    ADD_FAILURE() << "found";
  } catch (const ZorvApiException& e) {
    EXPECT_STREQ(e.what(), "Error report R99 was not found in product Calveen Desktop.");
    EXPECT_EQ(e.StatusCode(), 404);
  }
}

}  // namespace
}  // namespace zorv
