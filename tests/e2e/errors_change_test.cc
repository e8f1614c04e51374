// `errors comment`, `errors edit` and `errors merge` as a user runs them: usage
// errors before the sign-in, what is sent in which order (the fake portal's log),
// refusals that name what was already changed and keep their exit code, a record
// other than the one named, and a read-back failure after a change that happened,
// which is only a warning.
#include <gtest/gtest.h>

#include "e2e/portal_fixture.h"
#include "fake_portal/error_change_routes.h"
#include "fake_portal/error_routes.h"
#include "fake_portal/lookup_routes.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::lookup::kDesktopId;
using fake::errors::kErrors;
// kE91 and kE92 are the ids of the errors 91 and 92 that SetUp adds; kT7 is the id of task 7.
const std::string kE90 = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c";
const std::string kE91 = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b91";
const std::string kE92 = "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b92";
const std::string kT7 = "7a000000-0000-4000-8000-000000000007";

class ErrorsChangeE2e : public e2e::PortalTest {
 protected:
  // Adds errors 91 and 92 under the data mutex, both already Fixed and of type DatabaseError, with
  // 91 and 92 linked reports minus 90: E91 has 1 report and E92 has 2.
  void SetUp() override {
    fake::lookup::SeedLookups(portal);
    std::lock_guard lock(portal.DataMutex());
    Json& data = portal.Data();
    for (int n = 91; n <= 92; ++n)
      data["applicationErrors"].push_back({{"applicationErrorID", n == 91 ? kE91 : kE92},
                                           {"errorID", n},
                                           {"status", "Fixed"},
                                           {"type", "DatabaseError"},
                                           {"exception", "Timeout expired " + std::to_string(n)},
                                           {"linkedErrorReportCount", n - 90}});
    // The custom values map names to integers: component Login is 4, and versions 1.2 and 1.3 are
    // 12 and 13, so "--fixed-in 1.3" is sent as 13.
    data["customValues"]["Component"] = Json::array({{{"integer", 4}, {"value", "Login"}}});
    data["customValues"]["Version"] =
        Json::array({{{"integer", 12}, {"value", "1.2"}}, {{"integer", 13}, {"value", "1.3"}}});
    data["tasks"].push_back(
        {{"taskID", kT7}, {"taskNumber", 7}, {"taskName", "Track crashes"}, {"productID", kDesktopId}, {"status", 1}});
  }
  // Prepends "errors" and appends "--product" with the desktop product's id, so every run targets
  // the seeded product; input, when given, becomes standard input.
  RunResult Errors(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) {
    args.insert(args.begin(), "errors");
    args.insert(args.end(), {"--product", kDesktopId});
    return Zorv(args, {}, std::move(input));
  }
  // Replaces a whole table of the portal's data under its mutex, which lets a test reset errors,
  // faults or scripted refusals between cases.
  void Set(const std::string& table, Json value) {
    std::lock_guard lock(portal.DataMutex());
    portal.Data()[table] = std::move(value);
  }
  // The bodies of the requests sent to one path, in order.
  std::vector<Json> Sent(const std::string& method, const std::string& path) const {
    std::vector<Json> bodies;
    for (const auto& r : portal.Requests())
      if (r.method == method && r.path == path) bodies.push_back(Json::parse(r.body.empty() ? "null" : r.body));
    return bodies;
  }
  // Requests that change something.
  size_t Changes() const {
    size_t n = 0;
    for (const auto& r : portal.Requests())
      if (r.method == "POST" && (r.path.find("/batch/") != std::string::npos || r.path.ends_with("/merge") ||
                                 r.path.ends_with("/comments")))
        ++n;
    return n;
  }
  // If there is no newline, find returns npos and the whole text is returned.
  static std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }
  // Drops one trailing newline, then takes the text after the last remaining one; for "a\nb\n"
  // that gives "b", and with no newline rfind's npos plus 1 wraps to 0, giving the whole text.
  static std::string LastLine(const std::string& text) {
    const std::string trimmed = text.substr(0, text.size() - (text.ends_with('\n') ? 1 : 0));
    return trimmed.substr(trimmed.rfind('\n') + 1);
  }
};

TEST_F(ErrorsChangeE2e, UsageErrorsComeBeforeTheSignIn) {
  // A file holding only blank lines counts as giving no comment text.
  const std::string empty = sandbox.Home() + "/empty.txt";
  e2e::WriteFile(empty, "\n  \n");
  const std::string needs_text =
      "The comment needs text: give it as the second argument, as '-' for standard input or with --text-file.";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"edit", "--type", "exception"}, "Name at least one error by its number (90 or E90)."},
      {{"edit", "90", "--fixed-in", "1.2"},
       "--fixed-in goes with --status: it is the version the error was fixed with when its status is set."},
      {{"edit", "90"},
       "Nothing to change. Give --status, --type, --developer, --component, --task or --clear (to add a comment "
       "only, use 'zorv errors comment')."},
      {{"edit", "90", "--developer", "ada", "--clear", "Developer"},
       "Use either --developer or --clear developer, not both."},
      {{"edit", "90", "--component", "Login", "--clear", "task,component"},
       "Use either --component or --clear component, not both."},
      {{"edit", "90", "--task", "T7", "--clear", "task"}, "Use either --task or --clear task, not both."},
      {{"edit", "90", "--clear", "owner", "--comment-file", "/no/such/file"},
       "Cannot clear 'owner'. Known: developer, component, task."},
      {{"edit", "90", "--type", "exception", "--comment", " "}, "--comment needs text."},
      {{"edit", "90", "--type", "exception", "--comment", "a", "--comment-file", "-"},
       "Use either --comment or --comment-file, not both."},
      {{"edit", "90", "--task", "T7", "--comment", "why"},
       "--comment does not go with --task or --clear task alone: the ZORV writes no comment for the task link. Use "
       "'zorv errors comment' for the comment."},
      {{"edit", "90,91", "--type", "exception"},
       "'90,91' is not an error. Use the error number (90 or E90) or the id of the error."},
      {{"comment", "90"}, needs_text},
      {{"comment", "90", "   "}, needs_text},
      {{"comment", "90", "--text-file", empty}, needs_text},
      {{"comment", "90", "-", "--text-file", empty}, "Use either the comment or --text-file, not both."},
      {{"comment", "90", "--text-file", " "}, "--text-file needs a file path (or '-' to read standard input)."},
      {{"comment", "90", "--text-file", "/no/such/file"},
       "The file '/no/such/file' (given to --text-file) does not exist."},
      {{"merge", "91"}, "--into names the error that survives the merge (90 or E90)."},
      {{"merge", "--into", "90"}, "Name at least one error to merge by its number (90 or E90)."},
      {{"merge", "91", kE92, "--into", "90"}, "The errors to merge are named by error number (90 or E90), not by id."},
      {{"merge", "91", "E90", "--into", "90"}, "An error cannot be merged into itself."},
  };
  // None of these runs signs in, so each case must fail on its arguments alone; only the first
  // stderr line is compared because help text follows.
  for (const auto& c : cases) {
    RunResult r = Errors(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[0] << " " << c.args[1] << "\n" << r.err;
    EXPECT_EQ(FirstLine(r.err), "Error: " + c.error);
  }
  RunResult help = Zorv({"errors"});
  EXPECT_EQ(help.exit_code, 0);
  size_t at = 0;
  // Each subcommand must appear after the one before it, so the help lists them in this order.
  for (const char* command : {"\n  list ", "\n  view ", "\n  edit ", "\n  comment ", "\n  merge "}) {
    const size_t found = help.out.find(command);
    EXPECT_TRUE(found != std::string::npos && found >= at) << command << "\n" << help.out;
    at = found;
  }

  RunResult status = Errors({"edit", "90", "--status", "done"});
  EXPECT_EQ(status.exit_code, 2);
  EXPECT_TRUE(status.err.starts_with("Error: No value 'done' for --status. Known: new, assigned, in-progress,"))
      << status.err;
  // Not one usage error reached the portal.
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ErrorsChangeE2e, CommentFromArgumentFileAndStandardInput) {
  Login();
  // The escaped "\\n" in an argument becomes a real newline, so the comment has 2 lines.
  RunResult added = Errors({"comment", "90", "First line\\nSecond line"});
  ASSERT_EQ(added.exit_code, 0) << added.err;
  EXPECT_EQ(added.out, "Added a comment of 2 lines to E90 NullReferenceException.\n");
  const std::string comments = kErrors + "/" + kE90 + "/history/comments";
  EXPECT_EQ(Sent("POST", comments).back(), Json({{"productId", kDesktopId}, {"text", "First line\nSecond line"}}));

  const std::string file = sandbox.Home() + "/note.txt";
  e2e::WriteFile(file, "\n  a\\nb  \n\n");
  RunResult from_file = Errors({"comment", "E90", "--text-file", file});
  ASSERT_EQ(from_file.exit_code, 0) << from_file.err;
  EXPECT_EQ(from_file.out, "Added a comment of 1 line to E90 NullReferenceException.\n");
  // Text from a file keeps a backslash followed by n as it is, and only surrounding whitespace is
  // trimmed, giving 1 line.
  EXPECT_EQ(Sent("POST", comments).back()["text"], "a\\nb") << "file text is taken as it is, only trimmed";

  RunResult from_stdin = Errors({"comment", "91", "-", "--json"}, "  from\nstandard input \n");
  ASSERT_EQ(from_stdin.exit_code, 0) << from_stdin.err;
  Json document = Json::parse(from_stdin.out);
  EXPECT_EQ(document["dryRun"], false);
  EXPECT_EQ(document["id"], kE91);
  EXPECT_EQ(document["number"], 91);
  EXPECT_EQ(document["name"], "Timeout expired 91");
  EXPECT_EQ(document["comment"], "from\nstandard input");
  EXPECT_TRUE(document["time"].is_string());
  EXPECT_EQ(document["author"], "Ann Example");
  EXPECT_EQ(document["warnings"], Json::array());

  // The log is cleared so that Changes and Count below see only the dry runs.
  portal.ClearLog();
  RunResult dry = Errors({"comment", kE92, "x", "--dry-run", "--json"});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  document = Json::parse(dry.out);
  EXPECT_EQ(document["dryRun"], true);
  EXPECT_TRUE(document["time"].is_null());
  EXPECT_TRUE(document["author"].is_null());
  EXPECT_EQ(Changes(), 0u);
  // An error given by its id needs no number lookup, so no POST to the errors list is logged.
  EXPECT_EQ(portal.Count("POST", kErrors), 0u) << "an error named by id needs no number query";
  RunResult dry_text = Errors({"comment", "92", "x", "--dry-run"});
  EXPECT_EQ(dry_text.out,
            "Dry run: nothing was changed. A comment of 1 line would be added to E92 Timeout expired 92.\n");

  // An error number the product does not have ends with exit 1 before any change is sent.
  RunResult missing = Errors({"comment", "E99", "x"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error: Error E99 was not found in product " + kDesktopId + ".\n");
  EXPECT_EQ(Changes(), 0u);
}

TEST_F(ErrorsChangeE2e, EditSendsEachPropertyOnceForTheErrorsThatDifferInTheFixedOrder) {
  Login();
  // 90 and E90 name the same error, so only E90 and E91 are changed; the steps still run in the
  // fixed order of status, type, developer, whatever the order of the flags.
  RunResult r = Errors({"edit", "90", "91", "E90", "--developer", "grace", "--type", "database-error", "--status",
                        "FIXED", "--comment", "Fixed in\\nthe night", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(fake::error_change::Steps(portal),
            (std::vector<std::string>{"set-status", "set-type", "assign-developer"}));
  const auto status = Sent("POST", kErrors + "/batch/set-status");
  ASSERT_EQ(status.size(), 1u);
  // E91 is already Fixed, so only E90 is in the status request, which as the first request sent
  // also carries the comment with its escaped newline turned into a real one.
  EXPECT_EQ(status[0], Json({{"applicationErrorIds", {kE90}},
                             {"comment", "Fixed in\nthe night"},
                             {"newStatus", "Fixed"},
                             {"productId", kDesktopId}}));
  const auto type = Sent("POST", kErrors + "/batch/set-type");
  ASSERT_EQ(type.size(), 1u);
  EXPECT_FALSE(type[0].contains("comment")) << "the comment goes with the first request only";
  const auto developer = Sent("POST", kErrors + "/batch/assign-developer");
  ASSERT_EQ(developer.size(), 1u);
  // Both errors differ in their developer, so both ids go in the one request.
  EXPECT_EQ(developer[0]["applicationErrorIds"], Json({kE90, kE91}));
  EXPECT_EQ(developer[0]["newDeveloperId"], fake::lookup::kGrace);

  Json document = Json::parse(r.out);
  EXPECT_EQ(document["comment"], "Fixed in\nthe night");
  EXPECT_EQ(document["notStored"], 0);
  ASSERT_EQ(document["errors"].size(), 2u) << "90 and E90 are one error";
  // For E91 only the developer changes; status and type are reported with changed false.
  EXPECT_EQ(document["errors"][1]["changes"].dump(),
            R"([{"property":"status","label":"Status","before":"Fixed","after":"Fixed","changed":false},)"
            R"({"property":"type","label":"Type","before":"Database error","after":"Database error","changed":false},)"
            R"({"property":"developer","label":"Developer","before":null,"after":"Grace Hopper","changed":true}])");
  EXPECT_EQ(document["errors"][0]["changes"][2]["before"], "Ann Example");

  // The status is unchanged for E91, so the type request is the first one and carries the comment.
  portal.ClearLog();
  RunResult text = Errors({"edit", "91", "--status", "fixed", "--type", "exception", "--comment", "why"});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_EQ(Sent("POST", kErrors + "/batch/set-status").size(), 0u);
  // The status step is skipped, so the comment moves to the type request, the first one sent.
  EXPECT_EQ(Sent("POST", kErrors + "/batch/set-type").at(0)["comment"], "why");
  EXPECT_NE(text.out.find("Comment     1 line, added to the history of the first change\n"), std::string::npos)
      << text.out;
  EXPECT_EQ(LastLine(text.out), "Changed 1 property of E91.");

  // The same status with another version: E91 is a target of the status step.
  portal.ClearLog();
  RunResult version = Errors({"edit", "91", "--status", "fixed", "--fixed-in", "1.3", "--component", "Login"});
  ASSERT_EQ(version.exit_code, 0) << version.err;
  // E91's status is the same but the version is new, so the status step is sent for it with
  // version 13; component Login is resolved through the same custom-value lists.
  EXPECT_EQ(portal.Count("POST", fake::errors::kCustomValues), 2u)
      << "the version and component lists that read the options also name the error's values";
  EXPECT_EQ(Sent("POST", kErrors + "/batch/set-status").back(),
            Json({{"applicationErrorIds", {kE91}}, {"fixedInVersion", 13}, {"newStatus", "Fixed"}, {"productId", kDesktopId}}));
}

TEST_F(ErrorsChangeE2e, ACommentNoRequestCarriedIsAWarning) {
  Login();
  // Only the task link is sent, and it carries no comment.
  RunResult task = Errors({"edit", "91", "--status", "fixed", "--task", "T7", "--comment", "why"});
  ASSERT_EQ(task.exit_code, 0) << task.err;
  // The status is unchanged for E91, so only the task link is sent, and it cannot carry the
  // comment.
  EXPECT_EQ(fake::error_change::Steps(portal), std::vector<std::string>{"set-task"});
  EXPECT_FALSE(Sent("POST", kErrors + "/batch/set-task").at(0).contains("comment"));
  EXPECT_EQ(task.err,
            "Warning: The comment was not added: the first change sent was the task link, which carries no comment. "
            "Use 'zorv errors comment' to add it.\n");
  // The result shows no comment line because none was stored, but it does show the linked task.
  EXPECT_EQ(task.out.find("Comment"), std::string::npos) << task.out;
  EXPECT_NE(task.out.find("T7 - Track crashes"), std::string::npos) << task.out;

  portal.ClearLog();
  // Both errors are already Fixed, so nothing is sent, exit is 0, and the comment is null with a
  // warning.
  RunResult nothing = Errors({"edit", "92", "91", "--status", "fixed", "--comment", "why", "--json"});
  ASSERT_EQ(nothing.exit_code, 0) << nothing.err;
  EXPECT_EQ(Changes(), 0u);
  Json document = Json::parse(nothing.out);
  EXPECT_TRUE(document["comment"].is_null());
  EXPECT_EQ(document["warnings"].dump(),
            R"(["The comment was not added: the errors already had these values, so no change was sent. Use 'zorv errors comment' to add it."])");
  RunResult text = Errors({"edit", "92", "91", "--status", "fixed"});
  EXPECT_EQ(LastLine(text.out), "Nothing to change: 2 errors already have these values.");

  RunResult dry = Errors({"edit", "92", "--status", "fixed", "--dry-run"});
  // A dry run ends with a hint to run again rather than a summary of changes.
  EXPECT_EQ(LastLine(dry.out),
            "Dry run: nothing was changed. Run the command again without --dry-run to apply these changes.");
  EXPECT_EQ(Changes(), 0u);
}

TEST_F(ErrorsChangeE2e, ARefusedStepNamesWhatIsAlreadyChangedAndKeepsItsExitCode) {
  Login();
  struct Case {
    const char* name;
    Json faults;
    std::optional<fake::Script> script;  // for the type request
    int exit_code;
    std::string error;
  } cases[] = {
      {"refused in the answer", {{"set-type", {{"failedCount", 2}}}}, std::nullopt, 1,
       "Could not change the type:  Already changed: status."},
      {"refused with texts", {{"set-type", {{"failedCount", 1}, {"errors", {"E90 is locked.", "Try later."}}}}},
       std::nullopt, 1, "Could not change the type: E90 is locked. Try later. Already changed: status."},
      {"failed by status", Json::object(), fake::Script{.status = 500, .body = R"({"title":"Down"})"}, 1,
       "Could not change the type: ZORV API 500: Down Already changed: status."},
      {"session expired", Json::object(), fake::Script{.status = 401, .times = -1}, 3, ""},
      {"portal unreachable", Json::object(), fake::Script{.status = 200, .drop = true, .times = -1}, 5, ""},
  };
  for (const auto& c : cases) {
    // Each case resets errors 90 and 91 to New/Exception, the faults, the change log and the
    // scripts, so the status step is always sent first and then the type step meets its fault.
    Set("applicationErrors", Json::array());
    {
      std::lock_guard lock(portal.DataMutex());
      for (int n = 90; n <= 91; ++n)
        portal.Data()["applicationErrors"].push_back({{"applicationErrorID", n == 90 ? kE90 : kE91},
                                                      {"errorID", n},
                                                      {"status", "New"},
                                                      {"type", "Exception"},
                                                      {"exception", "Boom"}});
    }
    Set("errorChangeFaults", c.faults);
    Set("errorChanges", Json::array());
    portal.ClearScripts();
    if (c.script) portal.Enqueue("POST", kErrors + "/batch/set-type", *c.script);
    RunResult r = Errors({"edit", "90", "--status", "fixed", "--type", "script-exception", "--json"});
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    // No result document is written after a refusal, whatever the exit code.
    EXPECT_EQ(r.out, "") << c.name << ": no result after a refusal";
    if (!c.error.empty())
      EXPECT_EQ(Json::parse(r.err)["error"]["message"], c.error) << c.name;
    else
      EXPECT_NE(r.err.find("Already changed: status."), std::string::npos) << c.name << "\n" << r.err;
    // Only the status step reached the change log in each case, before the type step was refused.
    EXPECT_EQ(fake::error_change::Steps(portal), std::vector<std::string>{"set-status"}) << c.name;
    // The 401 case ended the session, so sign in again before the next case.
    if (c.exit_code == 3) Login();
  }
  portal.ClearScripts();
  Set("errorChangeFaults", {{"set-type", {{"failedCount", 1}}}});
  // The last case left E90 Fixed, so the type request is the first one sent and the refusal
  // reports that nothing was changed.
  RunResult first = Errors({"edit", "90", "--status", "fixed", "--type", "database-error"});
  EXPECT_EQ(first.exit_code, 1);
  EXPECT_EQ(first.err, "Error: Could not change the type:  Nothing was changed.\n")
      << "E90 has that status already: the type request is the first one sent";

  // The first load that fails in reference order is the one reported; nothing is sent.
  Set("errorChangeFaults", Json::object());
  portal.ClearLog();
  // Error 91 is found and 99 and 98 are not; 99 comes first in the order given, so it is the one
  // reported, with exit 1 and nothing sent.
  RunResult missing = Errors({"edit", "91", "99", "98", "--type", "exception"});
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.err, "Error: Error E99 was not found in product " + kDesktopId + ".\n");
  EXPECT_EQ(Changes(), 0u);
}

TEST_F(ErrorsChangeE2e, AChangeThePortalDidNotStoreIsAWarningAndAFailedReadBackToo) {
  Login();
  // The portal accepts E90's type change but keeps the old type, so the change is only a warning
  // and the exit code stays 0.
  Set("ignoreChange", {{kE90, {"set-type"}}});
  RunResult r = Errors({"edit", "90", "--status", "fixed", "--type", "database-error"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "Warning: The ZORV accepted the type change of E90, but the error still has 'Exception' there.\n");
  EXPECT_EQ(LastLine(r.out),
            "Not stored: the ZORV accepted 1 change but the error still has the old value (see the warnings); 1 other "
            "property was changed.");

  // The read-back after the change fails: a warning, the requested values, exit code 0.
  Set("ignoreChange", Json::object());
  // The first GET of E91 is answered normally for the load before the change; the second, the
  // read-back, gets a 500.
  portal.Enqueue("GET", kErrors + "/" + kE91, {.pass = true});
  portal.Enqueue("GET", kErrors + "/" + kE91, {.status = 500, .body = R"({"title":"Down"})"});
  RunResult reload = Errors({"edit", "91", "--type", "exception", "--json"});
  ASSERT_EQ(reload.exit_code, 0) << reload.err;
  Json document = Json::parse(reload.out);
  // With the read-back gone, the result shows the requested type as the value after the change.
  EXPECT_EQ(document["errors"][0]["changes"][0]["after"], "Exception");
  EXPECT_EQ(document["warnings"].dump(),
            R"(["The changes were sent, but the errors could not be read again (ZORV API 500: Down); the values shown are the ones requested."])");

  portal.Enqueue("GET", kErrors + "/" + kE90, {.pass = true});
  portal.Enqueue("GET", kErrors + "/" + kE90, {.status = 500, .body = R"({"title":"Down"})"});
  RunResult merge = Errors({"merge", "92", "--into", "90"});
  ASSERT_EQ(merge.exit_code, 0) << merge.err;
  EXPECT_EQ(merge.err,
            "Warning: The errors were merged, but E90 could not be read again (ZORV API 500: Down); its number of "
            "reports is not known.\n");
  // The target's report count after the merge is unknown and shown as "?", next to the 1 report it
  // had before.
  EXPECT_EQ(LastLine(merge.out), "Merged E92 into E90 NullReferenceException. E90 now has ? reports (before: 1).");
}

TEST_F(ErrorsChangeE2e, MergeChecksLoadsAndSendsOneRequest) {
  Login();
  // 91 and E91 are the same error, leaving E91 and E92, whose 1 and 2 reports make the 3 that
  // move.
  RunResult dry = Errors({"merge", "91", "92", "E91", "--into", "90", "--dry-run"});
  ASSERT_EQ(dry.exit_code, 0) << dry.err;
  EXPECT_EQ(LastLine(dry.out),
            "Dry run: nothing was changed. Without --dry-run E91, E92 would be merged into E90 (3 reports move) and "
            "then deleted. This cannot be undone.");
  RunResult one = Errors({"merge", "91", "--into", "90", "--dry-run"});
  EXPECT_NE(one.out.find("(1 report moves)"), std::string::npos) << one.out;
  EXPECT_EQ(Changes(), 0u);

  // The target named by its id is still recognised as error 90.
  RunResult self = Errors({"merge", "90", "--into", kE90});
  EXPECT_EQ(self.exit_code, 2);
  EXPECT_EQ(FirstLine(self.err), "Error: An error cannot be merged into itself.");
  EXPECT_EQ(Changes(), 0u);

  Set("mergeErrors", {"E91 is locked."});
  RunResult refused = Errors({"merge", "91", "--into", "90"});
  EXPECT_EQ(refused.exit_code, 1);
  // A refused merge changes nothing, so its message says so, with exit 1.
  EXPECT_EQ(refused.err, "Error: Could not merge the errors: E91 is locked. Nothing was changed.\n");

  Set("mergeErrors", Json::array());
  portal.ClearLog();
  RunResult merged = Errors({"merge", "91", "92", "--into", "90", "--json"});
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  // The merge is a single POST that names the sources by number and the target by id.
  EXPECT_EQ(Sent("POST", kErrors + "/merge"),
            std::vector<Json>{Json({{"productId", kDesktopId}, {"sourceErrorNumbers", {91, 92}}, {"targetApplicationErrorId", kE90}})});
  Json document = Json::parse(merged.out);
  // The target ends with 4 reports: its 1 before plus 1 from E91 and 2 from E92.
  EXPECT_EQ(document["target"].dump(),
            R"({"id":")" + kE90 + R"(","number":90,"name":"NullReferenceException","reports":4,"reportsBefore":1})");
  EXPECT_EQ(document["merged"], Json({91, 92}));
  EXPECT_EQ(document["sources"][1]["reports"], 2);
}

TEST_F(ErrorsChangeE2e, ARecordOtherThanTheOneNamedIsRefusedBeforeAnythingIsSent) {
  Login();
  const Json e91 = {{"applicationErrorID", kE91}, {"errorID", 91}, {"status", "Fixed"},
                    {"type", "DatabaseError"},   {"exception", "Timeout expired 91"}};
  // renumbered keeps E90's id with another number; rekeyed keeps number 90 with another id.
  const Json renumbered = {{"applicationErrorID", kE90}, {"errorID", 91}, {"exception", "NullReferenceException"}};
  const Json rekeyed = {{"applicationErrorID", kE92}, {"errorID", 90}, {"exception", "NullReferenceException"}};
  // Every answer for E90 is another record: one with another id, another number, or both.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    Json record;
    std::string named;
  } cases[] = {
      {"edit", {"edit", "90", "--type", "external-source-exception"}, e91, "E90"},
      {"comment", {"comment", kE90, "Seen again"}, rekeyed, kE90},
      {"merge source", {"merge", "90", "--into", "92"}, renumbered, "E90"},
      {"merge target", {"merge", "92", "--into", "90"}, e91, "E90"},
  };
  for (const auto& c : cases) {
    portal.ClearScripts();
    portal.ClearLog();
    // Every GET of E90 in the case returns the wrong record, so a check made at any point finds
    // it.
    portal.Enqueue("GET", kErrors + "/" + kE90, {.body = c.record.dump(), .times = -1});
    RunResult r = Errors(c.args);
    EXPECT_EQ(r.exit_code, 1) << c.name << "\n" << r.out;
    EXPECT_EQ(r.err, "Error: The ZORV sent another error for " + c.named + "; nothing was changed.\n") << c.name;
    EXPECT_EQ(Changes(), 0u) << c.name;
  }
  // Not one change step reached the portal in any case.
  EXPECT_EQ(fake::error_change::Steps(portal), std::vector<std::string>{});
}

TEST_F(ErrorsChangeE2e, AReadBackOfAnotherErrorKeepsTheSentChange) {
  Login();
  Json e92;
  {
    std::lock_guard lock(portal.DataMutex());
    // The last error SetUp added is E92; its record is copied to be returned in place of another
    // error.
    e92 = portal.Data()["applicationErrors"].back();
  }
  ASSERT_EQ(e92["errorID"], 92);
  portal.Enqueue("GET", kErrors + "/" + kE91, {.pass = true});
  // The load before the change is answered normally, and only the read-back after it returns E92.
  portal.Enqueue("GET", kErrors + "/" + kE91, {.body = e92.dump()});
  RunResult r = Errors({"edit", "91", "--type", "exception"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(fake::error_change::Steps(portal), std::vector<std::string>{"set-type"});
  EXPECT_EQ(r.err,
            "Warning: The changes were sent, but the ZORV sent another error when E91 was read again; the values shown "
            "for E91 are the ones requested.\n");
  // The sent change still counts as made: exit 0 with a warning.
  EXPECT_EQ(LastLine(r.out), "Changed 1 property of E91.");

  // The same for a merge: the target's read-back is another error, whose reports say nothing.
  portal.Enqueue("GET", kErrors + "/" + kE90, {.pass = true});
  portal.Enqueue("GET", kErrors + "/" + kE90, {.body = e92.dump()});
  RunResult merged = Errors({"merge", "91", "--into", "90", "--json"});
  ASSERT_EQ(merged.exit_code, 0) << merged.err;
  EXPECT_EQ(Sent("POST", kErrors + "/merge").size(), 1u);
  const Json document = Json::parse(merged.out);
  EXPECT_EQ(document["warnings"], Json({"The errors were merged, but the ZORV sent another error when E90 was read "
                                        "again; its number of reports is not known."}));
  EXPECT_EQ(document["target"]["number"], 90);
  // The target is still reported as number 90, but its report count is null because the record
  // read back belongs to another error.
  EXPECT_EQ(document["target"]["reports"], nullptr);
}

TEST_F(ErrorsChangeE2e, MergeSendsTheSourceNumbersAsTyped) {
  Login();
  // The portal leaves the number out of the source's record.
  portal.Enqueue("GET", kErrors + "/" + kE91,
                 {.body = Json({{"applicationErrorID", kE91}, {"exception", "Timeout expired 91"}}).dump()});
  RunResult r = Errors({"merge", "91", "--into", "90", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Sent("POST", kErrors + "/merge").at(0)["sourceErrorNumbers"], Json({91}));
  EXPECT_EQ(Json::parse(r.out)["merged"], Json({91}));
}

TEST_F(ErrorsChangeE2e, ManyErrorsLoadWithAtMostEightRequestsInFlightAndKeepTheirOrder) {
  // Seeds errors 1000 to 1049 so that a 50-error edit can be loaded.
  fake::errors::SeedErrors(portal, 50);
  Login();
  // The gate opens only when eight loads wait at once; more than eight are never in the portal.
  portal.HoldRequests("GET /api/errors/application-errors/[0-9a-fA-F-]+", 8, std::chrono::seconds(30));
  portal.TrackInFlight(".*");
  std::vector<std::string> args = {"edit"};
  for (int n = 1000; n < 1050; ++n) args.push_back(std::to_string(n));
  args.insert(args.end(), {"--type", "exception", "--dry-run", "--json"});
  RunResult r = Errors(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(portal.GateReached());
  // The two custom-value list requests count toward the eight, so error loads and lists share one
  // limit.
  EXPECT_EQ(portal.MaxInFlight(), 8) << "the component and version lists count too";
  EXPECT_EQ(portal.Count("POST", fake::errors::kCustomValues), 2u) << "the lists belong to the product";
  Json document = Json::parse(r.out);
  ASSERT_EQ(document["errors"].size(), 50u);
  // The errors come out in the order given, whatever order the loads finished in.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(document["errors"][i]["number"], 1000 + i);
  EXPECT_EQ(Changes(), 0u);
}

}  // namespace
