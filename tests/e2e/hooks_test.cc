/*
 * Runs the zorv binary's --zorvhook-* arguments, the install and uninstall scripts and `skill`
 * commands, each test in a fresh Sandbox, and checks the PATH block they keep in the sandbox's
 * ~/.profile and the skill files they write. Block and HandEdited build the exact bytes and the
 * exact error text expected, so checks compare whole files and whole messages. Inode and Tree
 * catch what content checks miss: a profile replaced by a new file, or files created anywhere in
 * the home. The node tests use nodes.h to put FIFOs and devices where a file belongs, skipping the
 * device cases when they cannot be made.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/harness.h"
#include "e2e/nodes.h"

namespace {

namespace fs = std::filesystem;

// The folder the hooks put on the PATH: that of the zorv binary, links resolved.
std::string BinaryFolder() { return fs::canonical(ZORV_BINARY).parent_path().string(); }

// `created`: the block of a profile that the install made.
std::string Block(const std::string& value, bool created = false) {
  // `value` is pasted between single quotes as it stands, and ${PATH:+$PATH:} adds a colon only
  // when PATH is set and not empty. `value` is a colon-separated list, so Block("/a:/b") is one
  // block holding two folders. The second line differs for a profile the install created; the
  // tests expect such a file to be deleted by the uninstall once the block is all that is left in
  // it.
  return "# >>> zorv PATH >>>\n" +
         std::string(created ? "# Added by the zorv installer, which created this file, and removed by its "
                               "uninstaller, with the file when nothing else is in it; zorv changes nothing outside "
                               "this block.\n"
                             : "# Added by the zorv installer and removed by its uninstaller; zorv changes nothing "
                               "outside this block.\n") +
         "export PATH=\"${PATH:+$PATH:}\"'" +
         value +
         "'\n"
         "# <<< zorv PATH <<<\n";
}

// What a hook says of a block that it cannot read back.
std::string HandEdited(const std::string& profile) {
  // The whole of standard error, final newline included, when a hook finds the markers but not the
  // lines it would write between them; `profile` is the path as the hook prints it, Profile() in
  // these tests.
  return "Error: The zorv PATH block in '" + profile +
         "' was changed by hand and cannot be read. Remove the lines from '# >>> zorv PATH >>>' to "
         "'# <<< zorv PATH <<<', then run the installer again.\n";
}

// Every file and folder below `folder`.
std::vector<std::string> Tree(const std::string& folder) {
  // Full paths, so a file added, removed or renamed anywhere below shows as a difference; changed
  // contents do not.
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.push_back(entry.path().string());
  // Sorted because the iterator's order is unspecified, so two snapshots of an unchanged folder
  // compare equal.
  std::sort(names.begin(), names.end());
  return names;
}

// stat follows links. A file written in place keeps its inode, while one replaced by a new file
// renamed over it gets another, so equal numbers before and after show the hook did not replace
// the file.
ino_t Inode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_ino;
}

// Each test gets its own Sandbox, so Profile() names a ~/.profile that no other test sees and that
// is absent until a test or hook writes it.
class Hooks : public ::testing::Test {
 protected:
  std::string Profile() const { return sandbox_.Home() + "/.profile"; }
  e2e::Sandbox sandbox_;
};

TEST_F(Hooks, AfterInstallAddsTheFolderOnce) {
  const std::string user = "# my profile\nexport EDITOR=vi\n";
  e2e::WriteFile(Profile(), user);
  // A mode set on purpose, checked below: the hook must keep it on the file it edits.
  chmod(Profile().c_str(), 0640);
  auto first = sandbox_.Run({"--zorvhook-after-install"});
  EXPECT_EQ(first.exit_code, 0) << first.err;
  // Success is silent: nothing on either stream.
  EXPECT_EQ(first.out + first.err, "");
  EXPECT_EQ(e2e::ReadFile(Profile()), user + Block(BinaryFolder()));
  struct stat st {};
  stat(Profile().c_str(), &st);
  // The mask keeps only the permission bits, dropping the file-type bits of st_mode.
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "the file keeps its permissions";

  // Both later hooks find the folder already listed; content and inode must stay as they are after
  // the first install.
  const ino_t inode = Inode(Profile());
  for (const char* hook : {"--zorvhook-after-install", "--zorvhook-after-update"}) {
    EXPECT_EQ(sandbox_.Run({hook}).exit_code, 0);
    EXPECT_EQ(e2e::ReadFile(Profile()), user + Block(BinaryFolder()));
    EXPECT_EQ(Inode(Profile()), inode) << hook << " found the folder there and wrote nothing";
  }
}

TEST_F(Hooks, BeforeUninstallRemovesOnlyItsFolder) {
  const std::string before = "PATH=\"$HOME/bin:$PATH\"\n";
  const std::string after = "alias ll='ls -l'\n";
  // Entries /opt/other, an empty one, the binary's folder and /srv/$x, kept literal by the single
  // quotes. The expected '/opt/other:/srv/$x' shows the binary's folder and the empty entry go
  // while the others keep their order.
  e2e::WriteFile(Profile(), before + Block("/opt/other::" + BinaryFolder() + ":/srv/$x") + after);
  auto r = sandbox_.Run({"--zorvhook-before-uninstall"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(e2e::ReadFile(Profile()), before + Block("/opt/other:/srv/$x") + after);

  // A second uninstall finds nothing to remove and must not replace the file.
  const ino_t inode = Inode(Profile());
  EXPECT_EQ(sandbox_.Run({"--zorvhook-before-uninstall"}).exit_code, 0);
  EXPECT_EQ(Inode(Profile()), inode) << "nothing to remove, nothing written";

  // The binary's folder as the only entry: the block goes whole and the lines around it join again
  // as they were.
  e2e::WriteFile(Profile(), before + Block(BinaryFolder()) + after);
  EXPECT_EQ(sandbox_.Run({"--zorvhook-before-uninstall"}).exit_code, 0);
  EXPECT_EQ(e2e::ReadFile(Profile()), before + after) << "the block goes with its last entry";
}

// Install and uninstall leave the profile byte for byte as it was, and no profile where there was none.
TEST_F(Hooks, UninstallRestoresTheProfileByteForByte) {
  // With a final newline, without one, empty, with CR LF ends, ending in a blank line, and absent.
  // The empty string and nullopt differ: an empty file must still exist afterwards, while no file
  // must appear where there was none.
  const std::optional<std::string> profiles[] = {"export A=1\n", "export A=1", "", "a=1\r\nb=2", "x=1\n\n",
                                                 std::nullopt};
  for (const auto& before : profiles) {
    // Each pass sets its own start, since the pass before left the profile in its start state.
    if (before)
      e2e::WriteFile(Profile(), *before);
    else
      fs::remove(Profile());
    for (const char* hook : {"--zorvhook-after-install", "--zorvhook-before-uninstall"}) {
      auto r = sandbox_.Run({hook});
      EXPECT_EQ(r.exit_code, 0) << hook << ": " << r.err;
    }
    // value_or only labels the failure message; nullopt prints as "(none)".
    EXPECT_EQ(e2e::Exists(Profile()), before.has_value()) << before.value_or("(none)");
    if (before) {
      EXPECT_EQ(e2e::ReadFile(Profile()), *before);
    }
  }
}

// The hook writes through the link into its target instead of putting a file in place of the link.
TEST_F(Hooks, LinkedProfileStaysALink) {
  const std::string target = sandbox_.Home() + "/dotfiles/profile";
  e2e::WriteFile(target, "export A=1\n");
  fs::create_symlink(target, Profile());
  EXPECT_EQ(sandbox_.Run({"--zorvhook-after-install"}).exit_code, 0);
  EXPECT_TRUE(fs::is_symlink(Profile()));
  // The ordinary note, not the "created" one, because the target already existed.
  EXPECT_EQ(e2e::ReadFile(target), "export A=1\n" + Block(BinaryFolder()));
}

// A link to a profile not yet written gets one, and is a link to nothing again after the uninstall.
TEST_F(Hooks, LinkToNoProfileYetStaysALink) {
  // Only the folder exists, not the file the link names, so Profile() is a dangling link.
  const std::string target = sandbox_.Home() + "/dotfiles/profile";
  fs::create_directories(sandbox_.Home() + "/dotfiles");
  fs::create_symlink(target, Profile());
  EXPECT_EQ(sandbox_.Run({"--zorvhook-after-install"}).exit_code, 0);
  // The file is created holding only the block, with the note of a file the install made.
  EXPECT_EQ(e2e::ReadFile(target), Block(BinaryFolder(), true));
  auto r = sandbox_.Run({"--zorvhook-before-uninstall"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(Profile()));
  // The uninstall deletes the file it created but keeps the link, dangling again.
  EXPECT_FALSE(e2e::Exists(target));
}

TEST_F(Hooks, HandEditedBlockFailsAndIsLeftAlone) {
  // The markers are intact but the line between them is not one a hook writes: the install exits 1
  // and changes no byte.
  const std::string edited = "# >>> zorv PATH >>>\nexport PATH=/mine\n# <<< zorv PATH <<<\n";
  e2e::WriteFile(Profile(), edited);
  auto r = sandbox_.Run({"--zorvhook-after-install"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, HandEdited(Profile()));
  EXPECT_EQ(e2e::ReadFile(Profile()), edited);
}

// unix2dos, or an editor, ends every line with CR LF: the block is no longer the one zorv wrote.
TEST_F(Hooks, ABlockConvertedToCrLfIsEditedByHand) {
  // Puts a CR before each LF, so "a\n" becomes "a\r\n"; nothing else changes.
  auto crlf = [](const std::string& text) {
    std::string out;
    for (char c : text) (c == '\n' ? out += "\r\n" : out += c);
    return out;
  };
  // A block after user lines, and a created block alone in its file; all three hooks, the
  // uninstall too, must refuse both rather than edit a block they cannot match.
  const std::string profiles[] = {crlf("export A=1\n" + Block(BinaryFolder())), crlf(Block(BinaryFolder(), true))};
  for (const auto& profile : profiles) {
    for (const char* hook : {"--zorvhook-after-install", "--zorvhook-after-update", "--zorvhook-before-uninstall"}) {
      // Rewritten before each hook so every hook starts from the same bytes.
      e2e::WriteFile(Profile(), profile);
      auto r = sandbox_.Run({hook});
      EXPECT_EQ(r.exit_code, 1) << hook;
      EXPECT_EQ(r.err, HandEdited(Profile())) << hook;
      EXPECT_EQ(e2e::ReadFile(Profile()), profile) << hook;
    }
  }
}

// "bin " is not "bin": each folder goes on the PATH and off it as its name is, byte for byte.
TEST_F(Hooks, FoldersDifferingInTheirLastCharacterAreTwoEntries) {
  // The hooks write the binary's folder with links resolved, as BinaryFolder does, so the expected
  // names start from the resolved home.
  const std::string plain = fs::canonical(sandbox_.Home()).string() + "/bin";
  fs::create_directories(plain);
  // Each odd folder below gets a hard link to this copy, so the same binary runs from two folders
  // and each run writes its own folder.
  fs::copy_file(ZORV_BINARY, plain + "/zorv");
  // Runs the binary found in `folder`, so the folder the hook adds or removes is `folder` itself.
  auto hook = [&](const std::string& folder, const char* argument) {
    e2e::RunOptions options;
    options.program = folder + "/zorv";
    options.args = {argument};
    auto r = sandbox_.Run(options);
    EXPECT_EQ(r.exit_code, 0) << argument << " in '" << folder << "': " << r.err;
  };
  // A trailing space, tab, backslash, double quote and two two-byte UTF-8 sequences: characters
  // that trimming, quoting or unescaping could change. Each must stay part of its folder's name.
  for (const std::string last : {" ", "\t", "\\", "\"", "\xC2\xA0", "\xC2\x85"}) {
    const std::string odd = plain + last;
    fs::create_directories(odd);
    fs::create_hard_link(plain + "/zorv", odd + "/zorv");
    hook(odd, "--zorvhook-after-install");
    // No profile existed, so the install creates one with the "created" note.
    EXPECT_EQ(e2e::ReadFile(Profile()), Block(odd, true)) << "'" << odd << "'";
    hook(plain, "--zorvhook-after-install");
    // The plain folder is its own entry, appended after the odd one.
    EXPECT_EQ(e2e::ReadFile(Profile()), Block(odd + ":" + plain, true)) << "'" << odd << "'";
    hook(odd, "--zorvhook-before-uninstall");
    // Removing the odd folder leaves the plain one: the two names were never taken as one.
    EXPECT_EQ(e2e::ReadFile(Profile()), Block(plain, true)) << "'" << odd << "'";
    hook(plain, "--zorvhook-before-uninstall");
    // The last entry gone, the created profile goes too, so the next pass starts with no profile.
    EXPECT_FALSE(e2e::Exists(Profile())) << "'" << odd << "'";
  }
}

// The hooks use HOME as `zorv skill install` does: a relative or missing folder is refused, nothing is written.
TEST_F(Hooks, AHomeThatIsNoAbsoluteExistingFolderIsRefused) {
  const std::string profile = "export A=1\n" + Block(BinaryFolder());
  e2e::WriteFile(Profile(), profile);
  // A snapshot of the home; the loop below checks that no run adds or removes anything in it.
  const std::vector<std::string> before = Tree(sandbox_.Home());
  // Three relative values and an absolute folder that does not exist. cwd is the sandbox home, so
  // "." or "./" would lead to this very profile if a hook accepted a relative HOME.
  const std::string homes[] = {"./", ".", "sub", sandbox_.Home() + "/missing"};
  for (const auto& home : homes) {
    for (const char* hook : {"--zorvhook-after-install", "--zorvhook-after-update", "--zorvhook-before-uninstall"}) {
      e2e::RunOptions options;
      options.args = {hook};
      // Entries here replace those of Sandbox::Env(), so only HOME differs from a normal run.
      options.env = {{"HOME", home}};
      options.cwd = sandbox_.Home();
      auto r = sandbox_.Run(options);
      EXPECT_EQ(r.exit_code, 1) << home << " " << hook;
      EXPECT_EQ(r.err,
                "Error: The home folder '" + home + "' is not an absolute path of an existing folder. Set HOME.\n")
          << hook;
      EXPECT_EQ(e2e::ReadFile(Profile()), profile) << home << " " << hook;
      // Catches a profile or folder made elsewhere, such as under home/missing.
      EXPECT_EQ(Tree(sandbox_.Home()), before) << home << " " << hook;
    }
  }
}

// --zorvhook-first-run takes a version and does nothing visible: no output and no profile.
// Arguments that only resemble a hook are usage errors with exit code 2.
TEST_F(Hooks, FirstRunAndUnknownHookArguments) {
  auto first = sandbox_.Run({"--zorvhook-first-run", "1.2.3"});
  EXPECT_EQ(first.exit_code, 0);
  EXPECT_EQ(first.out + first.err, "");
  EXPECT_FALSE(e2e::Exists(Profile()));

  for (const char* argument : {"--zorvhook-nope", "--zorvhoo"}) {
    auto r = sandbox_.Run({argument});
    EXPECT_EQ(r.exit_code, 2) << argument;
    // rfind from position 0 finds the text only at the start, so this checks that the error line
    // opens standard error.
    EXPECT_EQ(r.err.rfind("Error: Unrecognized command or argument '" + std::string(argument) + "'.", 0), 0u)
        << r.err;
  }
  EXPECT_FALSE(e2e::Exists(Profile()));
}

// The scripts/install and scripts/uninstall that users run.
TEST_F(Hooks, InstallAndUninstallScripts) {
  // ZORV_SOURCE_DIR and ZORV_BINARY are string literals that name the source tree and the built
  // binary.
  const fs::path scripts = fs::path(ZORV_SOURCE_DIR) / "scripts";
  const std::string prefix = sandbox_.Home() + "/apps/bin";
  auto run = [&](const std::string& command) {
    // env -i empties the environment, so the scripts see only HOME and a short PATH; 2>&1 sends
    // standard error into the pipe as well.
    std::string line = "env -i HOME='" + sandbox_.Home() + "' PATH=/usr/bin:/bin bash " + command + " 2>&1";
    FILE* pipe = popen(line.c_str(), "r");
    std::string out;
    char buffer[4096];
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    int status = pclose(pipe);
    // A script ended by a signal has no exit status and gives -1.
    return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, out);
  };
  // ZORV_BINARY joins the neighbouring literals at compile time; the single quotes keep each path
  // one word for bash.
  const std::string install = (scripts / "install").string() + " --binary '" ZORV_BINARY "' --prefix '" + prefix + "'";

  auto [code, out] = run(install);
  ASSERT_EQ(code, 0) << out;
  EXPECT_NE(out.find("Installed zorv in " + prefix + "/zorv."), std::string::npos) << out;
  EXPECT_EQ(fs::status(prefix + "/zorv").permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  const std::string installed = e2e::ReadFile(Profile());
  // The block names the resolved prefix, the folder of the installed binary, with the "created"
  // note, since there was no profile.
  EXPECT_EQ(installed, Block(fs::canonical(prefix).string(), true));

  // A second install acts as an update and must not add a second entry.
  auto [again, again_out] = run(install);
  EXPECT_EQ(again, 0) << again_out;
  EXPECT_EQ(e2e::ReadFile(Profile()), installed) << "an update keeps the one entry";

  auto [removed, removed_out] = run((scripts / "uninstall").string() + " --prefix '" + prefix + "'");
  EXPECT_EQ(removed, 0) << removed_out;
  EXPECT_FALSE(e2e::Exists(prefix + "/zorv"));
  EXPECT_FALSE(e2e::Exists(Profile())) << "the profile the install created goes with it";
  // The prefix folder stays but is empty: nothing beside the binary was left in it.
  EXPECT_EQ(std::distance(fs::directory_iterator(prefix), {}), 0) << "no temporary copies are left";
}

}  // namespace

namespace {

TEST_F(Hooks, AfterInstallAndUpdateInstallTheSkillForEveryAgent) {
  // `skill show` and its --json form give the expected SKILL.md and manifest bytes.
  const std::string skill = sandbox_.Run({"skill", "show"}).out;
  const std::string manifest = sandbox_.Run({"skill", "show", "--json"}).out;
  // An empty skill would make the comparisons below prove little.
  ASSERT_FALSE(skill.empty());
  for (const char* hook : {"--zorvhook-after-install", "--zorvhook-after-update"}) {
    auto r = sandbox_.Run({hook});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out + r.err, "");
    // Both hooks write both files into the skills folder of each of the four agents.
    for (const char* agent : {"claude", "agents", "copilot", "cursor"}) {
      const std::string folder = sandbox_.Home() + "/." + agent + "/skills/zorv";
      EXPECT_EQ(e2e::ReadFile(folder + "/SKILL.md"), skill) << hook << " " << agent;
      EXPECT_EQ(e2e::ReadFile(folder + "/zorv-skill.json"), manifest) << hook << " " << agent;
    }
  }
  // After the hooks, `skill status` must find the written files current.
  auto status = sandbox_.Run({"skill", "status", "--json"});
  EXPECT_EQ(status.exit_code, 0);
  EXPECT_NE(status.out.find("\"upToDate\": true"), std::string::npos) << status.out;
}

TEST_F(Hooks, ASkillThatCannotBeWrittenNeverFailsTheInstall) {
  // A plain file where the claude folder would go blocks that skill; the hook still exits 0 with
  // no output and makes the PATH edit.
  e2e::WriteFile(sandbox_.Home() + "/.claude", "a file where the skills folder would go");
  auto r = sandbox_.Run({"--zorvhook-after-install"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_EQ(e2e::ReadFile(Profile()), Block(BinaryFolder(), true)) << "the PATH edit stands";
}

// A ~/.profile that is not a regular file, or a link to one, is never waited on, read or
// replaced: the hook fails at once naming it.
TEST_F(Hooks, AProfileThatIsNotARegularFileFailsAtOnceAndStaysAsItIs) {
  // Link targets are made under the home, never among system files.
  const std::string nodes = sandbox_.Home() + "/nodes";
  struct Case {
    const char* what;
    e2e::Node node;
    bool linked;
    std::string named;
  };
  const Case cases[] = {
      {"a FIFO", e2e::Node::Fifo, false, "it is a FIFO"},
      {"a link to a FIFO", e2e::Node::Fifo, true, "it links to a FIFO"},
      {"a link to a device", e2e::Node::NullDevice, true, "it links to a character device"},
      {"a link to an endless device", e2e::Node::ZeroDevice, true, "it links to a character device"},
  };
  // MakeNode fails for device nodes without root; those cases are passed over, the FIFO cases
  // still run, and the test reports a skip at the end.
  bool skipped = false;
  for (const auto& c : cases) {
    for (const char* hook : {"--zorvhook-after-install", "--zorvhook-before-uninstall"}) {
      fs::remove_all(nodes);
      fs::remove(Profile());
      fs::create_directories(nodes);
      const std::string node = c.linked ? nodes + "/profile" : Profile();
      if (!e2e::MakeNode(node, c.node)) {
        skipped = true;
        continue;
      }
      if (c.linked) fs::create_symlink(node, Profile());
      const std::string before = e2e::KindOf(node);
      // Reading a FIFO without a writer, or the zero device, could block or never end; the 20 s
      // bound fails such a run instead of hanging the suite.
      auto r = sandbox_.Run({.args = {hook}, .timeout = std::chrono::seconds(20)});
      EXPECT_EQ(r.exit_code, 1) << c.what << " " << hook << ": " << r.err;
      EXPECT_EQ(r.err, "Error: Cannot read '" + Profile() + "': " + c.named + ", not a regular file.\n")
          << c.what << " " << hook;
      // KindOf follows links, so this shows whether the node itself was replaced or changed.
      EXPECT_EQ(e2e::KindOf(node), before) << c.what << " " << hook;
      EXPECT_EQ(fs::is_symlink(Profile()), c.linked) << c.what << " " << hook;
    }
  }
  if (skipped) GTEST_SKIP() << "the device cases need root to make a device node";
}

// Root installing for a user edits the user's profile: it stays the user's, as it keeps its mode.
TEST_F(Hooks, AProfileEditedByRootStaysItsOwners) {
  // chown to another user needs root; these ids differ from root's 0, which any file a root
  // process creates would get.
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  const std::string target = sandbox_.Home() + "/dotfiles/profile";
  e2e::WriteFile(target, "export A=1\n");
  e2e::WriteFile(Profile(), "export B=2\n");
  for (const std::string& file : {target, Profile()}) ASSERT_EQ(chown(file.c_str(), 12345, 23456), 0);
  auto owner = [](const std::string& file) {
    struct stat st {};
    stat(file.c_str(), &st);
    return std::to_string(st.st_uid) + ":" + std::to_string(st.st_gid);
  };
  for (const char* hook : {"--zorvhook-after-install", "--zorvhook-before-uninstall"}) {
    auto r = sandbox_.Run({hook});
    EXPECT_EQ(r.exit_code, 0) << hook << ": " << r.err;
    // Checked after each hook: a profile replaced by a new file would belong to root.
    EXPECT_EQ(owner(Profile()), "12345:23456") << hook;
  }
  // The install and the uninstall together leave the content as it was.
  EXPECT_EQ(e2e::ReadFile(Profile()), "export B=2\n");
  fs::remove(Profile());
  fs::create_symlink(target, Profile());
  auto linked = sandbox_.Run({"--zorvhook-after-install"});
  EXPECT_EQ(linked.exit_code, 0) << linked.err;
  EXPECT_EQ(e2e::ReadFile(target), "export A=1\n" + Block(BinaryFolder()));
  // Ownership is checked on the file the link names, which is the one edited.
  EXPECT_EQ(owner(target), "12345:23456") << "what the link names";
}

// A skill file that is not a regular file, or a link to one, is never replaced: `skill install`
// fails naming it, and the install hook, which never fails for the skill, leaves it as well.
TEST_F(Hooks, ASkillFileThatIsNotARegularFileIsNeverReplaced) {
  const std::string folder = sandbox_.Home() + "/.claude/skills/zorv";
  const std::string nodes = sandbox_.Home() + "/nodes";
  struct Case {
    const char* what;
    std::string name;
    e2e::Node node;
    bool linked;
    std::string named;
  };
  const Case cases[] = {
      {"SKILL.md as a FIFO", "SKILL.md", e2e::Node::Fifo, false, "it is a FIFO"},
      {"SKILL.md as a link to a device", "SKILL.md", e2e::Node::NullDevice, true, "it links to a character device"},
      {"the manifest as a link to a FIFO", "zorv-skill.json", e2e::Node::Fifo, true, "it links to a FIFO"},
  };
  bool skipped = false;
  for (const auto& c : cases) {
    // Each case starts from a fresh claude folder, so no earlier node or link remains.
    fs::remove_all(sandbox_.Home() + "/.claude");
    fs::remove_all(nodes);
    fs::create_directories(folder);
    fs::create_directories(nodes);
    const std::string path = folder + "/" + c.name;
    const std::string node = c.linked ? nodes + "/" + c.name : path;
    if (!e2e::MakeNode(node, c.node)) {
      skipped = true;
      continue;
    }
    if (c.linked) fs::create_symlink(node, path);
    const std::string before = e2e::KindOf(node);
    // `-t claude` targets only the claude folder, whose path the error names.
    auto install = sandbox_.Run({.args = {"skill", "install", "-t", "claude"}, .timeout = std::chrono::seconds(20)});
    EXPECT_EQ(install.exit_code, 1) << c.what << ": " << install.err;
    EXPECT_EQ(install.err, "Error: Cannot write '" + path + "': " + c.named + ", not a regular file.\n") << c.what;
    EXPECT_EQ(e2e::KindOf(node), before) << c.what;
    // The hook swallows the same failure, exits 0 and leaves the node as it was.
    auto hook = sandbox_.Run({.args = {"--zorvhook-after-install"}, .timeout = std::chrono::seconds(20)});
    EXPECT_EQ(hook.exit_code, 0) << c.what << ": " << hook.err;
    EXPECT_EQ(e2e::KindOf(node), before) << c.what << ": the hook";
    EXPECT_EQ(fs::is_symlink(path), c.linked) << c.what;
  }
  if (skipped) GTEST_SKIP() << "the device case needs root to make a device node";
}

}  // namespace
