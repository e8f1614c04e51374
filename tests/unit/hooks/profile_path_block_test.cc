/*
 * Tests the marked PATH block the installer writes into a shell profile. The tests add, replace
 * and remove the block while leaving other lines alone, and delete a profile the installer created
 * once only the block is left. They check quoting by sourcing the result with /bin/sh, keep or
 * refuse every byte of a folder name, and refuse hand-edited blocks instead of rewriting them.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "cli/hooks/install_hooks.h"
#include "cli/hooks/profile_path_block.h"
#include "cli/hooks/user_path_editor.h"

namespace zorv {
namespace {

// Only text is edited here; the path is passed so error messages can name the file.
const std::string kFile = "/home/u/.profile";

const std::string kCreatedNote =
    "# Added by the zorv installer, which created this file, and removed by its uninstaller, with the file when "
    "nothing else is in it; zorv changes nothing outside this block.\n";

// Builds the expected block text. The note is the given one, else the "joined" note used when a
// line break was added before the block, else the plain note. "${PATH:+$PATH:}" adds the colon
// only when PATH is not empty.
std::string Block(const std::string& quoted, bool joined = false, const std::string& note = "") {
  return "# >>> zorv PATH >>>\n" +
         (!note.empty() ? note
          : joined      ? std::string("# Added by the zorv installer, with the line break before it, and removed by "
                                      "its uninstaller; zorv changes nothing else outside this block.\n")
                        : std::string("# Added by the zorv installer and removed by its uninstaller; zorv changes "
                                      "nothing outside this block.\n")) +
         "export PATH=\"${PATH:+$PATH:}\"" +
         quoted +
         "\n"
         "# <<< zorv PATH <<<\n";
}

TEST(ProfilePathBlock, AppendReplaceAndRemoveLeaveOtherLinesAlone) {
  // The user text has no final line break, so the block is added after an inserted "\n" and gets
  // the joined note.
  const std::string user = "# ~/.profile\nexport EDITOR=vi\nPATH=\"$HOME/bin:$PATH\"";  // no final line break
  EXPECT_EQ(ProfilePathBlock::Read(user, kFile), std::nullopt);

  std::string added = *ProfilePathBlock::Write(user, "/opt/zorv", kFile);
  EXPECT_EQ(added, user + "\n" + Block("'/opt/zorv'", true));
  EXPECT_EQ(ProfilePathBlock::Read(added, kFile), "/opt/zorv");
  // Removing the block also removes the line break it added, giving back the user text byte for
  // byte.
  EXPECT_EQ(ProfilePathBlock::Write(added, "", kFile), user) << "the added line break goes with the block";

  const std::string after = "alias ll='ls -l'\n";
  std::string replaced = *ProfilePathBlock::Write(added + after, "/opt/zorv:/srv/zorv", kFile);
  EXPECT_EQ(replaced, user + "\n" + Block("'/opt/zorv:/srv/zorv'", true) + after);

  EXPECT_EQ(ProfilePathBlock::Write(replaced, "", kFile), user + "\n" + after) << "lines after the block keep it";
  EXPECT_EQ(ProfilePathBlock::Write(user, "", kFile), user) << "nothing to remove";
  // Empty text needs no added line break, so the plain note is used.
  EXPECT_EQ(ProfilePathBlock::Write("", "/opt/zorv", kFile), Block("'/opt/zorv'"));
}

// A profile the installer created goes with its block, unless something else was put in it.
TEST(ProfilePathBlock, AFileCreatedForTheBlockGoesWithIt) {
  using Profile = std::optional<std::string>;
  const std::string created = Block("'/opt/zorv'", false, kCreatedNote);
  // A before of nullopt means no file exists, and an after of nullopt means the file is deleted. A
  // file created for the block gets the created note and is deleted once only the block remains;
  // other content keeps the file. An existing empty file gets the plain note and stays empty after
  // removal.
  struct Case {
    Profile before;
    std::string value;
    Profile after;
  } cases[] = {
      {std::nullopt, "/opt/zorv", created},
      {created, "", std::nullopt},
      {created, "/opt/zorv:/srv", Block("'/opt/zorv:/srv'", false, kCreatedNote)},
      {Block("'/opt/zorv:/srv'", false, kCreatedNote), "", std::nullopt},
      {created + "export A=1\n", "", "export A=1\n"},
      {"export A=1\n" + created, "", "export A=1\n"},
      {std::nullopt, "", std::nullopt},
      {"", "/opt/zorv", Block("'/opt/zorv'")},
      {Block("'/opt/zorv'"), "", ""},  // an empty file of the user's stays
  };
  for (const auto& c : cases) {
    const std::optional<std::string_view> before = c.before ? std::optional<std::string_view>(*c.before) : std::nullopt;
    EXPECT_EQ(ProfilePathBlock::Write(before, c.value, kFile), c.after) << c.before.value_or("(none)") << c.value;
  }
  EXPECT_EQ(ProfilePathBlock::Read(created, kFile), "/opt/zorv");
}

// The PATH that the shell has after reading `profile`, starting from `start_path`.
std::string PathInShell(const std::string& profile, const std::string& start_path) {
  // mkstemp makes a unique file; the profile is written to it and sourced by /bin/sh under env -i,
  // so only start_path is set, and the final PATH is printed. Marker strings are returned on
  // failure so the comparison fails visibly.
  std::string path = (std::filesystem::temp_directory_path() / "zorv-profile-XXXXXX").string();
  const int fd = mkstemp(path.data());
  if (fd < 0) return "(no file)";
  close(fd);
  std::ofstream(path, std::ios::binary) << profile;
  // start_path sits inside single quotes, which the values used here do not contain.
  std::string command = "env -i PATH='" + start_path + "' /bin/sh -c '. " + path + "; printf %s \"$PATH\"'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "(no shell)";
  char buffer[512];
  std::string out;
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  std::filesystem::remove(path);
  return out;
}

TEST(ProfilePathBlock, QuotesSoTheShellReadsTheFolderAsWritten) {
  // The folder holds a single quote, $HOME, backticks and double quotes; each must reach the shell
  // literally.
  const std::string folder = "/tmp/it's $HOME `x` \"y\"";
  std::string profile = *ProfilePathBlock::Write("", folder, kFile);
  EXPECT_EQ(ProfilePathBlock::Read(profile, kFile), folder);

  // Starting from an empty PATH, the result is the folder alone, with no leading ':'.
  for (const std::string start_path : {"/usr/bin:/bin", ""}) {
    EXPECT_EQ(PathInShell(profile, start_path), start_path.empty() ? folder : start_path + ":" + folder)
        << "no empty entry before the folder";
  }
}

// Every byte of a folder name goes on the PATH, into the block, back out of it and to the shell as it is,
// and a folder is told from one that differs in that byte alone. ':' and the line breaks cannot be held:
// such a folder is refused before anything is written.
TEST(ProfilePathBlock, EveryByteOfAFolderNameIsKeptOrRefused) {
  char home_template[] = "/tmp/zorv-home-XXXXXX";
  ASSERT_NE(mkdtemp(home_template), nullptr);
  const std::string home = home_template;
  const std::string other = "/opt/x";
  std::string every_byte = "/opt/";
  // Every non-zero byte is placed at the end, the start and the middle of a folder name. ':', '\n'
  // and '\r' must be refused before a profile is written. Every other byte must keep the folder
  // distinct from "/opt/x", survive Add and Remove on the PATH list and round-trip through the
  // block.
  for (int b = 1; b < 256; ++b) {
    const std::string c(1, static_cast<char>(b));
    const std::string folders[] = {other + c, c + other, "/opt/" + c + "/x"};
    for (const auto& folder : folders) {
      if (c == ":" || c == "\n" || c == "\r") {
        try {
          InstallHooks::AddInstallDirectoryToPath(home, folder);
          ADD_FAILURE() << "byte " << b << " was not refused";
        } catch (const std::runtime_error& e) {
          EXPECT_EQ(std::string(e.what()),
                    "Cannot put '" + folder + "' on the PATH: the folder name holds ':' or a line break.");
        }
        EXPECT_FALSE(std::filesystem::exists(home + "/.profile")) << "byte " << b;
        continue;
      }
      EXPECT_FALSE(UserPathEditor::Contains(other, folder)) << "byte " << b << ": '" << folder << "'";
      const std::string both = UserPathEditor::Add(other, folder);
      EXPECT_EQ(both, other + ":" + folder) << "byte " << b;
      EXPECT_EQ(UserPathEditor::Remove(both, folder), other) << "byte " << b;
      EXPECT_EQ(UserPathEditor::Remove(both, other), folder) << "byte " << b;
      EXPECT_EQ(ProfilePathBlock::Read(*ProfilePathBlock::Write("", both, kFile), kFile), both) << "byte " << b;
    }
    // every_byte ends up holding "/opt/" plus the 252 bytes that are not refused, checked once
    // through the shell.
    if (c != ":" && c != "\n" && c != "\r") every_byte += c;
  }
  EXPECT_EQ(PathInShell(*ProfilePathBlock::Write("", every_byte, kFile), "/bin"), "/bin:" + every_byte);
  std::filesystem::remove_all(home);
}

TEST(ProfilePathBlock, HandEditedBlocksAreRefusedNotRewritten) {
  // The cases are a block with no note, two blocks, a start marker with no end, an end with no
  // start, an unquoted value and an unterminated quote.
  const std::string broken[] = {
      "# >>> zorv PATH >>>\nexport PATH=\"$PATH:/opt\"\n# <<< zorv PATH <<<\n",
      Block("'/opt/zorv'") + Block("'/srv'"),
      "# >>> zorv PATH >>>\n# Added by the zorv installer\n",
      "x\n# <<< zorv PATH <<<\n",
      Block("/opt/zorv"),
      Block("'/opt/zorv"),
  };
  // Read must fail with the file name in the message, and Write must fail too instead of replacing
  // the broken block.
  for (const auto& text : broken) {
    try {
      ProfilePathBlock::Read(text, kFile);
      ADD_FAILURE() << text;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("'" + kFile + "'"), std::string::npos) << e.what();
    }
    EXPECT_THROW(ProfilePathBlock::Write(text, "/opt/zorv", kFile), std::runtime_error) << text;
  }
}

}  // namespace
}  // namespace zorv
