/*
 * Table-driven checks of UserPathEditor's Add, Remove and Contains on a colon-separated PATH
 * value, where std::nullopt stands for an unset variable. Entries are compared byte for byte, so a
 * trailing slash, quotes, spaces, a backslash or a change of case make a different entry. When Add
 * or Remove rewrites the value, empty entries are dropped. When they leave it unchanged, because
 * the folder is already present, absent or blank, the value comes back exactly as given, empty
 * entries included.
 */
#include <gtest/gtest.h>

#include "cli/hooks/user_path_editor.h"

namespace zorv {
namespace {

// The folder most cases add and every Remove case removes, spelled without a trailing slash so
// that slashed spellings count as other entries.
constexpr const char* kFolder = "/home/u/.local/bin";

TEST(UserPathEditor, Add) {
  struct Case {
    std::optional<std::string> value;
    std::string folder;
    std::string expected;
  };
  // An absent or empty value becomes the folder alone, exactly as given with any trailing slashes.
  // Appending drops empty entries: "/opt/a::" plus the folder gives "/opt/a:" then the folder, and
  // ":::" gives just the folder.
  const Case cases[] = {
      {std::nullopt, kFolder, kFolder},
      {"", kFolder, kFolder},
      {"", "/home/u/.local/bin/", "/home/u/.local/bin/"},
      {"/opt/a", kFolder, "/opt/a:/home/u/.local/bin"},
      {"/opt/a:", kFolder, "/opt/a:/home/u/.local/bin"},
      {"/opt/a::", "/home/u/.local/bin//", "/opt/a:/home/u/.local/bin//"},
      {":::", kFolder, kFolder},
      // Already there: unchanged.
      {"/opt/a:/home/u/.local/bin:/opt/b::", kFolder, "/opt/a:/home/u/.local/bin:/opt/b::"},
      // Another spelling is another folder: the PATH takes every entry as it is.
      {"/home/u/.local/bin/:/opt/a", kFolder, "/home/u/.local/bin/:/opt/a:/home/u/.local/bin"},
      {"\"/home/u/.local/bin\"", kFolder, "\"/home/u/.local/bin\":/home/u/.local/bin"},
      {" /home/u/.local/bin\\ ", kFolder, " /home/u/.local/bin\\ :/home/u/.local/bin"},
      // A blank folder adds nothing.
      {"/opt/a:", "  ", "/opt/a:"},
  };
  for (const auto& c : cases) {
    // The streamed text names the failing case; "(none)" marks the unset value.
    EXPECT_EQ(UserPathEditor::Add(c.value, c.folder), c.expected) << c.value.value_or("(none)") << " + " << c.folder;
  }
}

TEST(UserPathEditor, Remove) {
  struct Case {
    std::optional<std::string> value;
    std::string expected;
  };
  // Removing the only entry leaves an empty string, and an unset value also gives "". When an
  // entry is removed, the empty entries elsewhere go too, while "$HOME", quoted and escaped
  // spellings stay as literal text.
  const Case cases[] = {
      {std::nullopt, ""},
      {"", ""},
      {kFolder, ""},
      {"/opt/a:/home/u/.local/bin:/opt/$HOME/b", "/opt/a:/opt/$HOME/b"},
      {"/opt/a::\"/home/u/.local/bin/\":/home/u/.local/bin: /home/u/.local/bin\\ ::/opt/b",
       "/opt/a:\"/home/u/.local/bin/\": /home/u/.local/bin\\ :/opt/b"},
      {" /opt/a :/home/u/.local/bin", " /opt/a "},
      // Not present: unchanged, empty entries and all.
      {"/opt/a::/opt/b:", "/opt/a::/opt/b:"},
      {"/home/u/.local/binx", "/home/u/.local/binx"},
  };
  for (const auto& c : cases) {
    // Every Remove case removes kFolder, so only the value varies.
    EXPECT_EQ(UserPathEditor::Remove(c.value, kFolder), c.expected) << c.value.value_or("(none)");
  }
}

TEST(UserPathEditor, ContainsComparesByteForByte) {
  // An unset PATH contains nothing.
  EXPECT_FALSE(UserPathEditor::Contains(std::nullopt, kFolder));
  // A value that is only a blank is not an entry equal to the folder.
  EXPECT_FALSE(UserPathEditor::Contains(" ", kFolder));
  // A blank folder is never reported as present.
  EXPECT_FALSE(UserPathEditor::Contains("/opt/a", " "));
  EXPECT_TRUE(UserPathEditor::Contains("/opt/a:/opt/b", "/opt/b"));
  // Each near spelling of "/opt/b" (trailing slash, quotes, leading space, trailing backslash,
  // extra trailing bytes) is a separate entry and does not match.
  for (const char* other : {"/opt/b/", "\"/opt/b\"", " /opt/b", "/opt/b\\", "/opt/b\xC2\xA0"})
    EXPECT_FALSE(UserPathEditor::Contains(std::string("/opt/a:") + other, "/opt/b")) << other;
}

// Linux folder names are case-sensitive: /x/Work and /x/work are two folders.
TEST(UserPathEditor, FoldersDifferingOnlyInCaseAreTwoEntries) {
  struct Case {
    std::string value;
    std::string folder;
    bool contains;
    std::string added;
    std::string removed;
  };
  // Each row checks all three functions on the same input. In the last row, removing "/x/Work"
  // keeps "/x/work", and Add leaves the value untouched because the exact spelling is there.
  const Case cases[] = {
      {"/x/work", "/x/Work", false, "/x/work:/x/Work", "/x/work"},
      {"/x/Work:/opt/a", "/x/work", false, "/x/Work:/opt/a:/x/work", "/x/Work:/opt/a"},
      {"\"/HOME/U/.LOCAL/BIN/\"", kFolder, false, "\"/HOME/U/.LOCAL/BIN/\":/home/u/.local/bin",
       "\"/HOME/U/.LOCAL/BIN/\""},
      {"/x/Work:/x/work", "/x/Work", true, "/x/Work:/x/work", "/x/work"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UserPathEditor::Contains(c.value, c.folder), c.contains) << c.value << " ? " << c.folder;
    EXPECT_EQ(UserPathEditor::Add(c.value, c.folder), c.added) << c.value << " + " << c.folder;
    EXPECT_EQ(UserPathEditor::Remove(c.value, c.folder), c.removed) << c.value << " - " << c.folder;
  }
}

}  // namespace
}  // namespace zorv
