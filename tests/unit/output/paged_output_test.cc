/*
 * Checks the paged list output: text cut to one line, thousands grouped, a cell style picked from
 * the column key, a table written with its footer, next-page hint and filter advice, and the JSON
 * page document. Page builds a PagedResult of Task items standing in for one page of results.
 * Write renders it through WriteTable on a 120-column console, and Tail takes its last lines so
 * footer checks can match exactly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/output/paged_output.h"

namespace zorv {
namespace {

TEST(PagedOutputCut, FlattensLineBreaksAndShortensLongTexts) {
  struct Case {
    std::string text;
    int maximum;
    std::string expected;
  };
  const std::string fifty(50, 'x');
  // Every break form becomes one space. A maximum of 0 or 3 leaves the text whole. Over the
  // maximum, the text keeps maximum minus 3 characters plus '...': 'line break text' at 8 keeps
  // 'line ' plus the dots.
  const Case cases[] = {
      {"a\r\nb\nc\rd", 0, "a b c d"},
      {"a\xe2\x80\xa8" "b\xc2\x85" "c", 0, "a b c"},
      {fifty, 40, std::string(37, 'x') + "..."},
      {fifty, 50, fifty},
      {fifty, 3, fifty},
      {fifty, 0, fifty},
      {"abcd", 4, "abcd"},
      {"abcde", 4, "a..."},
      {"line\nbreak text", 8, "line ..."},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", 4, "\xc3\xa9..."},  // characters, not bytes
  };
  for (const auto& c : cases) EXPECT_EQ(PagedOutput::Cut(c.text, c.maximum), c.expected) << c.text;
}

TEST(PagedOutputFormat, GroupsThousandsWithCommas) {
  const std::pair<long long, std::string> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1,000"}, {12345, "12,345"}, {1234567, "1,234,567"},
      {2147483647, "2,147,483,647"}, {-1234, "-1,234"},
  };
  for (const auto& [number, expected] : cases) EXPECT_EQ(PagedOutput::Format(number), expected);
}

TEST(PagedOutputStyleOf, StylesByExactKey) {
  const std::pair<std::string, CellStyle> cases[] = {
      {"number", CellStyle::Teal()}, {"name", CellStyle::Bold()},     {"exception", CellStyle::Bold()},
      {"id", CellStyle::Grey()},     {"Number", CellStyle::Plain()},  {"status", CellStyle::Plain()},
  };
  for (const auto& [key, style] : cases) EXPECT_EQ(PagedOutput::StyleOf(key), style) << key;
}

struct Task {
  std::optional<std::string> id;
  int number;
  std::string name;
};

std::vector<Column<Task>> Columns() {
  // The number column is built by hand with its text and JSON functions. The name column comes
  // from Create under the key 'closed-in', which becomes the JSON item key.
  Column<Task> number;
  number.Key = "number";
  number.Header = "#";
  number.Text = [](const Task& t) { return "T" + std::to_string(t.number); };
  number.Json = [](const Task& t) { return Json(t.number); };
  // The maximum of 40 later cuts a long name to 37 characters plus an ellipsis.
  return {number, Column<Task>::Create("closed-in", "Name", [](const Task& t) { return t.name; }, true, 40)};
}

PagedResult<Task> Page(int count, int first_number, std::optional<int> total, int page, int limit = 30) {
  PagedResult<Task> result{{}, total, page, limit};
  // Ids run from id-0 and numbers from first_number. The limit defaults to 30, which decides
  // whether an unknown total still shows a next page.
  for (int i = 0; i < count; ++i) result.Items.push_back({"id-" + std::to_string(i), first_number + i, "Task name"});
  return result;
}

std::string Write(const PagedResult<Task>& page, bool colors = false) {
  std::ostringstream out;
  // The last two arguments are the next-page command and the filter list quoted in the advice.
  PagedOutput::WriteTable(RichTables::CreateConsole(out, Palette(colors), 120), page, Columns(), "tasks",
                          "zorv tasks list --page 3", "--status, --developer, --since, --search");
  return out.str();
}

std::string Tail(const std::string& text, size_t lines) {
  size_t pos = text.size() - 1;
  // Starts at the final newline and walks back one newline per line, so the result is the last
  // `lines` lines. For 2 lines, that is the blank line and the footer.
  for (size_t n = 0; n < lines && pos != std::string::npos && pos > 0; ++n) pos = text.rfind('\n', pos - 1);
  return text.substr(pos + 1);
}

TEST(PagedOutputWriteTable, EmptyPagesWriteOneLine) {
  // An empty page past a nonzero total names the total, grouped, and asks for a lower page. A zero
  // or unknown total gives only 'No tasks found.'
  EXPECT_EQ(Write(Page(0, 0, 45, 2)), "No tasks on page 2. There are 45; use a lower --page.\n");
  EXPECT_EQ(Write(Page(0, 0, 4500, 200)), "No tasks on page 200. There are 4,500; use a lower --page.\n");
  EXPECT_EQ(Write(Page(0, 0, 0, 1)), "No tasks found.\n");
  EXPECT_EQ(Write(Page(0, 0, 0, 2)), "No tasks found.\n");
  EXPECT_EQ(Write(Page(0, 0, std::nullopt, 3)), "No tasks found.\n");
}

TEST(PagedOutputWriteTable, FooterHintAndAdvice) {
  // Thirty items from 31 on page 2 give the range 31-60. Since 60 is below 1,234, the next-page
  // line and the advice follow.
  const std::string middle = Write(Page(30, 31, 1234, 2));
  EXPECT_EQ(Tail(middle, 4),
            "\nShowing 31-60 of 1,234 tasks.\n"
            "Next page: zorv tasks list --page 3\n"
            "Large results cost time and resources: narrow the list with a filter (--status, --developer, --since, "
            "--search) instead of paging through everything.\n");
  EXPECT_NE(middle.find("T31"), std::string::npos);
  EXPECT_NE(middle.find("T60"), std::string::npos);

  // The range reaches the total of 74, so there is neither a hint nor advice.
  EXPECT_EQ(Tail(Write(Page(14, 61, 74, 3)), 2), "\nShowing 61-74 of 74 tasks.\n");
  // With an unknown total, a full page of 30 still offers a next page, while 5 items under the
  // limit do not.
  EXPECT_EQ(Tail(Write(Page(30, 1, std::nullopt, 1)), 4).substr(0, 22), "\nShowing 1-30 tasks.\nN");
  EXPECT_EQ(Tail(Write(Page(5, 1, std::nullopt, 1)), 2), "\nShowing 1-5 tasks.\n");

  const std::string coloured = Write(Page(30, 31, 1234, 2), true);
  EXPECT_EQ(Tail(coloured, 4),
            "\n\x1b[90mShowing 31-60 of 1,234 tasks.\x1b[0m\n"
            "\x1b[90mNext page:\x1b[0m \x1b[36mzorv tasks list --page 3\x1b[0m\n"
            "\x1b[90mLarge results cost time and resources: narrow the list with a filter (--status, --developer, "
            "--since, --search) instead of paging through everything.\x1b[0m\n");
}

TEST(PagedOutputWriteTable, CellsAreCutStyledAndFramed) {
  PagedResult<Task> page = Page(1, 7, 1, 1);
  // The name is flattened, then cut to the column's 40, so 'second line' falls off. An empty hint
  // writes no next-page line.
  page.Items[0].name = std::string(50, 'n') + "\nsecond line";
  std::ostringstream out;
  PagedOutput::WriteTable(RichTables::CreateConsole(out, Palette(true), 120), page, Columns(), "tasks", "", "");
  const std::string table = out.str();
  EXPECT_NE(table.find("\x1b[36mT7\x1b[0m"), std::string::npos);
  EXPECT_NE(table.find(std::string(37, 'n') + "..."), std::string::npos);
  EXPECT_EQ(table.find("second"), std::string::npos);
  EXPECT_NE(table.find("\x1b[1mName\x1b[0m"), std::string::npos);
  EXPECT_EQ(table.find("Next page:"), std::string::npos);
}

TEST(PagedOutputWriteTable, NumberPriorityAndIdNeverWrap) {
  std::vector<Column<Task>> columns;
  // All four columns show the same text with a maximum of 0, so only the key can decide whether a
  // column wraps.
  for (const char* key : {"number", "priority", "id", "title"})
    columns.push_back(Column<Task>::Create(key, key, [](const Task& t) { return t.name; }, true, 0));
  PagedResult<Task> page = Page(1, 1, 1, 1);
  page.Items[0].name = "needs attention soon";
  std::ostringstream out;
  PagedOutput::WriteTable(RichTables::CreateConsole(out, Palette(false), 80), page, columns, "tasks", "", "");
  size_t whole = 0;
  // Counts how many times the full phrase appears on one line.
  for (size_t at = 0; (at = out.str().find("needs attention soon", at)) != std::string::npos; ++at) ++whole;
  EXPECT_EQ(whole, 3u) << out.str();  // the title column wraps, the three others keep the text on one line
}

TEST(PagedOutputWriteTable, NextPageHintIsScrubbed) {
  std::ostringstream out;
  PagedOutput::WriteTable(RichTables::CreateConsole(out, Palette(false), 120), Page(30, 1, 100, 1), Columns(),
                          "tasks", "zorv tasks list --search '\x1b]0;x\x07' --page 2", "--status");
  // The hint's escape and bell bytes must not reach the output. The expected line shows each one
  // replaced by the Unicode replacement character.
  EXPECT_EQ(out.str().find('\x1b'), std::string::npos);
  EXPECT_EQ(out.str().find('\x07'), std::string::npos);
  EXPECT_NE(out.str().find("Next page: zorv tasks list --search '\xef\xbf\xbd]0;x\xef\xbf\xbd' --page 2\n"),
            std::string::npos);
}

TEST(PagedOutputToJson, WritesThePageDocument) {
  PagedResult<Task> page = Page(2, 5, std::nullopt, 1, 2);
  // With no id and an empty name, both come out as JSON null.
  page.Items[1].id.reset();
  page.Items[1].name = "";
  const auto id = [](const Task& t) { return t.id; };
  // Two items at a limit of 2 with an unknown total give hasMore true. Each item lists its id
  // first, then the columns' keys.
  EXPECT_EQ(json::Document(PagedOutput::ToJson(page, Columns(), id, {})),
            "{\n"
            "  \"total\": null,\n"
            "  \"page\": 1,\n"
            "  \"limit\": 2,\n"
            "  \"hasMore\": true,\n"
            "  \"warnings\": [],\n"
            "  \"items\": [\n"
            "    {\n"
            "      \"id\": \"id-0\",\n"
            "      \"number\": 5,\n"
            "      \"closed-in\": \"Task name\"\n"
            "    },\n"
            "    {\n"
            "      \"id\": null,\n"
            "      \"number\": 6,\n"
            "      \"closed-in\": null\n"
            "    }\n"
            "  ]\n"
            "}\n");

  // A total of 45 with no items on page 2 gives hasMore false, and warnings are kept in order.
  const Json with_total = PagedOutput::ToJson(Page(0, 0, 45, 2), Columns(), id, {"first", "second"});
  EXPECT_EQ(with_total["total"], 45);
  EXPECT_EQ(with_total["hasMore"], false);
  EXPECT_EQ(with_total["warnings"], Json::array({"first", "second"}));
  EXPECT_EQ(with_total["items"], Json::array());
}

}  // namespace
}  // namespace zorv
