/*
 * Tests how skill targets resolve to folders and how SkillInstaller inspects and installs SKILL.md
 * and zorv-skill.json in them. Each test gets a scratch home folder from the fixture, and Context
 * points both home and the current folder into it. The tests cover target order and deduplication,
 * usage errors raised before any write, and the folder states from missing through current,
 * unchanged, updated, outdated and unreadable. They also check replacement by rename, FIFOs that
 * are never read, and the text and JSON output of skill install and skill status.
 */
#include "cli/skill/skill_installer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <sstream>

#include "cli/runner.h"
#include "cli/skill/skill_command.h"
#include "cli/skill/skill_generator.h"
#include "cli/version.h"
#include "core/errors.h"
#include "unit/session/session_test_support.h"
#include "unit/test_context.h"
#include "util/json.h"

namespace zorv {
namespace {

using test_support::Exists;
using test_support::ScratchDir;
using test_support::Slurp;
using test_support::Spill;

// The stat result is not checked; on failure the zeroed struct gives inode 0. A changed inode
// tells a file replaced by rename from one rewritten in place.
ino_t Inode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

class SkillInstallerTest : public ::testing::Test {
 protected:
  // The current folder is home/work, which is never created; relative --dir values resolve against
  // it.
  CliContext Context() const {
    CliContext context = testing::TestContext();
    context.HomeDirectory = home.Path();
    context.CurrentDirectory = home.Path() + "/work";
    return context;
  }
  // For the target "claude" this is <home>/.claude/skills/zorv.
  std::string Folder(const std::string& target) const { return home.Path() + "/." + target + "/skills/zorv"; }
  // Returns the message of a CliException, which must carry exit code 2, or "resolved" when
  // nothing is thrown; other exceptions propagate.
  std::string Usage(const std::vector<std::string>& names, const std::optional<std::string>& folder,
                    CliContext context) const {
    try {
      SkillInstaller::ResolveTargets(context, names, folder);
    } catch (const CliException& e) {
      EXPECT_EQ(e.ExitCode(), 2);
      return e.what();
    }
    return "resolved";
  }
  struct Run {
    int code;
    std::string out;
    std::string err;
  };
  // Runs the whole CLI with the fixture's context and captures the exit code, stdout and stderr.
  Run Zorv(std::vector<std::string> args) const {
    std::ostringstream out, err;
    int code = CliRunner::Run(args, Context(), Invocation{&out, &err});
    return {code, out.str(), err.str()};
  }

  ScratchDir home;
};

TEST_F(SkillInstallerTest, ResolvesTargetsInOrder) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  const CliContext context = Context();
  // With no names, all four known targets come back in a fixed order.
  EXPECT_EQ(SkillInstaller::ResolveTargets(context, {}, std::nullopt),
            (Pairs{{"claude", Folder("claude")},
                   {"agents", Folder("agents")},
                   {"copilot", Folder("copilot")},
                   {"cursor", Folder("cursor")}}));
  // Names are compared in lower case and duplicates are dropped, so "CURSOR", "cursor", "claude"
  // gives cursor, then claude.
  EXPECT_EQ(SkillInstaller::ResolveTargets(context, {"CURSOR", "cursor", "claude"}, std::nullopt),
            (Pairs{{"cursor", Folder("cursor")}, {"claude", Folder("claude")}}));
  // A relative --dir is joined to the current folder and normalized, and "zorv" is appended:
  // "skills/../mine/" becomes <home>/work/mine/zorv.
  EXPECT_EQ(SkillInstaller::ResolveTargets(context, {}, "skills/../mine/"),
            (Pairs{{"dir", home.Path() + "/work/mine/zorv"}}));
  EXPECT_EQ(SkillInstaller::ResolveTargets(context, {}, "/abs"), (Pairs{{"dir", "/abs/zorv"}}));
}

TEST_F(SkillInstallerTest, UsageErrorsComeBeforeAnyFileIsTouched) {
  const std::string known = "Known targets: claude, agents, copilot, cursor.";
  CliContext relative_home = Context();
  relative_home.HomeDirectory = "home/me";
  CliContext missing_home = Context();
  missing_home.HomeDirectory = home.Path() + "/gone";
  // The conflict between names and a folder is reported first, even with an empty folder or an
  // unknown name. A folder of only whitespace counts as none, a name too long for the system gives
  // its error text, and the home folder must be absolute and exist.
  struct Case {
    std::vector<std::string> names;
    std::optional<std::string> folder;
    CliContext context;
    std::string message;
  } cases[] = {
      {{"claude"}, "x", Context(), "Use either --target or --dir, not both."},
      {{"codex"}, "", Context(), "Use either --target or --dir, not both."},
      {{}, " \t", Context(), "--dir needs a folder."},
      {{}, "", Context(), "--dir needs a folder."},
      {{}, std::string(5000, 'a'), Context(), "Invalid --dir '" + std::string(5000, 'a') + "': File name too long"},
      {{"claude", "Codex"}, std::nullopt, Context(), "Unknown target 'codex'. " + known},
      {{}, std::nullopt, relative_home,
       "The home folder 'home/me' is not an absolute path of an existing folder. Set HOME, or use --dir."},
      {{"cursor"}, std::nullopt, missing_home,
       "The home folder '" + home.Path() + "/gone' is not an absolute path of an existing folder. Set HOME, or use "
       "--dir."},
  };
  for (const auto& c : cases) EXPECT_EQ(Usage(c.names, c.folder, c.context), c.message);
  // --dir needs no home folder.
  EXPECT_EQ(Usage({}, "/abs", relative_home), "resolved");

  // The same unknown name through the CLI: exit 2, the error on the first line of stderr, and no
  // .claude folder although claude was named first.
  Run codex = Zorv({"skill", "install", "-t", "claude", "-t", "codex"});
  EXPECT_EQ(codex.code, 2);
  EXPECT_EQ(codex.err.substr(0, codex.err.find('\n')), "Error: Unknown target 'codex'. " + known);
  EXPECT_FALSE(Exists(home.Path() + "/.claude")) << "nothing is written before every name is checked";
}

TEST_F(SkillInstallerTest, FolderStatesThroughInstallAndInspect) {
  const std::string folder = Folder("claude");
  const std::string skill = "skill text\n", manifest = "{\"version\": \"" + CliVersion::Value() + "\"}\n";
  // Before any install the state is missing; the first install reports installed with no previous
  // version.
  EXPECT_EQ(SkillInstaller::Inspect("claude", folder), (SkillTargetOutput{"claude", folder, "missing", std::nullopt}));
  EXPECT_EQ(SkillInstaller::Install("claude", folder, skill, manifest),
            (SkillTargetOutput{"claude", folder, "installed", std::nullopt}));
  EXPECT_EQ(Slurp(folder + "/SKILL.md"), skill);
  EXPECT_EQ(Slurp(folder + "/zorv-skill.json"), manifest);
  EXPECT_EQ(SkillInstaller::Inspect("claude", folder).State, "current");

  const ino_t inode = Inode(folder + "/SKILL.md");
  // Identical content leaves the files alone and reports unchanged; different content reports
  // updated.
  EXPECT_EQ(SkillInstaller::Install("claude", folder, skill, manifest).State, "unchanged");
  EXPECT_EQ(Inode(folder + "/SKILL.md"), inode) << "nothing rewritten";
  EXPECT_EQ(SkillInstaller::Install("claude", folder, "other\n", manifest).State, "updated");
  EXPECT_NE(Inode(folder + "/SKILL.md"), inode) << "replaced by a rename, never written in place";

  // A manifest that is not a JSON object with a string version is unreadable and has no version,
  // and a trailing comma counts. A string version that differs, even an empty one, is outdated and
  // carries that version. The last case has three extra bytes before the object and still parses.
  struct Case {
    std::string manifest;
    std::string state;
    std::optional<std::string> version;
  } cases[] = {
      {"not json", "unreadable", std::nullopt},
      {"{\"name\": \"zorv\"}", "unreadable", std::nullopt},
      {"{\"version\": 7}", "unreadable", std::nullopt},
      {"[\"version\"]", "unreadable", std::nullopt},
      {"{\"version\": \"0.0.1\",}", "unreadable", std::nullopt},
      {"{\"version\": \"\"}", "outdated", ""},
      {"\xEF\xBB\xBF{\"version\": \"0.0.1\"}", "outdated", "0.0.1"},
  };
  for (const auto& c : cases) {
    Spill(folder + "/zorv-skill.json", c.manifest);
    EXPECT_EQ(SkillInstaller::Inspect("claude", folder), (SkillTargetOutput{"claude", folder, c.state, c.version}))
        << c.manifest;
    // Installing over each of these states reports updated and carries the version that was found,
    // if any.
    EXPECT_EQ(SkillInstaller::Install("claude", folder, skill, manifest),
              (SkillTargetOutput{"claude", folder, "updated", c.version}))
        << c.manifest;
    EXPECT_EQ(Slurp(folder + "/zorv-skill.json"), manifest);
  }

  std::filesystem::remove(folder + "/zorv-skill.json");
  // SKILL.md without the manifest counts as missing, and the next install reports installed, not
  // updated.
  EXPECT_EQ(SkillInstaller::Inspect("claude", folder).State, "missing") << "SKILL.md alone";
  EXPECT_EQ(SkillInstaller::Install("claude", folder, skill, manifest).State, "installed");
}

// A FIFO (or a device) in a skill folder is never read: a read would wait for a writer
// that never comes. Status says "unreadable"; install fails naming it, and leaves it.
TEST_F(SkillInstallerTest, AFifoInTheFolderIsUnreadableAndNeverWaitedFor) {
  using namespace std::chrono_literals;
  const std::string folder = Folder("claude");
  const std::string skill = "skill text\n", manifest = "{\"version\": \"" + CliVersion::Value() + "\"}\n";
  struct Case {
    std::string fifo;  // the file that is a FIFO
    std::string state;
  } cases[] = {{"zorv-skill.json", "unreadable"}, {"SKILL.md", "current"}};
  for (const auto& c : cases) {
    // Each case starts from an empty folder, then a normal install, then one file swapped for a
    // FIFO.
    std::filesystem::remove_all(folder);
    SkillInstaller::Install("claude", folder, skill, manifest);
    const std::string fifo = folder + "/" + c.fifo;
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Inspect and Install run on another thread, so a blocking read can only stall the future,
    // never the test itself.
    auto done = std::async(std::launch::async, [&] {
      std::string inspected = SkillInstaller::Inspect("claude", folder).State;
      try {
        return std::make_pair(inspected, SkillInstaller::Install("claude", folder, skill, manifest).State);
      } catch (const std::system_error& e) {
        return std::make_pair(inspected, std::string(e.what()));
      }
    });
    // The bound only ends a test that fails: a writer that comes and goes lets a waiting read end.
    const bool waited = done.wait_for(30s) != std::future_status::ready;
    EXPECT_FALSE(waited) << c.fifo << ": the read waited for a writer";
    // Only after a timeout, the write end is opened without blocking and closed again, up to ten
    // times one second apart, so that get() can return.
    for (int i = 0; waited && i < 10 && done.wait_for(1s) != std::future_status::ready; ++i)
      close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    const auto [inspected, installed] = done.get();
    EXPECT_EQ(inspected, c.state) << c.fifo;
    // Install throws std::system_error with this message, and the test compares it in place of a
    // state.
    EXPECT_EQ(installed, "Cannot write '" + fifo + "': it is a FIFO, not a regular file.") << c.fifo;
    EXPECT_TRUE(std::filesystem::is_fifo(fifo)) << c.fifo << " was replaced";
  }
}

TEST_F(SkillInstallerTest, InstallWritesWhatShowPrintsToEveryFolder) {
  // A fresh home gets all four targets, each installed, with installedVersion null.
  Run install = Zorv({"skill", "install", "--json"});
  ASSERT_EQ(install.code, 0) << install.err;
  Json doc = Json::parse(install.out);
  EXPECT_EQ(doc["version"], CliVersion::Value());
  EXPECT_EQ(doc["upToDate"], true);
  ASSERT_EQ(doc["targets"].size(), 4u);
  const std::string show = Zorv({"skill", "show"}).out;
  const std::string show_json = Zorv({"skill", "show", "--json"}).out;
  EXPECT_TRUE(show.starts_with("---\nname: zorv\n"));
  for (const auto& target : doc["targets"]) {
    EXPECT_EQ(target["state"], "installed");
    EXPECT_EQ(target["installedVersion"], nullptr);
    // Each SKILL.md equals the output of skill show, and each manifest equals the output of skill
    // show --json.
    EXPECT_EQ(Slurp(target["path"].get<std::string>() + "/SKILL.md"), show);
    EXPECT_EQ(Slurp(target["path"].get<std::string>() + "/zorv-skill.json"), show_json);
  }
  Run again = Zorv({"skill", "install"});
  // The second run reports unchanged for every target, with names and states padded into columns.
  EXPECT_EQ(again.out, "Installed the zorv skill " + CliVersion::Value() + "\n  claude   unchanged  " +
                           Folder("claude") + "\n  agents   unchanged  " + Folder("agents") +
                           "\n  copilot  unchanged  " + Folder("copilot") + "\n  cursor   unchanged  " +
                           Folder("cursor") + "\n");
}

TEST_F(SkillInstallerTest, StatusNamesTheRepairAndNeverWrites) {
  // Old files with version 0.0.1 are written for cursor only, so status sees one outdated and one
  // missing target.
  SkillInstaller::Install("cursor", Folder("cursor"), "old\n", "{\"version\": \"0.0.1\"}");
  Run status = Zorv({"skill", "status", "-t", "cursor", "--target", "Claude"});
  EXPECT_EQ(status.code, 0);
  // Targets keep the order given, and the repair command repeats the names as typed, "Claude"
  // included.
  EXPECT_EQ(status.out, "The zorv skill " + CliVersion::Value() + "\n  cursor  outdated  " + Folder("cursor") +
                            " (was 0.0.1)\n  claude  missing   " + Folder("claude") +
                            "\nNot up to date. Run zorv skill install --target cursor --target Claude to update it.\n");
  EXPECT_FALSE(Exists(home.Path() + "/.claude"));

  // A relative --dir containing a space resolves under the current folder, and status does not
  // create that folder.
  Run json = Zorv({"skill", "status", "--dir", "my skills", "--json"});
  EXPECT_EQ(json.code, 0);
  Json doc = Json::parse(json.out);
  EXPECT_EQ(doc["upToDate"], false);
  EXPECT_EQ(doc["targets"][0]["target"], "dir");
  EXPECT_EQ(doc["targets"][0]["path"], home.Path() + "/work/my skills/zorv");
  EXPECT_EQ(doc["targets"][0]["state"], "missing");
  EXPECT_FALSE(Exists(home.Path() + "/work"));

  // Single quotes are added only when needed, and an embedded quote becomes '\'' inside them.
  EXPECT_EQ(SkillCommand::RepairCommand({}, "my skills"), "zorv skill install --dir 'my skills'");
  EXPECT_EQ(SkillCommand::RepairCommand({}, "it's $HOME"), "zorv skill install --dir 'it'\\''s $HOME'");
  EXPECT_EQ(SkillCommand::RepairCommand({}, "/plain/dir"), "zorv skill install --dir /plain/dir");
  EXPECT_EQ(SkillCommand::RepairCommand({}, std::nullopt), "zorv skill install");

  // In JSON mode the usage error goes to stderr as a JSON error object, with exit code 2.
  Run both = Zorv({"skill", "status", "-t", "claude", "--dir", "x", "--json"});
  EXPECT_EQ(both.code, 2);
  EXPECT_EQ(Json::parse(both.err)["error"]["message"], "Use either --target or --dir, not both.");
}

TEST_F(SkillInstallerTest, AFolderThatCannotBeWrittenFailsTheInstall) {
  // A plain file at <home>/.agents stands where the second target's folder should be created.
  Spill(home.Path() + "/.agents", "a file where a folder should be");
  Run r = Zorv({"skill", "install"});
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find(home.Path() + "/.agents"), std::string::npos) << r.err;
  // Targets are written in order and the install stops at the first failure: claude is written,
  // and copilot after agents is not.
  EXPECT_TRUE(Exists(Folder("claude") + "/SKILL.md")) << "folders before the failure stay written";
  EXPECT_FALSE(Exists(Folder("copilot")));
}

}  // namespace
}  // namespace zorv
