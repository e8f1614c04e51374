#include <gtest/gtest.h>

#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

const std::string kDesktop = fake::lookup::kDesktop;
const std::string kReports = "/api/errors/reports";

class ReportsE2e : public e2e::PortalTest {
 protected:
  void SetUp() override { fake::lookup::SeedLookups(portal); }
  RunResult Reports(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) {
    args.insert(args.begin(), {"errors", "reports"});
    args.insert(args.end(), {"--product", kDesktop});
    return Zorv(args, {}, std::move(input));
  }
};

TEST_F(ReportsE2e, TheGroupShowsItsHelpAndUsageErrorsNeedNoPortal) {
  RunResult errors = Zorv({"errors"});
  EXPECT_EQ(errors.exit_code, 0);
  EXPECT_LT(errors.out.find("\n  view <error> "), errors.out.find("\n  reports ")) << errors.out;
  RunResult help = Zorv({"errors", "reports"});
  EXPECT_EQ(help.exit_code, 0);
  const size_t list = help.out.find("\n  list "), view = help.out.find("\n  view <report> ");
  EXPECT_LT(list, view) << help.out;
  EXPECT_NE(view, std::string::npos) << help.out;

  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"list", "--since", "7d", "--reported-after", "2026-06-01"}, "Use either --since or --reported-after, not both."},
      {{"view", "R-5"}, "'R-5' is not an error report. Use the report number (1234 or R1234) or the id of the report."},
      {{"view", "1234", "--max-lines", "-1"}, "--max-lines must be 0 (no limit) or more."},
      {{"view", "1234", "--log-limit", "0"}, "--log-limit must be at least 1."},
  };
  for (const auto& c : cases) {
    RunResult r = Reports(c.args);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_TRUE(r.err.starts_with("Error: " + c.message + "\n")) << r.err;
  }
  RunResult scope = Reports({"list", "--scope", "everything"});
  EXPECT_EQ(scope.exit_code, 2) << scope.err;
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ReportsE2e, ListWritesThePageAndAHintThatCarriesTheFilterRead) {
  Login();
  {
    std::lock_guard lock(portal.DataMutex());
    Json& reports = portal.Data()["errorReports"];
    for (int n = 1; n <= 3; ++n)
      reports.push_back({{"ticketID", 2000 + n}, {"applicationErrorNumber", 91}, {"exceptionMessage", "Timeout"}});
  }
  RunResult text = Reports({"list", "--limit", "2", "--filter-json", "-", "--columns", "number,message"},
                           R"({"errorNumber": 91})");
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("R2001"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("R1234"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Next page: zorv errors reports list --limit 2 --filter-json '{\"errorNumber\": 91}' "
                          "--columns number,message --product " + kDesktop + " --page 2"),
            std::string::npos)
      << text.out;

  RunResult json = Reports({"list", "--json", "--error", "91", "--columns", "number,files"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const Json page = Json::parse(json.out);
  EXPECT_EQ(page["total"], 3);
  EXPECT_EQ(page["items"][0].dump(), R"({"id":null,"number":2001,"files":null})");
}

}  // namespace
