/*
 * Tests ListOptions: registering --limit, --page, --sort and --columns on a Command, reading the
 * parsed values into a ListRequest, quoting tokens for a POSIX shell, and building the command
 * line for the next page. The fixture builds a root Command with a global --json flag and a "list"
 * subcommand, parses arguments through the root, and then asks the ListOptions for the request,
 * once in text mode and once in JSON mode. A QueryException from Read carries the usage message.
 * ShellWords runs a generated line through a real /bin/sh or /bin/bash, so the quoting is proven
 * by the words a shell actually passes on, not by string comparison alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "cli/list/list_options.h"
#include "core/errors.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// A root with --json and a "list" command carrying the list options, as a list command builds them.
class ListOptionsTest : public ::testing::Test {
 protected:
  // Each call replaces the whole command tree and the ListOptions. With paging_only, only --limit
  // and --page are added. Otherwise the two lists passed in, sortable fields and columns, end up
  // in the help texts of --sort and --columns.
  void Build(bool paging_only) {
    root_ = std::make_unique<Command>("zorv", "root");
    root_->AddGlobalFlag("--json", "JSON");
    list_ = root_->AddCommand("list", "List things.");
    options_ = paging_only ? ListOptions::AddPagingTo(*list_) : ListOptions::AddTo(*list_, "number, name", "number, name, id");
  }

  ListRequest Read(std::vector<std::string> args, bool json) {
    // Builds the full option set only when no test built a tree first.
    if (!root_) Build(false);
    // The root only reaches the list options through the "list" subcommand, so it goes first.
    args.insert(args.begin(), "list");
    // The vector form of parse takes the arguments last-first, so they are handed over reversed.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    root_->parse(reversed);
    return options_.Read(json);
  }

  // Returns the message of a QueryException, or "(no failure)" when Read succeeds. Any other
  // exception propagates and fails the test.
  std::string ReadFailure(const std::vector<std::string>& args, bool json) {
    try {
      Read(args, json);
    } catch (const QueryException& e) {
      return e.what();
    }
    return "(no failure)";
  }

  // root_ owns the command tree, and list_ points into it, so list_ is only valid until the next
  // Build.
  std::unique_ptr<Command> root_;
  Command* list_ = nullptr;
  ListOptions options_;
};

TEST_F(ListOptionsTest, LimitsAndClampingWarnings) {
  struct Case {
    std::vector<std::string> args;
    bool json;
    int take;
    std::vector<std::string> warnings;
  };
  // Text mode defaults to 30 rows and caps at 100; JSON mode defaults to 100 and caps at 1000. A
  // larger request is clamped to the cap and produces exactly one warning that names the requested
  // and capped values. The --limit=N form behaves the same as the two-token form.
  const Case cases[] = {
      {{}, false, 30, {}},
      {{}, true, 100, {}},
      {{"--limit", "100"}, false, 100, {}},
      {{"--limit", "101"}, false, 100,
       {"--limit 101 is more than the maximum of 100; showing 100 rows per page. Filter the list or use --page "
        "instead."}},
      {{"--limit", "1000"}, true, 1000, {}},
      {{"--limit", "1001"}, true, 1000,
       {"--limit 1001 is more than the maximum of 1000 for --json; showing 1000 rows per page. Filter the list or "
        "use --page instead."}},
      {{"--limit=5000"}, true, 1000,
       {"--limit 5000 is more than the maximum of 1000 for --json; showing 1000 rows per page. Filter the list or "
        "use --page instead."}},
  };
  for (const auto& c : cases) {
    // A fresh tree for each case, so values parsed in one case do not carry over.
    Build(false);
    const ListRequest request = Read(c.args, c.json);
    // The last argument and the mode label any failure.
    const std::string label = (c.args.empty() ? "(none)" : c.args.back()) + (c.json ? " json" : " text");
    EXPECT_EQ(request.Limit.Take, c.take) << label;
    // The page request takes the same row count as the limit.
    EXPECT_EQ(request.Page.Take, c.take) << label;
    EXPECT_EQ(request.Warnings, c.warnings) << label;
  }
}

TEST_F(ListOptionsTest, PagesAndFailuresLimitFirst) {
  struct Case {
    std::vector<std::string> args;
    std::string failure;  // empty: expect page 3, skip 60
  };
  // A valid --page 3 with the default 30 rows skips (3 - 1) * 30 = 60 rows. An invalid --limit is
  // reported ahead of an invalid --page, whatever their order. With --limit 100, page 21474838
  // would skip 21474837 * 100 = 2147483700 rows, just over 2147483647, the largest 32-bit signed
  // value.
  const Case cases[] = {
      {{"--page", "3"}, ""},
      {{"--page", "0"}, "--page must be at least 1."},
      {{"--limit", "0"}, "--limit must be at least 1."},
      {{"--limit", "-5"}, "--limit must be at least 1."},
      {{"--limit", "0", "--page", "0"}, "--limit must be at least 1."},
      {{"--page", "0", "--limit", "0"}, "--limit must be at least 1."},
      {{"--limit", "100", "--page", "21474838"}, "--page is too large."},
  };
  for (const auto& c : cases) {
    Build(false);
    if (c.failure.empty()) {
      const ListRequest request = Read(c.args, false);
      // PageRequest holds the page, rows per page and rows skipped, as the paging-only case below
      // also shows: page 2 of 10 rows skips 10.
      EXPECT_EQ(request.Page, (PageRequest{3, 30, 60}));
    } else {
      EXPECT_EQ(ReadFailure(c.args, false), c.failure);
    }
  }
}

TEST_F(ListOptionsTest, SortAndColumnsAsGiven) {
  Build(false);
  // Repeated --sort values stay separate and in the order given. The --columns text is kept
  // exactly as typed, not parsed.
  ListRequest request = Read({"--sort", "name", "--sort", "number:desc", "--columns", "+id, name"}, false);
  EXPECT_EQ(request.Sort, (std::vector<std::string>{"name", "number:desc"}));
  EXPECT_EQ(request.Columns, "+id, name");

  Build(false);
  // With no options, Sort is empty, Columns is unset and Limit.Requested is unset, even though
  // Take still gets its default.
  request = Read({}, false);
  EXPECT_TRUE(request.Sort.empty());
  EXPECT_FALSE(request.Columns.has_value());
  EXPECT_FALSE(request.Limit.Requested.has_value());
}

TEST_F(ListOptionsTest, PagingOnlyAddsLimitAndPage) {
  Build(true);
  std::vector<std::string> names;
  // The global --json flag from the root is listed after the list's own options.
  for (const CLI::Option* option : list_->OptionsInOrder()) names.push_back(option->get_name());
  EXPECT_EQ(names, (std::vector<std::string>{"--limit", "--page", "--json"}));
  const ListRequest request = Read({"--limit", "10", "--page", "2"}, false);
  EXPECT_EQ(request.Page, (PageRequest{2, 10, 10}));
  EXPECT_TRUE(request.Sort.empty());
  EXPECT_FALSE(request.Columns.has_value());
}

TEST_F(ListOptionsTest, OptionsInOrderWithTheirHelpTexts) {
  Build(false);
  std::vector<std::pair<std::string, std::string>> options;
  for (const CLI::Option* option : list_->OptionsInOrder())
    options.emplace_back(option->get_name(), option->get_description());
  // Five options in order: --limit, --page, --sort, --columns and the inherited --json. The field
  // and column lists given to AddTo are appended to the --sort and --columns help texts.
  ASSERT_EQ(options.size(), 5u);
  EXPECT_EQ(options[0], std::make_pair(std::string("--limit"),
                                       std::string("Rows per page. Text: default 30, at most 100. --json: default "
                                                   "100, at most 1000. Prefer filters over large pages.")));
  EXPECT_EQ(options[1], std::make_pair(std::string("--page"), std::string("Page to show, starting at 1.")));
  EXPECT_EQ(options[2], std::make_pair(std::string("--sort"),
                                       std::string("Sort by a field, 'field:desc' for descending; can be repeated. "
                                                   "Fields: number, name.")));
  EXPECT_EQ(options[3],
            std::make_pair(std::string("--columns"),
                           std::string("Columns to show: a comma separated list, '+name,name' to add to the default "
                                       "columns, or 'all'. Columns: number, name, id.")));
  // --sort can be repeated, so it is registered as a list of texts.
  EXPECT_EQ(Command::KindOf(list_->OptionsInOrder()[2]), ValueKind::TextList);
}

TEST(ListOptionsQuote, QuotesForAPosixShell) {
  struct Case {
    std::string token;
    std::string expected;
  };
  // Tokens made only of letters, digits and + / : . _ - @ = , pass bare. Anything else is
  // single-quoted, with an embedded quote written as '\'', and the empty token becomes ''. Tokens
  // holding control bytes or other bytes that must not reach a terminal raw are rebuilt by printf
  // from octal escapes. Inside that format, '%' and '\' are doubled, a leading '-' becomes \055 so
  // printf does not read it as an option, and a single quote becomes \047. Valid UTF-8 bytes stay
  // raw in the format, while the bytes of the "\xff\xc2\x85" case and the three-byte sequence
  // before "evil" become octal. Command substitution strips trailing newlines, so trailing line
  // breaks are each written as ${nl%_} outside the printf, while inner ones stay as \012.
  const Case cases[] = {
      {"tasks", "tasks"},
      {"--status=open,closed", "--status=open,closed"},
      {"a+b/c:d.e_f-1@x", "a+b/c:d.e_f-1@x"},
      {"", "''"},
      {"@me", "'@me'"},
      {"In Progress", "'In Progress'"},
      {"it's", "'it'\\''s'"},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
      {"$HOME", "'$HOME'"},
      {"a;b", "'a;b'"},
      {"*", "'*'"},
      {"~", "'~'"},
      // What a terminal must not get raw is rebuilt by printf from octal escapes.
      {"a\tb", "\"$(printf 'a\\011b')\""},
      {"{\r\n}", "\"$(printf '{\\015\\012}')\""},
      {"\xe2\x80\xae" "evil", "\"$(printf '\\342\\200\\256evil')\""},
      {"-it's 100%\\\x1b", "\"$(printf '\\055it\\047s 100%%\\\\\\033')\""},
      {"\xff\xc2\x85", "\"$(printf '\\377\\302\\205')\""},
      {"caf\xc3\xa9\x01", "\"$(printf 'caf\xc3\xa9\\001')\""},
      {"a\nb\n\n", "\"$(printf 'a\\012b')${nl%_}${nl%_}\""},
      {"\n", "\"${nl%_}\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ListOptions::Quote(c.token), c.expected) << c.token;
}

// A ParseResult with only its tokens set, which is the part of it that NextPageCommand reads.
ParseResult WithTokens(std::vector<std::string> tokens) {
  ParseResult result;
  result.tokens = std::move(tokens);
  return result;
}

TEST(ListOptionsNextPage, KeepsTokensAndReplacesThePage) {
  using Replaced = std::optional<ListOptions::ReplacedValue>;
  struct Case {
    std::vector<std::string> tokens;
    Replaced replaced;
    std::string expected;
  };
  // The line starts with "zorv", then the tokens in their order, each quoted as Quote does. Any
  // --page N or --page=N is dropped and "--page <next>" is appended at the end; "--pages" is a
  // different option and stays. With a replaced value, a "-" that follows the named option is
  // swapped for the given text. In the --name=- form the whole token is rebuilt and quoted. A "-"
  // after any other option stays as it is.
  const Case cases[] = {
      {{"tasks", "list", "--status", "In Progress", "--limit", "50", "--page", "2", "--json"},
       std::nullopt,
       "zorv tasks list --status 'In Progress' --limit 50 --json --page 3"},
      {{"tasks", "list", "--page=2", "--developer", "@me"}, std::nullopt, "zorv tasks list --developer '@me' --page 3"},
      {{"tasks", "list", "--pages"}, std::nullopt, "zorv tasks list --pages --page 3"},
      {{"errors", "list", "--filter-json", "-"},
       Replaced({"--filter-json", "{\"Status\": 'New'}"}),
       "zorv errors list --filter-json '{\"Status\": '\\''New'\\''}' --page 3"},
      {{"errors", "list", "--filter-json=-"},
       Replaced({"--filter-json", "{\"a\": 1}"}),
       "zorv errors list '--filter-json={\"a\": 1}' --page 3"},
      {{"errors", "list", "--search", "-"},
       Replaced({"--filter-json", "{}"}),
       "zorv errors list --search - --page 3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListOptions::NextPageCommand(WithTokens(c.tokens), 3, c.replaced), c.expected);
}

// What a POSIX shell makes of a command line: the words it passes to zorv, split by NUL.
std::vector<std::string> ShellWords(const std::string& shell, const std::string& line) {
  // Inside the shell, zorv is a function that prints each argument followed by a NUL, so the words
  // can be split back exactly even when they contain newlines.
  const std::string script = "zorv() { printf '%s\\0' \"$@\"; }; " + line;
  std::string quoted = "'";
  // The whole script becomes one single-quoted -c argument, with each embedded quote written as
  // '\''.
  for (char ch : script) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  quoted += "'";
  FILE* pipe = popen((shell + " -c " + quoted).c_str(), "r");
  // If popen fails, the empty result makes the comparison fail.
  if (!pipe) return {};
  std::string output;
  char buffer[256];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  // Reads until end of output before closing the pipe.
  pclose(pipe);
  std::vector<std::string> words;
  // Each word ends with a NUL, so splitting at each NUL leaves no trailing piece.
  for (size_t start = 0, end; (end = output.find('\0', start)) != std::string::npos; start = end + 1)
    words.push_back(output.substr(start, end - start));
  return words;
}

TEST(ListOptionsNextPage, PastesBackIntoAPosixShell) {
  // The tokens include quotes, command substitutions, $HOME, a backslash, glob and tilde
  // characters, separators, an empty word, a leading '@', a newline and non-ASCII bytes. The shell
  // must pass every one through unchanged, followed by --page 2.
  const std::vector<std::string> tokens = {
      "tasks", "list", "--search", "it's \"quoted\" $(echo no) `echo no` $HOME \\ * ~ ;|&", "", "@me",
      "line\nbreak", "caf\xc3\xa9", "--json"};
  std::vector<std::string> expected = tokens;
  expected.insert(expected.end(), {"--page", "2"});
  EXPECT_EQ(ShellWords("/bin/sh", ListOptions::NextPageCommand(WithTokens(tokens), 2)), expected);
}

// Controls and bidirectional characters reach zorv byte for byte but never the terminal.
TEST(ListOptionsNextPage, RebuildsHiddenCharactersExactlyWithoutShowingThem) {
  // Values with CR, LF and tab, multibyte sequences, an escape sequence, printf-like text with
  // '%', backslashes and quotes, invalid bytes, and trailing line breaks. One value is only a
  // newline and one is only a tab.
  const std::vector<std::string> values = {
      "{\r\n\t\"name\": \"a\\tb\",\r\n\t\"n\": 1\r\n}",
      "\xe2\x80\xae}\"a\" :\"b\"{\xe2\x81\xa6x\xe2\x81\xa9",
      "-\x1b[2J 100%d \\n \\047 ')\" `x` $(x) \xc2\x85",
      "\xff\xfe\x7f\x01 caf\xc3\xa9",
      "ends with line breaks\r\n\n",
      "\n",
      "\t",
  };
  // Every value is checked under both /bin/sh and /bin/bash.
  for (const std::string shell : {"/bin/sh", "/bin/bash"}) {
    for (const auto& value : values) {
      const std::vector<std::string> tokens = {"errors", "list", "--search", value, "--filter-json", "-"};
      const std::string line =
          ListOptions::NextPageCommand(WithTokens(tokens), 2, ListOptions::ReplacedValue{"--filter-json", value});
      // No raw newline or tab may appear, so the line pastes as a single line.
      EXPECT_EQ(line.find_first_of("\n\t"), std::string::npos) << line;
      // ForTerminal would change anything unfit for a terminal, so getting the line back unchanged
      // means none of it is printed raw.
      EXPECT_EQ(utf8::ForTerminal(line), line) << "a character the terminal must not get raw: " << line;
      // The "-" after --filter-json comes back as the value itself, and --page 2 comes last.
      const std::vector<std::string> expected = {"errors", "list", "--search", value, "--filter-json", value,
                                                 "--page", "2"};
      EXPECT_EQ(ShellWords(shell, line), expected) << shell << ": " << line;
    }
  }
}

}  // namespace
}  // namespace zorv
