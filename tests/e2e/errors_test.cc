/*
 * End-to-end tests of the errors command group run the zorv binary against a fake portal seeded in
 * SetUp, then check exit codes, standard output and error, and the requests the portal logged. The
 * Errors helper points every call at the desktop product. Most tests call Login first, because
 * without a session no request is sent. Portal data is changed under DataMutex. Enqueue makes a
 * later matching request fail, so each Enqueue is placed after the commands meant to succeed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/error_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::lookup::kDesktopId;
// The view of error 90 asks for this id's history and links to it, so it is used as the id of E90.
const std::string kErrorId = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c";
using fake::errors::kErrors;

class ErrorsE2e : public e2e::PortalTest {
 protected:
  // Adds E91 and E92, whose ids end in their numbers, with report counts 1 and 2. The list tests
  // expect three errors in all, two of them Fixed.
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    std::lock_guard lock(portal.DataMutex());
    // Each seeded exception text holds an escape character, so the list test can check that none
    // reaches the terminal.
    Json& errors = portal.Data()["applicationErrors"];
    for (int n = 91; n <= 92; ++n)
      errors.push_back({{"applicationErrorID", "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b" + std::to_string(n)},
                        {"errorID", n},
                        {"status", "Fixed"},
                        {"type", "DatabaseError"},
                        {"exception", "Timeout expired\x1b[2J"},
                        {"reportCount", n - 90}});
    // Maps custom-value integers to the labels "Login" and "1.2", which the view of E90 is
    // expected to show.
    portal.Data()["customValues"]["Component"] = Json::array({{{"integer", 4}, {"value", "Login"}}});
    portal.Data()["customValues"]["Version"] = Json::array({{{"integer", 12}, {"value", "1.2"}}});
  }
  // Puts "errors" first and "--product <desktop id>" last. The next-page line repeats the product
  // in that same place.
  RunResult Errors(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) {
    args.insert(args.begin(), "errors");
    args.insert(args.end(), {"--product", kDesktopId});
    return Zorv(args, {}, std::move(input));
  }
};

TEST_F(ErrorsE2e, TheGroupShowsItsHelpAndUsageErrorsNeedNoPortal) {
  RunResult help = Zorv({"errors"});
  EXPECT_EQ(help.exit_code, 0);
  // Subcommands are listed on indented lines, and list must come before view. If list were
  // missing, npos is the largest size_t, so the EXPECT_LT check would fail.
  const size_t list = help.out.find("\n  list "), view = help.out.find("\n  view <error> ");
  EXPECT_NE(view, std::string::npos) << help.out;
  EXPECT_LT(list, view) << help.out;

  // Each usage error exits with 2 and prints "Error: ", the message and a blank line. Here no
  // session exists, so none of these is checked against the portal.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"list", "--since", "7d", "--modified-after", "2026-06-01"}, "Use either --since or --modified-after, not both."},
      {{"list", "--created-after", "soon"},
       "Invalid value 'soon' for --created-after. Use an age such as 12h, 7d, 2w or 3m, or a date such as 2026-06-01."},
      {{"list", "--columns", "number,nope"},
       "Unknown column 'nope'. Known: number, status, type, exception, reports, users, last-version, developer, "
       "priority, dev-priority, component, fixed-in, implement-in, customers, fix-comment, memo, task, created, "
       "modified, id."},
      {{"view", "E 90"}, "'E 90' is not an error. Use the error number (90 or E90) or the id of the error."},
      {{"view", "90", "--max-lines", "-1"}, "--max-lines must be 0 (no limit) or more."},
      {{"view", "90", "--history-limit", "0"}, "--history-limit must be at least 1."},
  };
  for (const auto& c : cases) {
    RunResult r = Errors(c.args);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_TRUE(r.err.starts_with("Error: " + c.message + "\n\n")) << r.err;
  }
  // An unknown scope and a bad priority list also exit with 2. Their wording is not pinned.
  for (auto args : std::vector<std::vector<std::string>>{{"list", "--scope", "everything"}, {"list", "--priority", "1,3"}}) {
    RunResult r = Errors(args);
    EXPECT_EQ(r.exit_code, 2) << r.err;
  }
  // The filter values are checked with the request: without a session that comes first.
  RunResult status = Errors({"list", "--status", "done"});
  // Exit code 3 means no session. The unchecked status value never led to a request.
  EXPECT_EQ(status.exit_code, 3);
  EXPECT_EQ(status.err, "Error: Not signed in. Run 'zorv auth login'.\n");
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ErrorsE2e, ListPagesInTextAndJson) {
  Login();
  // "-" makes --filter-json read the filter from standard input.
  RunResult text = Errors({"list", "--limit", "2", "--filter-json", "-"}, R"({"reportsFromVersion": 520})");
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  EXPECT_NE(text.out.find("│ E90   │ New    │ Exception      │ NullReferenceException │ 1       │ 1     │              │ Ann Example │"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Ann Example"), std::string::npos) << text.out;
  // The seeded exception texts carry the escape character, and it must not be printed.
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << "portal texts cannot drive the terminal";
  // A limit of 2 against three errors gives a first page of 1-2.
  EXPECT_NE(text.out.find("Showing 1-2 of 3 errors."), std::string::npos) << text.out;
  // The hint repeats the user's arguments, with the filter quoted for a shell, then the appended
  // product, then --page 2.
  EXPECT_NE(text.out.find("Next page: zorv errors list --limit 2 --filter-json '{\"reportsFromVersion\": 520}' --product " +
                          kDesktopId + " --page 2"),
            std::string::npos)
      << text.out;
  // The filter from standard input reaches the request body, and the list always asks for user
  // assignments.
  Json body = Json::parse(portal.Requests().back().body);
  EXPECT_EQ(body["filter"]["reportsFromVersion"], 520);
  EXPECT_EQ(body["includeErrorUserAssignments"], true);

  // "fixed" is sent as the portal's "Fixed". "-number" sorts by number in descending order, so E92
  // comes first of the two Fixed errors.
  RunResult json = Errors({"list", "--json", "--columns", "id,number", "--status", "fixed", "--sort", "-number"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  EXPECT_EQ(json.err, "");
  Json page = Json::parse(json.out);
  EXPECT_EQ(page["total"], 2);
  EXPECT_EQ(page["hasMore"], false);
  ASSERT_EQ(page["items"].size(), 2u);
  // The item keys follow the order given in --columns.
  EXPECT_EQ(page["items"][0].dump(), R"({"id":"e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b92","number":92})");
  EXPECT_EQ(Json::parse(portal.Requests().back().body)["filter"]["status"].dump(), R"(["Fixed"])");

  // No error has number 7, so the command still exits with 0 and prints a plain message.
  RunResult empty = Errors({"list", "--number", "7"});
  EXPECT_EQ(empty.exit_code, 0);
  EXPECT_EQ(empty.out, "No errors found.\n");
}

// The next-page line, run by a POSIX shell, asks for the same list: a filter from standard input
// with CR LF line ends, tabs and bidirectional characters, and a value that ends in a line break.
TEST_F(ErrorsE2e, NextPageLineRunsInAShellWithTheSameFilter) {
  Login();
  // The escaped "\\t" becomes a tab inside the regex value after JSON parsing, next to the raw
  // tabs outside strings.
  const std::string filter =
      "{\r\n\t\"regex\": \"\xE2\x80\xAE" "Timeout\xE2\x81\xA6 \\t\",\r\n\t\"reportsFromVersion\": 520\r\n}\r\n";
  RunResult first = Errors({"list", "--limit", "1", "--sort", "number:desc\n", "--filter-json", "-"}, filter);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  const Json page1 = Json::parse(portal.Requests().back().body);
  const std::string label = "Next page: ";
  const size_t at = first.out.find(label);
  ASSERT_NE(at, std::string::npos) << first.out;
  // The line is cut at the first line break, so the sort value's trailing newline must be written
  // without a raw break.
  const std::string line = first.out.substr(at + label.size(), first.out.find('\n', at) - at - label.size());
  // Each character must be neither printed raw nor replaced by the last sequence listed, which
  // would change the filter.
  for (const std::string hidden : {"\r", "\t", "\xE2\x80\xAE", "\xE2\x81\xA6", "\xEF\xBF\xBD"})
    EXPECT_EQ(line.find(hidden), std::string::npos) << "shown raw or scrubbed: " << line;

  // After clearing, the last logged request belongs to the shell run.
  portal.ClearLog();
  e2e::RunOptions again;
  // execve does not search PATH, so the shell is given by full path.
  again.program = "/bin/sh";
  again.args = {"-c", line};
  again.env = Env();
  // Puts the test binary's directory first, so "zorv" in the hint runs the build under test.
  again.env["PATH"] = std::filesystem::path(ZORV_BINARY).parent_path().string() + ":/usr/bin:/bin";
  RunResult second = sandbox.Run(again);
  ASSERT_EQ(second.exit_code, 0) << line << "\n" << second.err;
  EXPECT_NE(second.out.find("Showing 2-2 of 3 errors."), std::string::npos) << second.out;
  Json page2 = Json::parse(portal.Requests().back().body);
  // With limit 1, page 2 skips exactly one item.
  EXPECT_EQ(page2["querySettings"]["skip"], 1);
  page2["querySettings"].erase("skip");
  // With skip removed from both bodies, they must match field for field.
  Json expected = page1;
  expected["querySettings"].erase("skip");
  EXPECT_EQ(page2, expected) << "the filter, the sort and the page size of page 1";
}

// Marks that turn the direction of the text and the line and paragraph separators reach
// neither a table, nor a detail view, nor an error message; --json keeps the text as sent.
TEST_F(ErrorsE2e, DirectionMarksAndSeparatorsOfPortalTextsAreReplacedInEveryTextOutput) {
  Login();
  struct Case {
    const char* name;
    std::string character;
    bool line_break;  // a table or a view breaks the line there instead
  } cases[] = {
      {"LRM", "\u200E", false}, {"RLM", "\u200F", false},       {"ALM", "\u061C", false},
      {"LS", "\u2028", true},   {"PS", "\u2029", true},
  };
  for (const auto& c : cases) {
    const std::string text = "Time" + c.character + "out";
    {
      std::lock_guard lock(portal.DataMutex());
      for (auto& error : portal.Data()["applicationErrors"])
        if (error["errorID"] == 91) error["exception"] = text;
    }
    RunResult table = Errors({"list", "--number", "91", "--columns", "number,exception"});
    RunResult view = Errors({"view", "91"});
    // This is queued after the table and view runs, so only the following plain list's POST gets
    // the 500.
    portal.Enqueue("POST", kErrors,
                   {.status = 500, .body = Json{{"title", "Down"}, {"detail", text}}.dump(),
                    .content_type = "application/problem+json"});
    RunResult failed = Errors({"list"});
    ASSERT_EQ(table.exit_code, 0) << c.name << table.err;
    ASSERT_EQ(view.exit_code, 0) << c.name << view.err;
    EXPECT_EQ(failed.exit_code, 1) << c.name;
    // The problem detail becomes the message. Even LS and PS are replaced here rather than
    // breaking the line.
    EXPECT_EQ(failed.err, "Error: ZORV API 500: Time\uFFFDout\n") << c.name;
    for (const RunResult* r : {&table, &view}) {
      EXPECT_EQ(r->out.find(c.character), std::string::npos) << c.name << "\n" << r->out;
      // Where the character breaks the line, the exact split is not pinned. The test only checks
      // that the character itself is gone.
      if (!c.line_break) {
        EXPECT_NE(r->out.find("Time\uFFFDout"), std::string::npos) << c.name << "\n" << r->out;
      }
    }

    RunResult json = Errors({"view", "91", "--json", "--fields", "exception"});
    ASSERT_EQ(json.exit_code, 0) << c.name << json.err;
    // --json keeps direction marks as sent but turns LS and PS into "\n".
    EXPECT_EQ(Json::parse(json.out)["exception"], c.line_break ? "Time\nout" : text) << c.name;
    portal.Enqueue("POST", kErrors,
                   {.status = 500, .body = Json{{"title", "Down"}, {"detail", text}}.dump(),
                    .content_type = "application/problem+json"});
    RunResult json_failed = Errors({"list", "--json"});
    // The JSON error on standard error keeps the detail unchanged.
    EXPECT_EQ(Json::parse(json_failed.err)["error"]["message"], "ZORV API 500: " + text) << c.name;
  }
}

TEST_F(ErrorsE2e, ViewByNumberInTextAndJsonWithWarnings) {
  Login();
  // A lower-case prefix is accepted as an error number.
  RunResult text = Errors({"view", "e90"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(text.err, "");
  for (const char* part : {"E90  NullReferenceException", "Login", "1.2", "Ann Example", "T10211 - Fix the login",
                           "Stack trace", "at Login.Run()", "Reports (1)", "R1234"})
    EXPECT_NE(text.out.find(part), std::string::npos) << part << "\n" << text.out;

  // Only the history of E90 fails. The view must still succeed and report the failure as a
  // warning.
  portal.Enqueue("GET", kErrors + "/" + kErrorId + "/history", {.status = 500, .body = R"({"title":"Down"})"});
  RunResult json = Errors({"view", "90", "--json", "--fields", "status,comments,url"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  // Warnings go into the JSON document, so standard error stays empty and the exit code is 0.
  EXPECT_EQ(json.err, "");
  Json document = Json::parse(json.out);
  EXPECT_EQ(document["status"], "New");
  EXPECT_EQ(document["comments"], Json::array());
  EXPECT_EQ(document["url"], portal.BaseUrl() + "/errors/application-errors/" + kErrorId + "?productId=" + kDesktopId);
  EXPECT_EQ(document["warnings"].dump(),
            R"(["Could not load the history (ZORV API 500: Down); comments are left out."])");

  // An unknown number exits with 1 and names the product that was searched.
  RunResult missing = Errors({"view", "E99"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error: Error E99 was not found in product " + kDesktopId + ".\n");
}

}  // namespace
