/*
 * Tests the error report download service through its static helpers and one end-to-end download
 * against the fake portal. The tests cover how file names are made into single safe file names,
 * and how requested names or ids pick files. They also cover how target paths follow from the
 * output option, and how the temporary ".part" file is created, dropped and moved into place. Two
 * further tests check that a stalled response body ends as a failed copy that leaves nothing
 * behind, and how the detail output prints sizes.
 */
#include "core/errors/report_download_service.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "api/runtime/http_client.h"
#include "cli/errors/reports/report_detail_output.h"
#include "core/errors.h"
#include "fake_portal/report_routes.h"
#include "unit/lookup/portal_session.h"
#include "unit/usage_of.h"
#include "util/atomic_file.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using Service = ErrorReportDownloadService;

using testing::UsageOf;

// Builds a file entry with the given name; when id is null the entry keeps its default Id, so
// planning tests can use name-only files.
ErrorReportFileInfo File(std::string name, const char* id = nullptr) {
  ErrorReportFileInfo file;
  file.Name = std::move(name);
  if (id) file.Id = Guid::Parse(id);
  return file;
}

// Per-process scratch folder, emptied when built and removed when destroyed, so a leftover from an
// earlier run of the same pid starts clean. Every instance in one process uses the same path, so
// two alive at once would share it.
class TempFolder {
 public:
  TempFolder() : path_(fs::temp_directory_path() / ("zorv-download-" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  // Joins a name under the folder, giving the exact string the plan is expected to return, e.g.
  // "out/a.txt" becomes "<folder>/out/a.txt".
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

// Each case maps a portal name to the expected local name, and every result is also checked for
// '/'. Path parts are cut to the last one ("../../etc/passwd" gives "passwd"). Names left empty or
// made only of dots and spaces become "file". A leading '-' becomes '_'. Control characters, C1
// characters, bytes that are not valid UTF-8 and characters such as '"<>|*:?' become '_'. A
// zero-width space and a leading dot are kept.
TEST(ErrorReportDownloadTest, SafeNameKeepsEveryNameOnePlainFileName) {
  const std::pair<std::string, std::string> cases[] = {
      {"screen.png", "screen.png"},
      {"..\\..\\x:y?.txt", "x_y_.txt"},
      {"../../etc/passwd", "passwd"},
      {"/abs/path/", "path"},
      {"...", "file"},
      {"   ", "file"},
      {"", "file"},
      {"..", "file"},
      {"./.", "file"},
      {"a/..", "file"},
      {"-rf", "_rf"},
      {"--help.txt", "_-help.txt"},
      {" name . ", "name "},
      {"a\tb\nc\x7f" "d\xc2\x85" "e", "a_b_c_d_e"},
      {"quote\"<pipe>|star*", "quote__pipe__star_"},
      {"bad\xff" "byte", "bad_byte"},
      {"\xe2\x80\x8b" "ok.txt", "\xe2\x80\x8b" "ok.txt"},
      {"report.", "report"},
      {".hidden", ".hidden"},
  };
  for (const auto& [name, safe] : cases) {
    const std::string got = Service::SafeName(name);
    EXPECT_EQ(got, safe) << name;
    EXPECT_EQ(got.find('/'), std::string::npos) << name;
  }
}

// Three requests ("SCREEN.PNG", its id and "screen.png") name the same file, and it is chosen
// once. The braced, upper-case id picks the GUID-named file, so two files come back, in request
// order.
TEST(ErrorReportDownloadTest, ChooseMatchesNamesIgnoringCaseAndIdsOnlyByIdOnce) {
  const char* guid_name = "0f0f0f0f-0000-4000-8000-000000000001";
  const std::vector<ErrorReportFileInfo> files = {File("screen.png", "a0000000-0000-4000-8000-000000000001"),
                                                  File("log.txt", "a0000000-0000-4000-8000-000000000002"),
                                                  File("LOG.TXT", "a0000000-0000-4000-8000-000000000003"),
                                                  File(guid_name, "a0000000-0000-4000-8000-000000000004")};
  ErrorReportDownloadRequest request;
  request.Files = {"SCREEN.PNG", "a0000000-0000-4000-8000-000000000001", "screen.png",
                   "{A0000000-0000-4000-8000-000000000004}"};
  const auto chosen = Service::Choose(files, request, "R7");
  ASSERT_EQ(chosen.size(), 2u);
  EXPECT_EQ(chosen[0].Name, "screen.png");
  EXPECT_EQ(chosen[1].Name, guid_name);

  // "log.txt" matches both "log.txt" and "LOG.TXT" when case is ignored, so a bare name is refused
  // as ambiguous and the message points to the ids.
  request.Files = {"log.txt"};
  EXPECT_EQ(UsageOf([&] { Service::Choose(files, request, "R7"); }),
            "R7 has 2 files named 'log.txt'; name the one you want by its id ('zorv errors reports view R7 --fields "
            "files --json' shows the ids).");
  request.Files = {guid_name};  // a GUID is an id, never a name
  EXPECT_EQ(UsageOf([&] { Service::Choose(files, request, "R7"); }),
            "R7 has no file '" + std::string(guid_name) + "'. Files: screen.png, log.txt, LOG.TXT, " + guid_name + ".");
  // With no files at all, the message says so instead of listing the names.
  EXPECT_EQ(UsageOf([&] { Service::Choose({}, request, "R7"); }), "R7 has no file '" + std::string(guid_name) + "'. It has no files.");
  request.Files.clear();
  // All with no files is a usage error; All with four files returns all four.
  request.All = true;
  EXPECT_EQ(UsageOf([&] { Service::Choose({}, request, "R7"); }), "R7 has no files.");
  EXPECT_EQ(Service::Choose(files, request, "R7").size(), 4u);
}

// The plan maps each file to a target under the base folder by output mode. No output uses the
// file's own name. A new name with one file is used as the file path. A trailing '/' or an
// existing folder means "inside". An existing file is the target itself. "sub/../x.bin" is
// normalized. Two or more files make the output a folder even when it does not exist.
TEST(ErrorReportDownloadTest, PlanTargetsByOutputModeAndNamesUniqueIgnoringCase) {
  TempFolder folder;
  std::ofstream(folder / "existing.bin") << "x";
  fs::create_directories(folder / "dir");
  auto plan = [&](std::vector<ErrorReportFileInfo> files, std::optional<std::string> output) {
    ErrorReportDownloadRequest request;
    request.All = true;
    request.Output = std::move(output);
    std::vector<std::string> paths;
    for (const auto& [file, path] : Service::Plan(files, request, folder.Path())) paths.push_back(path);
    return paths;
  };
  using Paths = std::vector<std::string>;
  EXPECT_EQ(plan({File("a.txt")}, std::nullopt), Paths{folder / "a.txt"});
  EXPECT_EQ(plan({File("a.txt")}, "out.bin"), Paths{folder / "out.bin"});
  EXPECT_EQ(plan({File("a.txt")}, "out/"), Paths{folder / "out/a.txt"});
  EXPECT_EQ(plan({File("a.txt")}, "dir"), Paths{folder / "dir/a.txt"});
  EXPECT_EQ(plan({File("a.txt")}, "existing.bin"), Paths{folder / "existing.bin"});
  EXPECT_EQ(plan({File("a.txt")}, "sub/../x.bin"), Paths{folder / "x.bin"});
  EXPECT_EQ(plan({File("a.txt"), File("b.txt")}, "out.bin"), (Paths{folder / "out.bin/a.txt", folder / "out.bin/b.txt"}));
  // A clash ignoring case adds " (n)" before the extension, so "LOG.TXT" becomes "LOG (2).TXT".
  EXPECT_EQ(plan({File("log.txt"), File("LOG.TXT")}, std::nullopt), (Paths{folder / "log.txt", folder / "LOG (2).TXT"}));
  // Traced: the second "a.txt" takes "a (2).txt". The literal "a (2).txt" then clashes and becomes
  // "a (2) (2).txt", and the fourth "a.txt" skips the taken (2) and gets "a (3).txt".
  EXPECT_EQ(plan({File("a.txt"), File("a.txt"), File("a (2).txt"), File("a.txt")}, std::nullopt),
            (Paths{folder / "a.txt", folder / "a (2).txt", folder / "a (2) (2).txt", folder / "a (3).txt"}));
  // Names are made safe before clashes are checked: "../x" becomes "x", so the plain "x" becomes
  // "x (2)", and "" becomes "file".
  EXPECT_EQ(plan({File("../x"), File("x"), File("")}, "dir"), (Paths{folder / "dir/x", folder / "dir/x (2)", folder / "dir/file"}));
  EXPECT_EQ(UsageOf([&] { plan({File("a"), File("b")}, "existing.bin"); }),
            "--output 'existing.bin' is a file; give a folder to save 2 files.");
  // A trailing '/' on an existing file is refused even for one file; the count in the message is
  // not singularized.
  EXPECT_EQ(UsageOf([&] { plan({File("a")}, "existing.bin/"); }),
            "--output 'existing.bin/' is a file; give a folder to save 1 files.");
}

// The ".part" file sits beside the target, is created only when absent and with mode 0600, and is
// removed when dropped without a move.
TEST(ErrorReportDownloadTest, PartFileIsExclusivePrivateAndNeverReplacesWithoutBeingAsked) {
  TempFolder folder;
  const std::string target = folder / "a.txt";
  {
    PartFile part(target);
    part.Write("abc");
    struct stat st {};
    ASSERT_EQ(stat((target + ".part").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A second download of the same target cannot take over the first one's file.
    EXPECT_THROW(PartFile{target}, std::system_error);
  }
  EXPECT_FALSE(fs::exists(target + ".part"));  // dropped unmoved

  // A link planted as the ".part" is never followed.
  ASSERT_EQ(symlink((folder / "elsewhere").c_str(), (target + ".part").c_str()), 0);
  EXPECT_THROW(PartFile{target}, std::system_error);
  EXPECT_FALSE(fs::exists(folder / "elsewhere"));
  fs::remove(target + ".part");

  std::ofstream(target) << "theirs";  // appeared after the check
  {
    PartFile part(target);
    part.Write("mine");
    try {
      // Without replace, the move fails with file_exists, the other content stays and the part
      // file is still removed.
      part.MoveToTarget(false);
      ADD_FAILURE() << "replaced";
    } catch (const std::system_error& e) {
      EXPECT_EQ(e.code(), std::errc::file_exists);
    }
  }
  EXPECT_FALSE(fs::exists(target + ".part"));
  std::ifstream theirs(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(theirs), {}), "theirs");
  {
    PartFile part(target);
    part.Write("mine");
    // With replace set, the move overwrites the existing target.
    part.MoveToTarget(true);
  }
  std::ifstream mine(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
}

// Reuses the portal-session fixture, which provides the fake portal, host, stored files and the
// product ids used below.
class ErrorReportDownloadPortalTest : public test_support::PortalSessionTest {};

// A body that stops moving ends after the client's limit, lowered here, as a failed copy of the file.
// The limit also bounds the loads before the file: it leaves room for a loaded machine.
TEST_F(ErrorReportDownloadPortalTest, AStalledBodyEndsAfterTheLimitAsAFailedCopy) {
  fake::reports::AddGeneratedFile(portal, "d0000000-0000-4000-8000-000000005000", 5000,
                                  "f0000000-0000-4000-8000-000000000001", "stalled.bin", 2, fake::reports::Body::Stall);
  // A client with a 2-second limit, which is what the message reports as "nothing more came for 2
  // s".
  auto quick = ZorvClientFactory::CreateAuthenticatedSession(
      host, files.store, std::make_shared<test_support::ScriptedRefresher>(),
      std::make_shared<HttpClient>(HttpClient::Options{std::chrono::seconds(2)}));
  // The warning callback ignores everything; only the thrown failure is checked.
  Service service(host.SchemeAndAuthority(), quick, [](const std::string&) {});
  ErrorReportDownloadRequest request;
  request.Files = {"stalled.bin"};
  TempFolder folder;
  try {
    service.DownloadAsync({*Guid::Parse(fake::lookup::kDesktop)}, ErrorReportReference::Parse("R5000"), request,
                          folder.Path(), false, {});
    ADD_FAILURE() << "saved";
  } catch (const IoFailure& e) {
    EXPECT_EQ(e.what(), "Could not download stalled.bin: The answer of the ZORV API at " + portal.BaseUrl() +
                            " stopped: nothing more came for 2 s. 1 byte had arrived; '" + folder / "stalled.bin" +
                            "' was not saved.");
  }
  // The failed copy must leave the folder empty, with no ".part" and no target.
  EXPECT_TRUE(fs::is_empty(folder.Path())) << "no .part left";
  // Releases the stalled body in the fake portal before the test ends.
  fake::reports::ReleaseStalled(portal);
}

// Sizes use 1024-based units with at most one decimal. Traced: 1536 / 1024 = 1.5 gives "1.5 KB",
// and 1048575 is just under 1 MB, so it stays in KB and rounds to "1024 KB". A missing size prints
// as empty text.
TEST(ErrorReportDownloadTest, SizeTexts) {
  const std::pair<std::optional<long long>, std::string> cases[] = {
      {std::nullopt, ""}, {0, "0 B"},          {1023, "1023 B"},      {1024, "1 KB"},
      {1536, "1.5 KB"},   {1048575, "1024 KB"}, {1048576, "1 MB"}, {209715200, "200 MB"}};
  for (const auto& [size, text] : cases) EXPECT_EQ(ErrorReportDetailOutput::SizeText(size), text);
}

}  // namespace
}  // namespace zorv
