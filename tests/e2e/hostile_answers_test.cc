// Answers of a portal that contradict themselves or hold values no field can take:
// every list shows what was asked and nothing that does not add up.
#include <gtest/gtest.h>

#include "e2e/portal_fixture.h"
#include "fake_portal/error_routes.h"
#include "fake_portal/task_routes.h"
#include "util/json.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

class HostileAnswersE2e : public e2e::PortalTest {
 protected:
  void SetUp() override {
    fake::tasks::SeedTasks(portal, 2);
    Login();
  }
  RunResult Run(std::vector<std::string> args) const {
    return Zorv(std::move(args), {{"ZORV_PRODUCT", "Calveen Desktop"}});
  }
  // A list answer of `rows` empty rows that claims `total` rows in all.
  static std::string ListAnswer(int rows, int total) {
    Json answer = {{"queryInfo", {{"recordsTotal", total}}}, {"value", Json::array()}};
    for (int i = 0; i < rows; ++i) answer["value"].push_back(Json::object());
    return answer.dump();
  }
};

// A list command, the path of its list answer and how its page reads.
struct ListCommand {
  std::vector<std::string> args;
  std::string path;
  std::string items;  // the array of the JSON document
  std::string noun;   // what follows the row numbers and the total in the text footer
};

// The command line, for the test's name in reports.
void PrintTo(const ListCommand& list, std::ostream* out) {
  for (const auto& word : list.args) *out << (&word == &list.args.front() ? "" : " ") << word;
}

class HostileListE2e : public HostileAnswersE2e, public ::testing::WithParamInterface<ListCommand> {};

// Five rows for --limit 2, and totals below the rows shown or below zero: the list
// shows two rows, and a total that cannot be true counts as unknown.
TEST_P(HostileListE2e, ShowsTheRowsAskedForAndATotalThatAddsUp) {
  const ListCommand& list = GetParam();
  struct Answer {
    int rows;
    int total;
    std::optional<int> shown_total;  // nullopt: unknown
  };
  const Answer answers[] = {{5, 3, 3}, {5, 1, std::nullopt}, {2, -4, std::nullopt}};
  for (const auto& answer : answers) {
    const std::string label = std::to_string(answer.rows) + " rows of " + std::to_string(answer.total);
    std::vector<std::string> args = list.args;
    args.insert(args.end(), {"--limit", "2"});
    portal.Enqueue("POST", list.path, {.body = ListAnswer(answer.rows, answer.total)});
    RunResult text = Run(args);
    ASSERT_EQ(text.exit_code, 0) << label << ": " << text.err;
    const std::string footer =
        "Showing 1-2" + (answer.shown_total ? " of " + std::to_string(*answer.shown_total) : "") + list.noun;
    EXPECT_NE(text.out.find(footer), std::string::npos) << label << ":\n" << text.out;

    args.push_back("--json");
    portal.Enqueue("POST", list.path, {.body = ListAnswer(answer.rows, answer.total)});
    RunResult json = Run(args);
    ASSERT_EQ(json.exit_code, 0) << label << ": " << json.err;
    const Json document = Json::parse(json.out);
    EXPECT_EQ(document[list.items].size(), 2u) << label;
    EXPECT_EQ(document["limit"], 2) << label;
    EXPECT_EQ(document["total"], answer.shown_total ? Json(*answer.shown_total) : Json()) << label;
    EXPECT_EQ(document["hasMore"], true) << label;
  }
}

const ListCommand kListCommands[] = {
    {{"tasks", "list"}, "/api/tasks/query", "items", " tasks."},
    {{"errors", "list"}, fake::errors::kErrors, "items", " errors."},
    {{"errors", "reports", "list"}, fake::errors::kReports, "items", " error reports."},
    {{"tasks", "time", "list", "T10211"}, "/api/billing-hours/list", "entries", " records; the total is for this page."},
};

std::string ListName(const ::testing::TestParamInfo<ListCommand>& info) {
  std::string name;
  for (const auto& word : info.param.args)
    if (word[0] >= 'a' && word[0] <= 'z') name += static_cast<char>(word[0] - 'a' + 'A') + word.substr(1);
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryList, HostileListE2e, ::testing::ValuesIn(kListCommands), ListName);

// Too large for any field, from the user or from the portal: a usage error, a mapped
// failure, or a warning with the value counted at the most a field may hold.
TEST_F(HostileAnswersE2e, NumbersThatFitNoFieldNeverEscape) {
  const std::string list = "/api/billing-hours/list";
  const auto hours = [](const std::string& value) {
    return R"({"queryInfo":{"recordsTotal":2},"value":[{"billingHourNumber":2,"hours":)" + value +
           R"(},{"billingHourNumber":1,"hours":)" + value + "}]}";
  };
  struct Case {
    std::vector<std::string> args;
    std::string path;  // of the answer; none when empty
    std::string answer;
    int exit_code;
    std::string err;  // a line of standard error
    std::string out;  // a part of standard output
  };
  const Case cases[] = {
      {{"tasks", "list", "--filter-json", R"({"status":[1e400]})"}, "", "", 2,
       "Error: --filter-json is not valid JSON: number overflow parsing '1e400'", ""},
      {{"tasks", "time", "list", "T10211"}, list, hours("1e300"), 0,
       "Warning: Time record 2 has 1e+300 hours, more than a time record can hold; it counts as 100000 hours.",
       "200000h 00m in 2 records"},
      {{"tasks", "time", "list", "T10211"}, list, hours("1e400"), 1,
       "Error: Could not load the time records. The answer is not valid JSON.", ""},
      {{"tasks", "time", "stop"}, "/api/billing-hours/time-tracking/stop", R"({"billingHourNumber":7,"hours":-1e300})", 0,
       "Warning: Time record 7 has -1e+300 hours, more than a time record can hold; it counts as -100000 hours.",
       "after -100000h 00m."},
  };
  for (const auto& c : cases) {
    if (!c.path.empty()) portal.Enqueue("POST", c.path, {.body = c.answer});
    RunResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.err.find(c.err + "\n"), std::string::npos) << c.args.back() << ": " << r.err;
    EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args.back() << ": " << r.out;
  }
}

// An object of more members than any answer holds is refused where it passes the limit,
// not built whole; one at the limit is read.
TEST_F(HostileAnswersE2e, AnObjectOfMoreMembersThanAnyAnswerIsRefused) {
  const auto answer = [](size_t members) {
    std::string record = R"({"billingHourNumber":2,"hours":1.5)";
    for (size_t i = 1; i < members - 1; ++i) record += ",\"m" + std::to_string(i) + "\":0";
    return R"({"queryInfo":{"recordsTotal":1},"value":[)" + record + "}]}";
  };
  portal.Enqueue("POST", "/api/billing-hours/list", {.body = answer(zorv::json::kMaxMembers)});
  RunResult read = Run({"tasks", "time", "list", "T10211", "--json"});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  EXPECT_NE(read.out.find(R"("number": 2)"), std::string::npos) << read.out.substr(0, 300);

  portal.Enqueue("POST", "/api/billing-hours/list", {.body = answer(zorv::json::kMaxMembers + 1)});
  RunResult refused = Run({"tasks", "time", "list", "T10211"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err, "Error: Could not load the time records. The answer holds an object of more than 200000 "
                         "members, more than zorv reads.\n");
  EXPECT_EQ(refused.out, "");
}

}  // namespace
