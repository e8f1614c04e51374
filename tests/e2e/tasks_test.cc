// `zorv tasks list` and `zorv tasks view` against the fake portal's seeded tasks.
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/task_routes.h"
#include "util/utf8.h"

namespace {

using namespace std::chrono_literals;
using e2e::RunResult;
using Json = nlohmann::ordered_json;

// Count of the plain seeded tasks. Adding T10211 gives the desktop product's total, which the list
// footers and the "total" field are checked against.
constexpr int kPlainTasks = 44;
// The plain tasks and T10211 are Calveen Desktop's; T20001 is another product's.
constexpr int kDesktopTasks = kPlainTasks + 1;

// Fixture for list and view. Tasks() puts "tasks" in front of the arguments and names the product,
// Sent() filters the request log by method and path, and QueryBody() expects exactly one list
// query and parses it.
class TasksE2e : public e2e::PortalTest {
 protected:
  void SetUp() override { fake::tasks::SeedTasks(portal, kPlainTasks); }

  // args is taken by value, so "tasks" is inserted into a copy. When stdin_data is set, it is
  // passed to the run.
  RunResult Tasks(std::vector<std::string> args, std::optional<std::string> stdin_data = std::nullopt) const {
    args.insert(args.begin(), "tasks");
    return Zorv(std::move(args), {{"ZORV_PRODUCT", "Calveen Desktop"}}, std::move(stdin_data));
  }

  std::vector<fake::LoggedRequest> Sent(const std::string& method, const std::string& path) const {
    std::vector<fake::LoggedRequest> found;
    for (const auto& request : portal.Requests())
      if (request.method == method && request.path == path) found.push_back(request);
    return found;
  }

  Json QueryBody() const {
    const auto queries = Sent("POST", "/api/tasks/query");
    EXPECT_EQ(queries.size(), 1u);
    // When the count is not one, the expectation fails but the last query is still parsed. With no
    // query at all, a null Json is returned.
    return queries.empty() ? Json() : Json::parse(queries.back().body);
  }

  static std::string RichId() { return fake::tasks::TaskId(fake::tasks::kRichNumber); }
};

TEST_F(TasksE2e, GroupHelpAndUsageErrorsBeforeAnySignIn) {
  RunResult help = Zorv({"tasks"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("  list "), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  view <task> "), std::string::npos) << help.out;

  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"list", "--scope", "Mine"},
       "--scope: Argument 'Mine' not recognized. Must be one of: 'mine', 'all', 'assigned-to-me', 'unassigned'."},
      {{"list", "--columns", "number,nothing"}, "Unknown column 'nothing'."},
      {{"list", "--since", "7x"}, "Invalid value '7x' for --since."},
      {{"list", "--limit", "0"}, "--limit must be at least 1."},
      {{"view", "T-1"}, "'T-1' is not a task. Use the task number (10211 or T10211) or the id of the task."},
      {{"view", "5", "--fields", "nothing"}, "Unknown field 'nothing'."},
      {{"view", "5", "--max-lines", "-1"}, "--max-lines must be 0 (no limit) or more."},
      {{"view", "5", "--history-limit", "0"}, "--history-limit must be at least 1."},
  };
  for (const auto& c : cases) {
    RunResult r = Tasks(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[1] << ": " << r.err;
    // The message's last character is dropped, so stderr must begin with "Error: " followed by the
    // rest of the message. Whatever follows is not checked.
    EXPECT_EQ(r.err.rfind("Error: " + c.message.substr(0, c.message.size() - 1), 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Both options given: refused before standard input is read (it never ends here).
  e2e::RunOptions both{.args = {"tasks", "list", "--since", "7d", "--modified-after", "2026-06-01", "--filter-json", "-"},
                       .env = Env()};
  both.keep_stdin_open = true;
  both.timeout = 20s;
  RunResult r = sandbox.Run(both);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err.rfind("Error: Use either --since or --modified-after, not both.\n", 0), 0u) << r.err;
  EXPECT_TRUE(portal.Requests().empty());
}

// The raw filter sets status [1] and prio. --status replaces status with [2, 4] for In Progress
// and Done, while prio is kept. Page 2 with a limit of 2 gives a skip of 2, and --since becomes a
// single where clause on Modified.
TEST_F(TasksE2e, ListSendsOneQueryWhereOptionsWinOverTheRawFilter) {
  Login();
  RunResult r = Tasks({"list", "--filter-json", R"({"status":[1],"prio":[1,2,3]})", "--status", "In Progress,Done",
                       "--since", "2026-02-01", "--sort", "name:desc", "--limit", "2", "--page", "2", "--columns",
                       "number,name,status"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const Json body = QueryBody();
  EXPECT_EQ(body["productId"], fake::lookup::kDesktop);
  EXPECT_EQ(body["filter"]["status"], Json::array({2, 4})) << body.dump();
  EXPECT_EQ(body["filter"]["prio"], Json::array({1, 2, 3})) << "kept from the raw filter";
  EXPECT_EQ(body["querySettings"]["skip"], 2);
  EXPECT_EQ(body["querySettings"]["take"], 2);
  EXPECT_EQ(body["querySettings"]["sorts"], Json::parse(R"([{"direction":"Descending","propertyName":"TaskName"}])"))
      << body["querySettings"].dump();
  const Json where = body["querySettings"]["where"];
  ASSERT_EQ(where.size(), 1u) << body.dump();
  EXPECT_EQ(where[0]["field"], "Modified");
  EXPECT_EQ(where[0]["operator"], "GreaterThanOrEqual");
  EXPECT_NE(r.out.find("\u2502 Task   \u2502 Status      \u2502 Name "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\u2502 T10211 \u2502 In Progress \u2502 Login fails after the update \u2502"), std::string::npos);
  // Page 2 with 2 rows shows rows 3 and 4 of the 5 tasks the query matched.
  EXPECT_NE(r.out.find("\nShowing 3-4 of 5 tasks.\n"), std::string::npos);
}

TEST_F(TasksE2e, PagingFooterAndANextPageHintThatReproducesTheNextPage) {
  Login();
  // The filter holds a single quote, so the hint must quote it for a shell: in '...it'\''s...' the
  // quote is closed, an escaped quote is added, and the quote is reopened.
  const std::string filter = R"({"taskType":[1], "searchInEverything": ["it's"]})";
  RunResult first = Tasks({"list", "--limit", "5", "--filter-json", "-", "--page", "1", "--columns", "number,name"},
                          filter + "\n");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const size_t hint_at = first.out.find("Next page: ");
  ASSERT_NE(hint_at, std::string::npos) << first.out;
  EXPECT_NE(first.out.find("\nShowing 1-5 of "), std::string::npos) << first.out;
  // 11 is the length of "Next page: ", and the hint runs to the end of that line.
  const std::string hint = first.out.substr(hint_at + 11, first.out.find('\n', hint_at) - hint_at - 11);
  EXPECT_EQ(hint, "zorv tasks list --limit 5 --filter-json '{\"taskType\":[1], \"searchInEverything\": [\"it'\\''s\"]}' "
                  "--columns number,name --page 2");
  EXPECT_NE(first.out.find("narrow the list with a filter (--status, --developer, --since, --search)"),
            std::string::npos);

  // The hint as a shell runs it, with zorv found on the PATH.
  const std::string bin = sandbox.Home() + "/bin";
  std::filesystem::create_directories(bin);
  std::filesystem::create_symlink(ZORV_BINARY, bin + "/zorv");
  e2e::RunOptions shell{.args = {"-c", hint}, .env = Env()};
  shell.env["PATH"] = bin + ":/usr/bin:/bin";
  shell.env["ZORV_PRODUCT"] = "Calveen Desktop";
  shell.program = "/bin/sh";
  // /bin/sh -c runs the hint. Then page 2 is asked for directly, with the filter on stdin and no
  // trailing newline.
  RunResult again = sandbox.Run(shell);
  RunResult second = Tasks({"list", "--limit", "5", "--filter-json", "-", "--columns", "number,name", "--page", "2"},
                           filter);
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find("\nShowing 6-10 of "), std::string::npos) << again.out;
  EXPECT_EQ(again.out, second.out);
  const auto bodies = Sent("POST", "/api/tasks/query");
  // There are three queries: page 1, the shell's page 2 and the direct page 2. The last two bodies
  // must be equal.
  ASSERT_EQ(bodies.size(), 3u);
  EXPECT_EQ(Json::parse(bodies[1].body), Json::parse(bodies[2].body)) << "the same query for the same page";
}

TEST_F(TasksE2e, AClampedLimitWarnsAndTheCommandStillSucceeds) {
  Login();
  RunResult text = Tasks({"list", "--limit", "500", "--columns", "number"});
  EXPECT_EQ(text.exit_code, 0);
  EXPECT_EQ(text.err,
            "Warning: --limit 500 is more than the maximum of 100; showing 100 rows per page. Filter the list or use "
            "--page instead.\n");
  // All the desktop tasks fit in 100 rows, so the footer shows all of them and there is no
  // next-page hint.
  EXPECT_NE(text.out.find("Showing 1-" + std::to_string(kDesktopTasks) + " of " + std::to_string(kDesktopTasks) +
                          " tasks."),
            std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find("Next page:"), std::string::npos) << "no more rows";
  EXPECT_EQ(QueryBody()["querySettings"]["take"], 100);

  // The log is cleared so QueryBody() sees only the JSON run's query.
  portal.ClearLog();
  RunResult json = Tasks({"list", "--limit", "5000", "--json", "--columns", "number,name"});
  EXPECT_EQ(json.exit_code, 0);
  EXPECT_EQ(json.err, "") << "warnings stand in the document";
  const Json page = Json::parse(json.out);
  EXPECT_EQ(page["warnings"], Json::array({"--limit 5000 is more than the maximum of 1000 for --json; showing 1000 "
                                           "rows per page. Filter the list or use --page instead."}));
  EXPECT_EQ(page["total"], kDesktopTasks);
  EXPECT_EQ(page["limit"], 1000);
  EXPECT_EQ(page["hasMore"], false);
  // The item holds the chosen columns, number and name, and the id appears as well.
  EXPECT_EQ(page["items"][0], Json::parse(R"({"id":"7a5b0000-0000-4000-8000-000000010001","number":10001,)"
                                          R"("name":"Login task 1"})"));
  EXPECT_EQ(QueryBody()["querySettings"]["take"], 1000);
}

// A page past the end still exits 0, and the message names the total and suggests a lower page.
TEST_F(TasksE2e, APageBeyondTheEndSaysHowManyThereAre) {
  Login();
  RunResult r = Tasks({"list", "--page", "9"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, "No tasks on page 9. There are " + std::to_string(kDesktopTasks) + "; use a lower --page.\n");
}

TEST_F(TasksE2e, ViewWritesThePageAndTheJsonDocument) {
  Login();
  RunResult text = Tasks({"view", "T10211"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_NE(text.out.find("\u2502 T10211  Login fails after the update "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\u256D\u2500 Comments (5) "), std::string::npos);
  EXPECT_EQ(text.out.find("History"), std::string::npos) << "not a default field";
  // Each line of the redirected page must be exactly 120 columns wide, counted by display width
  // rather than bytes.
  std::istringstream lines(text.out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(zorv::utf8::DisplayWidth(line), 120) << "redirected: 120 columns\n" << line;

  RunResult json = Tasks({"view", "10211", "--json", "--fields", "all", "--history-limit", "3"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  const Json doc = Json::parse(json.out);
  std::vector<std::string> keys;
  // ordered_json keeps keys in the order zorv wrote them. The checks are: id, number, name and
  // status first; id only once; warnings last.
  for (const auto& [key, value] : doc.items()) keys.push_back(key);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 4),
            (std::vector<std::string>{"id", "number", "name", "status"}));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "id"), 1);
  EXPECT_EQ(keys.back(), "warnings");
  EXPECT_EQ(doc["id"], RichId());
  EXPECT_EQ(doc["number"], fake::tasks::kRichNumber);
  // --history-limit 3 caps the entries, while historyTotal still gives the full count.
  EXPECT_EQ(doc["history"].size(), 3u);
  EXPECT_EQ(doc["historyTotal"], fake::tasks::kHistoryCount);
  EXPECT_EQ(doc["commentsTotal"], fake::tasks::kCommentCount);
  EXPECT_EQ(doc["warnings"], Json::array());
  EXPECT_EQ(doc["description"],
            "After the update the login fails.\n- Open the app\n- Sign in\nSee the incident "
            "(https://status.example.com/incident).");
}

TEST_F(TasksE2e, PartsThatFailAreWarningsAndTheCommandSucceeds) {
  Login();
  const std::string base = "/api/tasks/" + RichId();
  for (bool json : {false, true}) {
    // In each mode the history and links reads answer 500. The command still exits 0 and reports
    // exactly two warnings, each naming 500.
    for (const char* part : {"/history", "/links"}) portal.Enqueue("GET", base + part, {.status = 500, .body = "{}"});
    std::vector<std::string> args = {"view", "T10211", "--fields", "status,history,links"};
    if (json) args.push_back("--json");
    RunResult r = Tasks(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<std::string> warnings;
    if (json) {
      EXPECT_EQ(r.err, "");
      const Json doc = Json::parse(r.out);
      for (const auto& w : doc["warnings"]) warnings.push_back(w);
    } else {
      std::istringstream err(r.err);
      for (std::string line; std::getline(err, line);) {
        EXPECT_EQ(line.rfind("Warning: ", 0), 0u) << line;
        // 9 is the length of "Warning: ".
        warnings.push_back(line.substr(9));
      }
      EXPECT_NE(r.out.find("In Progress"), std::string::npos) << "the page is shown without the failed parts";
    }
    ASSERT_EQ(warnings.size(), 2u) << r.err << r.out;
    for (const auto& w : warnings) EXPECT_NE(w.find("500"), std::string::npos) << w;
  }
}

// 64 << 20 is 67108864 bytes, the figure the message text quotes.
constexpr int64_t kAnswerBound = int64_t{64} << 20;
const std::string kAnswerBoundText = "holds more than 64 MiB (67108864 bytes), the most zorv reads of one answer.";

// A list page of twice the bound, made as it is sent: a reader that goes on past the bound
// would take it all. `sent` counts what the portal wrote, with what still sat in the sockets.
fake::Script HugeTaskPage(bool announced, std::shared_ptr<std::atomic<int64_t>> sent) {
  // The body opens a JSON list and the repeated record fills it to 2 × 67108864 bytes. announced
  // chooses between a Content-Length and chunked transfer.
  return {.body = R"({"totalCount":3,"value":[)",
          .size = 2 * kAnswerBound,
          .repeat = R"({"taskID":"a0000000-0000-4000-8000-000000000001","taskNumber":1,"name":"x"},)",
          .chunked = !announced,
          .sent = std::move(sent)};
}

// An answer over what zorv reads into memory ends the command before its body is read when
// its Content-Length says so, also when it is a part that would otherwise be a warning.
TEST_F(TasksE2e, AnAnswerOverTheBoundFailsTheCommandAndPrintsNothing) {
  Login();
  const std::string description = "/api/tasks/" + RichId() + "/description";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string method, path;
    std::string context;
  } cases[] = {
      {"a list page", {"list", "--limit", "2"}, "POST", "/api/tasks/query", "Could not load the tasks."},
      {"a list page in JSON", {"list", "--limit", "2", "--json"}, "POST", "/api/tasks/query",
       "Could not load the tasks."},
      {"a part of a task", {"view", "T10211", "--fields", "status,description"}, "GET", description, ""},
  };
  for (const auto& c : cases) {
    // Each case gets its own counter of bytes the portal wrote.
    auto sent = std::make_shared<std::atomic<int64_t>>(0);
    portal.Enqueue(c.method, c.path, HugeTaskPage(true, sent));
    RunResult r = Tasks(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    const bool json = c.args.back() == "--json";
    // With --json the error comes as a JSON document on stderr, and its message is compared.
    const std::string message = json ? Json::parse(r.err)["error"]["message"].get<std::string>() : r.err;
    // The list cases put "Could not load the tasks." before the bound text. The part case has an
    // empty context, so only the bound text remains.
    EXPECT_NE(message.find(c.context + " The ZORV's answer " + kAnswerBoundText), std::string::npos)
        << c.name << ": " << r.err;
    // A part over the bound ends the command instead of becoming a warning.
    EXPECT_EQ(r.err.find("Warning"), std::string::npos) << c.name;
    // Fewer than half the bound written shows that the announced length alone stopped the read.
    EXPECT_LT(sent->load(), kAnswerBound / 2) << c.name << ": the body was read";
    portal.ClearScripts();
  }
}

// Without a Content-Length the bytes are counted as they come, and the command ends once they
// pass the bound. The bound's 64 MiB must come first, which under the sanitizers on a loaded
// machine takes longer than a run's usual limit.
TEST_F(TasksE2e, AnAnswerWithoutALengthFailsOnceItPassesTheBound) {
  Login();
  auto sent = std::make_shared<std::atomic<int64_t>>(0);
  portal.Enqueue("POST", "/api/tasks/query", HugeTaskPage(false, sent));
  e2e::RunOptions options;
  options.args = {"tasks", "list", "--limit", "2"};
  options.env = Env();
  options.env["ZORV_PRODUCT"] = "Calveen Desktop";
  // 110 s replaces the usual run limit, as the comment above explains.
  options.timeout = std::chrono::seconds(110);
  RunResult r = sandbox.Run(std::move(options));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "Error: Could not load the tasks. The ZORV's answer " + kAnswerBoundText + "\n");
  // The portal may run ahead by what the sockets buffer, so up to 1.5 times the bound is allowed.
  // More than that means zorv read past the bound.
  EXPECT_LT(sent->load(), kAnswerBound + kAnswerBound / 2) << "read past the bound";
}

// An unknown task exits 1 with text on stderr. With --json, stderr holds an error object with
// code, message and exitCode.
TEST_F(TasksE2e, AnUnknownTaskFailsWithTheNotFoundMessage) {
  Login();
  RunResult text = Tasks({"view", "99999"});
  EXPECT_EQ(text.exit_code, 1);
  EXPECT_EQ(text.err, "Error: Task T99999 was not found in product Calveen Desktop.\n");
  EXPECT_EQ(text.out, "");
  RunResult json = Tasks({"view", "T99999", "--json"});
  EXPECT_EQ(json.exit_code, 1);
  EXPECT_EQ(Json::parse(json.err)["error"],
            Json::parse(R"({"code":"error","message":"Task T99999 was not found in product Calveen Desktop.",)"
                        R"("exitCode":1})"));
}

TEST_F(TasksE2e, CtrlCWhileThePartsLoadEndsWith130AndNoWarning) {
  Login();
  // Description reads are held, up to 100 of them for 20 s. signal_when signals the run once one
  // is held, so the cancel lands while the parts load.
  portal.HoldRequests("GET /api/tasks/.*/description", 100, 20s);
  e2e::RunOptions options{.args = {"tasks", "view", "T10211"}, .env = Env()};
  options.env["ZORV_PRODUCT"] = "Calveen Desktop";
  options.signal_when = [&](const e2e::RunProgress&) { return portal.WaitForHeld(1, 0ms); };
  options.timeout = 20s;
  RunResult r = sandbox.Run(options);
  // The gate is opened after the run has ended, then the exit code and output are checked.
  portal.OpenGate();
  // 130 with only "Error: Cancelled." means the unfinished part produced no warning.
  EXPECT_EQ(r.exit_code, 130) << r.err;
  EXPECT_EQ(r.err, "Error: Cancelled.\n");
  EXPECT_EQ(r.out, "");
}

}  // namespace
