/*
 * Checks how help text is coloured and laid out. Colorize wraps section headings, and the names of
 * Usage and Options entries, in escape sequences, and leaves description text plain. With a
 * disabled palette it returns the text unchanged. Render builds the Description, Usage, Arguments,
 * Options and Commands sections from a command tree and wraps long descriptions under their column
 * for a given width.
 */
#include "cli/help.h"

#include <gtest/gtest.h>

#include "cli/command.h"

namespace zorv {
namespace {

// Palette built with true; every expected coloured string below assumes it, while
// Palette::Disabled() is the plain case.
const Palette kOn(true);

TEST(HelpColouring, HeadingsEntriesAndUsage) {
  const std::string help =
      "Description:\n  Does things.\n\nUsage:\n  zorv list [options]\n\nOptions:\n"
      "  --json  Write JSON.\n             continued description\n  -?, -h, --help  Show help\n";
  // Headings, the usage line and each entry name are wrapped; descriptions, including the indented
  // continuation line, are untouched.
  const std::string expected =
      "\x1b[1mDescription:\x1b[0m\n  Does things.\n\n\x1b[1mUsage:\x1b[0m\n  \x1b[36mzorv list [options]\x1b[0m\n\n"
      "\x1b[1mOptions:\x1b[0m\n  \x1b[36m--json\x1b[0m  Write JSON.\n             continued description\n"
      "  \x1b[36m-?, -h, --help\x1b[0m  Show help\n";
  EXPECT_EQ(HelpSupport::Colorize(help, kOn), expected);
  EXPECT_EQ(HelpSupport::Colorize(help, Palette::Disabled()), help);
}

TEST(HelpColouring, EntryEdgeCases) {
  // A name followed by a single space, or no double space at all, stays plain.
  EXPECT_EQ(HelpSupport::ColorizeEntry("  --json Write", "Options:", kOn), "  --json Write");
  EXPECT_EQ(HelpSupport::ColorizeEntry("  --json", "Options:", kOn), "  --json");
  // The same shape under Description is prose, not an entry, so whether a line is coloured depends
  // on the heading passed in.
  EXPECT_EQ(HelpSupport::ColorizeEntry("  text  more", "Description:", kOn), "  text  more");
  // CR LF line ends keep their CR after the colour.
  EXPECT_EQ(HelpSupport::Colorize("Options:\r\n  --a  b\r\n", kOn),
            "\x1b[1mOptions:\x1b[0m\r\n  \x1b[36m--a\x1b[0m  b\r\n");
}

TEST(HelpRendering, SectionsOfALeafCommand) {
  Command root("zorv", "Root.");
  root.AddGlobalFlag("--json", "Write JSON.");
  Command* config = root.AddCommand("config", "Settings.");
  Command* set = config->AddCommand("set", "Store a setting.");
  set->AddArgument("key", "Name of the setting.");
  set->AddInt("--limit", "Rows per page.");
  // The options column is padded to the widest name, "--limit <limit>", so "--json" and the help
  // entry line up with it; the root's global flag comes after the command's own option.
  EXPECT_EQ(HelpSupport::Render(*set, 0),
            "Description:\n  Store a setting.\n\n"
            "Usage:\n  zorv config set <key> [options]\n\n"
            "Arguments:\n  <key>  Name of the setting.\n\n"
            "Options:\n  --limit <limit>  Rows per page.\n  --json           Write JSON.\n"
            "  -?, -h, --help   Show help and usage information\n\n");
  // The parent lists its subcommand together with that subcommand's argument.
  EXPECT_NE(HelpSupport::Render(*config, 0).find("Commands:\n  set <key>  Store a setting.\n"), std::string::npos);
}

TEST(HelpRendering, WrapsLongDescriptionsUnderTheirColumn) {
  Command root("zorv", "Root.");
  root.AddFlag("--long", "one two three four five six seven eight nine ten eleven twelve");
  std::string help = HelpSupport::Render(root, 40);
  // The description column within its line is the offset of the first description word minus the
  // start of its line.
  const size_t column = help.find("one two");
  const size_t column_in_line = column - help.rfind('\n', column) - 1;
  int continuations = 0;
  for (size_t start = 0, end; (end = help.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = help.substr(start, end - start);
    EXPECT_LE(line.size(), 40u) << line;
    // Lines that begin with three spaces are continuations of the wrapped description, and each
    // must start exactly at that column.
    if (line.rfind("   ", 0) == 0) {
      ++continuations;
      EXPECT_EQ(line.find_first_not_of(' '), column_in_line) << "continuation under the column: " << line;
    }
  }
  // Twelve words at width 40 cannot fit on one line plus a single continuation, so at least two
  // continuations show the wrapping repeats.
  EXPECT_GE(continuations, 2);
}

}  // namespace
}  // namespace zorv
