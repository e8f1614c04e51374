/*
 * End-to-end tests of the "errors reports" commands against a fake portal: usage errors that stop
 * before any request, listing with a next-page hint, finding a report by its number, and
 * downloading a report's files. Each test signs in, attaches generated files to report R5000
 * through AddFile, and runs zorv through Reports. It then checks exit codes, messages, the
 * portal's request log and what is left in the sandbox home. TearDown releases stalled bodies
 * before the portal stops.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "e2e/portal_fixture.h"
#include "fake_portal/lookup_routes.h"
#include "fake_portal/report_routes.h"
#include "waiting.h"

namespace {

using e2e::RunResult;
using Json = nlohmann::ordered_json;

using fake::lookup::kDesktopId;
// The tests count requests on these paths in the portal's log: the report query is a POST and the
// file download is a GET.
const std::string kReports = "/api/errors/reports";
const std::string kDownload = "/api/download/error-report-file";
// The id of report R5000, to which every file added by AddFile belongs.
const std::string kReport = "d0000000-0000-4000-8000-000000005000";

// Pads n with zeros to twelve digits as the last group of the id, so FileId(7) ends in
// 000000000007. The 36 characters and the terminator fit in the 40-byte buffer.
std::string FileId(int n) {
  char id[40];
  std::snprintf(id, sizeof id, "f0000000-0000-4000-8000-%012d", n);
  return id;
}

// The generated body of `size` bytes, as the fake portal makes it.
std::string Body(int64_t size) {
  std::string body(static_cast<size_t>(size), '\0');
  // Byte i is fake::reports::Pattern(i), so a saved file can be compared byte for byte against the
  // portal's output, including offsets past a megabyte.
  for (int64_t i = 0; i < size; ++i) body[static_cast<size_t>(i)] = fake::reports::Pattern(i);
  return body;
}

class ReportsE2e : public e2e::PortalTest {
 protected:
  // Seeds the lookup data on the portal, including the product passed by Reports through
  // kDesktopId.
  void SetUp() override { fake::lookup::SeedLookups(portal); }
  void TearDown() override {
    // Bodies held back by Body::Stall are let go before the base TearDown stops the portal.
    fake::reports::ReleaseStalled(portal);
    PortalTest::TearDown();
  }
  // Registers file n of report R5000 with a generated body of size bytes. The body option selects
  // whole, broken-off or stalled sending.
  void AddFile(int n, const std::string& name, int64_t size,
               fake::reports::Body body = fake::reports::Body::Whole) {
    fake::reports::AddGeneratedFile(portal, kReport, 5000, FileId(n), name, size, body);
  }
  std::string Home(const std::string& name) const { return sandbox.Home() + "/" + name; }
  // Every name in the folder, sorted.
  std::vector<std::string> Listing(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Puts "errors reports" in front and "--product kDesktopId" at the end. For {"list"}, zorv
  // therefore runs errors reports list --product followed by the desktop id. If input is given, it
  // becomes standard input.
  RunResult Reports(std::vector<std::string> args, std::optional<std::string> input = std::nullopt) {
    args.insert(args.begin(), {"errors", "reports"});
    args.insert(args.end(), {"--product", kDesktopId});
    return Zorv(args, {}, std::move(input));
  }
};

TEST_F(ReportsE2e, TheGroupShowsItsHelpAndUsageErrorsNeedNoPortal) {
  RunResult errors = Zorv({"errors"});
  EXPECT_EQ(errors.exit_code, 0);
  // The errors group's help lists view before reports.
  EXPECT_LT(errors.out.find("\n  view <error> "), errors.out.find("\n  reports ")) << errors.out;
  RunResult help = Zorv({"errors", "reports"});
  EXPECT_EQ(help.exit_code, 0);
  const size_t list = help.out.find("\n  list "), view = help.out.find("\n  view <report> "),
               download = help.out.find("\n  download <report> ");
  // Because npos is the largest size_t, these two orderings together with the check that download
  // was found prove that all three entries appear, in this order.
  EXPECT_LT(list, view) << help.out;
  EXPECT_LT(view, download) << help.out;
  EXPECT_NE(download, std::string::npos) << help.out;

  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"list", "--since", "7d", "--reported-after", "2026-06-01"}, "Use either --since or --reported-after, not both."},
      {{"view", "R-5"}, "'R-5' is not an error report. Use the report number (1234 or R1234) or the id of the report."},
      {{"view", "1234", "--max-lines", "-1"}, "--max-lines must be 0 (no limit) or more."},
      {{"view", "1234", "--log-limit", "0"}, "--log-limit must be at least 1."},
      {{"download", "R1234"},
       "Name the file to download (by name or id) or use --all. 'zorv errors reports view <report> --fields files' "
       "lists the files."},
      {{"download", "R1234", "a.txt", "--all"}, "Name the files or use --all, not both."},
      {{"download", "R1234", "--all", "--output", "  "}, "--output needs a folder (or for one file a file path)."},
  };
  for (const auto& c : cases) {
    RunResult r = Reports(c.args);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_TRUE(r.err.starts_with("Error: " + c.message + "\n")) << r.err;
  }
  // An unknown --scope value also exits with code 2; its message is not checked here.
  RunResult scope = Reports({"list", "--scope", "everything"});
  EXPECT_EQ(scope.exit_code, 2) << scope.err;
  // Neither the help nor any usage error sent a request, so none of them needs a session.
  EXPECT_TRUE(portal.Requests().empty());
}

TEST_F(ReportsE2e, ListWritesThePageAndAHintThatCarriesTheFilterRead) {
  Login();
  {
    // The data lock keeps the portal's thread from reading the reports while three rows, R2001 to
    // R2003, all with error number 91, are appended.
    std::lock_guard lock(portal.DataMutex());
    Json& reports = portal.Data()["errorReports"];
    for (int n = 1; n <= 3; ++n)
      reports.push_back({{"ticketID", 2000 + n}, {"applicationErrorNumber", 91}, {"exceptionMessage", "Timeout"}});
  }
  // "--filter-json -" reads the filter from standard input. The hint quotes that JSON in shell
  // single quotes, keeps the argument order, and adds --page 2.
  RunResult text = Reports({"list", "--limit", "2", "--filter-json", "-", "--columns", "number,message"},
                           R"({"errorNumber": 91})");
  ASSERT_EQ(text.exit_code, 0) << text.err;
  EXPECT_NE(text.out.find("R2001"), std::string::npos) << text.out;
  // Only reports that match the filter are listed.
  EXPECT_EQ(text.out.find("R1234"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Next page: zorv errors reports list --limit 2 --filter-json '{\"errorNumber\": 91}' "
                          "--columns number,message --product " + kDesktopId + " --page 2"),
            std::string::npos)
      << text.out;

  // The --error flag gives the same filter. With --json, total counts all three matches, and each
  // item holds id and then the chosen columns in order, with null where the row lacks the field.
  RunResult json = Reports({"list", "--json", "--error", "91", "--columns", "number,files"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const Json page = Json::parse(json.out);
  EXPECT_EQ(page["total"], 3);
  EXPECT_EQ(page["items"][0].dump(), R"({"id":null,"number":2001,"files":null})");
}

TEST_F(ReportsE2e, ViewFindsTheReportByItsNumberOnlyAndLoadsWhatTheFieldsNeed) {
  Login();
  RunResult json = Reports({"view", "R1234", "--json", "--fields", "status,files"});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const Json document = Json::parse(json.out);
  std::vector<std::string> keys;
  for (const auto& [key, value] : document.items()) keys.push_back(key);
  // The always-present keys come first, then the chosen fields, then filesTotal and warnings. A
  // single POST both finds the report and loads its files.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "number", "name", "status", "files", "filesTotal", "warnings"}));
  EXPECT_EQ(document["files"][0]["name"], "trace.txt");
  EXPECT_EQ(portal.Count("POST", kReports), 1u);

  // A portal that ignores the number condition: a row with another number is not taken.
  portal.ClearLog();
  // The next report query gets a row numbered 1234 in answer to a search for R77, so the row must
  // be rejected by its number.
  portal.Enqueue("POST", kReports,
                 {.body = R"({"value":[{"applicationErrorReportID":"f0e1d2c3-b4a5-4968-8776-655443322110",)"
                          R"("ticketID":1234}]})"});
  RunResult other = Reports({"download", "R77", "--all"});
  EXPECT_EQ(other.exit_code, 1) << other.err;
  EXPECT_EQ(other.err, "Error: Error report R77 was not found in product " + kDesktopId + ".\n");
  // Only that query went out, and no download was tried.
  EXPECT_EQ(portal.Requests().size(), 1u);
}

TEST_F(ReportsE2e, DownloadSavesPrivateFilesAndReplacesNothingWithoutForce) {
  Login();
  // This size is over three megabytes and not a multiple of 1024; comparing it against Body
  // catches lost or repeated bytes.
  AddFile(1, "dump.bin", 3 * 1024 * 1024 + 17);
  // A name with ../ parts is saved under its last part, notes.txt, inside the output folder.
  AddFile(2, "../../notes.txt", 40);
  RunResult saved = Reports({"download", "5000", "--all", "-o", "out"});
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_NE(saved.out.find("Saved 2 files of R5000."), std::string::npos) << saved.out;
  EXPECT_EQ(Listing(Home("out")), (std::vector<std::string>{"dump.bin", "notes.txt"}));
  EXPECT_EQ(e2e::ReadFile(Home("out/dump.bin")), Body(3 * 1024 * 1024 + 17));
  // Saved files are given mode 0600.
  EXPECT_EQ(ModeOf(Home("out/dump.bin")), 0600u);
  EXPECT_EQ(ModeOf(Home("out/notes.txt")), 0600u);

  // Whatever is at a target, a link to elsewhere, or a link at its ".part", stops the run
  // before any download unless --force is given.
  std::filesystem::remove(Home("out/notes.txt"));
  e2e::WriteFile(Home("elsewhere"), "keep");
  ASSERT_EQ(symlink(Home("elsewhere").c_str(), Home("out/notes.txt").c_str()), 0);
  ASSERT_EQ(symlink(Home("elsewhere").c_str(), Home("out/dump.bin.part").c_str()), 0);
  std::filesystem::remove(Home("out/dump.bin"));
  portal.ClearLog();
  // A plain run and a --dry-run both refuse with exit code 2, and both name the link at
  // dump.bin.part and the link at notes.txt.
  for (std::vector<std::string> extra : {std::vector<std::string>{}, {"--dry-run"}}) {
    std::vector<std::string> args = {"download", "R5000", "--all", "-o", "out"};
    args.insert(args.end(), extra.begin(), extra.end());
    RunResult refused = Reports(args);
    EXPECT_EQ(refused.exit_code, 2) << refused.err;
    EXPECT_TRUE(refused.err.starts_with("Error: Files exist already: " + Home("out/dump.bin.part") + ", " +
                                        Home("out/notes.txt") + ". Use --force to overwrite, or another --output.\n"))
        << refused.err;
  }
  // Neither refused run fetched a file.
  EXPECT_EQ(portal.Count("GET", kDownload), 0u);

  RunResult forced = Reports({"download", "R5000", "--all", "-o", "out", "--force", "--json"});
  ASSERT_EQ(forced.exit_code, 0) << forced.err;
  const Json result = Json::parse(forced.out);
  // dump.bin itself was removed, so only its .part was in the way and replaced is false. notes.txt
  // was a link, so replaced is true.
  EXPECT_EQ(result["files"][0]["replaced"], false);
  EXPECT_EQ(result["files"][1]["replaced"], true);
  EXPECT_EQ(result["files"][1]["sizeInBytes"], 40);
  EXPECT_EQ(e2e::ReadFile(Home("elsewhere")), "keep");  // the links were replaced, not followed
  struct stat st {};
  // lstat does not follow links, so S_ISREG shows that notes.txt is now a regular file rather than
  // the old link.
  ASSERT_EQ(lstat(Home("out/notes.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // No .part file remains after the forced run.
  EXPECT_EQ(Listing(Home("out")), (std::vector<std::string>{"dump.bin", "notes.txt"}));
}

TEST_F(ReportsE2e, ABrokenOrCancelledDownloadLeavesNoPartAndKeepsTheFilesSavedBefore) {
  Login();
  AddFile(1, "first.txt", 1000);
  // Body::Break cuts off the 2 MiB body after half of it, 1048576 bytes, as the expected message
  // states.
  AddFile(2, "broken.bin", 2 * 1024 * 1024, fake::reports::Body::Break);
  RunResult broken = Reports({"download", "R5000", "--all", "-o", "out"});
  // The portal answered; the copy of the file failed: an I/O failure, not an unreachable portal.
  EXPECT_EQ(broken.exit_code, 1) << broken.err;
  EXPECT_EQ(broken.err, "Error: Could not download broken.bin: The answer of the ZORV API at " + portal.BaseUrl() +
                            " broke off or was malformed (transfer closed with 1048576 bytes remaining to read). "
                            "1048576 bytes had arrived; '" + Home("out/broken.bin") + "' was not saved.\n");
  EXPECT_EQ(broken.out, "");
  // first.txt, saved before the failure, is kept. Neither broken.bin nor its .part is left.
  EXPECT_EQ(Listing(Home("out")), std::vector<std::string>{"first.txt"});

  AddFile(3, "stalled.bin", 4 * 1024 * 1024, fake::reports::Body::Stall);
  e2e::RunOptions options;
  // The run goes through sandbox.Run directly so that a signal can be sent; the arguments are the
  // ones Reports would build.
  options.args = {"errors", "reports", "download", "R5000", "first.txt", "stalled.bin", "-o", "cancelled",
                  "--product", kDesktopId};
  options.env = Env();
  // Ctrl+C once the portal has sent half of the stalled body: the download is midway.
  options.signal_when = [&](const e2e::RunProgress&) { return fake::reports::Sent(portal) >= 2 * 1024 * 1024 + 1000; };
  RunResult cancelled = sandbox.Run(options);
  // 130 is 128 plus SIGINT, the code of a run cancelled with Ctrl+C.
  EXPECT_EQ(cancelled.exit_code, 130) << cancelled.err;
  EXPECT_EQ(Listing(Home("cancelled")), std::vector<std::string>{"first.txt"});
}

TEST_F(ReportsE2e, AnEmptyFileIsSavedEmpty) {
  Login();
  // A zero-byte file is still created, as an empty file.
  AddFile(1, "empty.txt", 0);
  RunResult r = Reports({"download", "R5000", "empty.txt", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Json::parse(r.out)["files"][0]["sizeInBytes"], 0);
  EXPECT_TRUE(e2e::Exists(Home("empty.txt")));
  EXPECT_EQ(e2e::ReadFile(Home("empty.txt")), "");
}

TEST_F(ReportsE2e, AnAnswerWithoutContentSavesNothing) {
  Login();
  AddFile(1, "empty.txt", 10);
  // The next download answers 204 with no body, so neither the file nor its .part may be created.
  portal.Enqueue("GET", kDownload, {.status = 204});
  RunResult r = Reports({"download", "R5000", "empty.txt"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(r.err, "Error: The ZORV sent no content for empty.txt.\n");
  EXPECT_FALSE(e2e::Exists(Home("empty.txt")));
  EXPECT_FALSE(e2e::Exists(Home("empty.txt.part")));

  // A folder in the way cannot be replaced by a file, not even with --force: it fails before the download.
  std::filesystem::create_directory(Home("empty.txt"));
  portal.ClearLog();
  RunResult folder = Reports({"download", "R5000", "empty.txt", "--force"});
  EXPECT_EQ(folder.exit_code, 1) << folder.err;
  EXPECT_TRUE(folder.err.starts_with("Error: Cannot replace '" + Home("empty.txt") + "'")) << folder.err;
  EXPECT_EQ(portal.Count("GET", kDownload), 0u);
  EXPECT_TRUE(std::filesystem::is_directory(Home("empty.txt")));
}

TEST_F(ReportsE2e, OnlyTheFirstHundredFilesOfABiggerReportAreDownloadedWithAWarning) {
  Login();
  // 120 files all named shot.png; the hundredth is expected to be saved as "shot (100).png".
  for (int n = 1; n <= 120; ++n) AddFile(n, "shot.png", 8);
  RunResult r = Reports({"download", "R5000", "--all", "-o", "many", "--json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const Json result = Json::parse(r.out);
  // The warning goes into the JSON result, and stderr stays empty.
  EXPECT_EQ(result["warnings"], Json::array({"The report has 120 files; only the first 100 can be downloaded."}));
  EXPECT_EQ(result["files"].size(), 100u);
  EXPECT_EQ(result["files"][99]["path"], Home("many/shot (100).png"));
  EXPECT_EQ(Listing(Home("many")).size(), 100u);
  EXPECT_EQ(r.err, "");
}

// A ".part" that no run holds any more (its run was killed) is replaced by the next download;
// one that a running download holds is neither taken over nor removed, not even with --force.
TEST_F(ReportsE2e, APartLeftByAKilledRunIsReplacedButOneInUseIsLeftAlone) {
  Login();
  AddFile(1, "screen.png", 1000);
  AddFile(2, "held.bin", 4 * 1024 * 1024, fake::reports::Body::Stall);
  // A .part that no process holds, as a killed run would leave it.
  e2e::WriteFile(Home("screen.png.part"), "left by a killed run");
  RunResult replaced = Reports({"download", "R5000", "screen.png"});
  EXPECT_EQ(replaced.exit_code, 0) << replaced.err;
  EXPECT_EQ(e2e::ReadFile(Home("screen.png")), Body(1000));
  EXPECT_FALSE(e2e::Exists(Home("screen.png.part")));

  const std::string part = Home("held.bin.part");
  RunResult first;
  // The first download runs on its own thread and stays midway, because held.bin stalls.
  std::thread running([&] { first = Reports({"download", "R5000", "held.bin"}); });
  // Half of the body is in its ".part" and the rest is held back: the download is midway.
  struct stat before {};
  // Waits until 2 MiB are in the .part. before records its inode and size for the comparisons
  // below.
  EXPECT_TRUE(waiting::Until([&] { return stat(part.c_str(), &before) == 0 && before.st_size >= 2 * 1024 * 1024; }));
  // Without --force, the held .part blocks the run as an existing file (exit 2). With --force,
  // creating it fails with "File exists" (exit 1). In both cases the held file keeps its inode and
  // size.
  struct Case {
    std::vector<std::string> extra;
    int code;
    std::string err;
  } cases[] = {
      {{}, 2, "Error: A file exists already: " + part + ". Use --force to overwrite, or another --output.\n"},
      {{"--force"}, 1, "Error: Cannot create '" + part + "': File exists\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"download", "R5000", "held.bin"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    RunResult second = Reports(args);
    EXPECT_EQ(second.exit_code, c.code) << second.err;
    // Only the first line of stderr is compared.
    EXPECT_EQ(second.err.substr(0, second.err.find('\n') + 1), c.err);
    struct stat after {};
    EXPECT_EQ(stat(part.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the running download's file was replaced";
    EXPECT_EQ(after.st_size, before.st_size);
  }
  // Letting the stalled body go lets the first run finish. The join must come before first is
  // read.
  fake::reports::ReleaseStalled(portal);
  running.join();
  EXPECT_EQ(first.exit_code, 0) << first.err;
  // Comparing with == inside EXPECT_TRUE keeps a failure from printing both 4 MiB bodies.
  EXPECT_TRUE(e2e::ReadFile(Home("held.bin")) == Body(4 * 1024 * 1024)) << "the running download was disturbed";
  EXPECT_FALSE(e2e::Exists(part));
}

}  // namespace
