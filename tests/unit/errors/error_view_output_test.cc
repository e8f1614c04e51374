/*
 * Tests the error detail view in three steps. ErrorsViewFlow::Prepare turns the command options
 * into an entry limit, a hide-empty flag and warnings, or throws a QueryException.
 * ErrorDetailOutput::Write renders a text page, and ErrorDetailOutput::ToJson builds the JSON
 * document. Sample supplies one filled error, and Page chains Prepare and Write the way the
 * command does. Has and Keys reduce the output to substring and key-order checks.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/errors/error_detail_output.h"
#include "cli/errors/errors_view_flow.h"
#include "core/errors.h"
#include "core/errors/error_detail_columns.h"

namespace zorv {
namespace {

using Fields = std::vector<Column<ErrorDetail>>;

// Only some fields are filled, so the page test can expect the memo, dates, comments and history
// sections to be absent. ReportCount is 50 while only 3 reports are loaded, which gives the
// heading "Reports (last 3 of 50)".
ErrorDetail Sample() {
  ErrorDetail error;
  error.Id = Guid::Parse("e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c");
  error.Number = 90;
  error.Status = "In progress";
  error.Type = "Exception";
  error.Priority = 2;
  error.Developers = {"Dev One", "Dev Two"};
  error.Creator = "Ann Example";
  error.ReportCount = 50;
  error.Exception = "NullReferenceException: Object reference not set\nat Login.Run()";
  error.StackTrace = "at Login.Run()\nat Main()";
  error.TaskId = Guid::Parse("9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d");
  error.TaskNumber = 10211;
  error.TaskName = "Fix the login";
  // Report numbers become 1200, 1201 and 1202. Id and time stay nullopt, and the JSON test expects
  // them as null.
  for (int i = 0; i < 3; ++i)
    error.Reports.push_back({std::nullopt, 1200 + i, std::nullopt, "ann", "Cu17 - Acme", "5.2", "Object reference"});
  // The 81 characters are one more than the page keeps whole, so it prints 77 'm' plus "..." (80
  // in all), while the 80-character message on the next line stays uncut.
  error.Reports[0].Message = std::string(81, 'm');
  error.Reports[1].Message = std::string(80, 'n');
  return error;
}

// There is no history limit and json is false, so Prepare applies the text defaults. Its warnings
// are dropped. The disabled palette and the width of 120 keep colour codes out of the text, so the
// substring checks match.
std::string Page(const ErrorDetail& error, const std::optional<std::string>& fields, int max_lines = 60) {
  std::vector<std::string> warnings;
  auto input = ErrorsViewFlow::Prepare(fields, std::nullopt, max_lines, false, warnings);
  std::ostringstream out;
  ErrorDetailOutput::Write(out, Palette::Disabled(), 120, error, input.Fields, input.MaxLines, input.HideEmpty);
  return out.str();
}

// The keys are joined with commas in the order the Json iterator yields them. The expected strings
// below are not alphabetical, so they pin the order in which ToJson inserts keys.
std::string Keys(const Json& document) {
  std::string keys;
  for (auto it = document.begin(); it != document.end(); ++it) keys += (keys.empty() ? "" : ",") + it.key();
  return keys;
}

bool Has(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

// The default entry limit is 30 for text and 100 for JSON. A larger explicit limit is clamped to
// 100 or 1000 with a warning. No field list, or "all" with any case and spaces, hides empty
// sections, as does "+history". A plain list such as "memo" shows them. A limit of 0, max_lines
// below 0, an unknown name or an empty list is a usage error.
TEST(ErrorViewPrepare, LimitsLinesAndEmptySections) {
  struct Case {
    std::optional<std::string> fields;
    std::optional<int> limit;
    int max_lines;
    bool json;
    std::string outcome;  // take, hide-empty and warnings, or the usage error
  } cases[] = {
      {std::nullopt, std::nullopt, 60, false, "30 hide"},
      {std::nullopt, std::nullopt, 60, true, "100 hide"},
      {"+history", 100, 0, false, "100 hide"},
      {" ALL ", std::nullopt, 60, false, "30 hide"},
      {"memo", std::nullopt, 60, false, "30 show"},
      {std::nullopt, 150, 60, false,
       "100 hide --history-limit 150 is more than the maximum of 100; showing the last 100 entries."},
      {std::nullopt, 1500, 60, true,
       "1000 hide --history-limit 1500 is more than the maximum of 1000 for --json; showing the last 1000 entries."},
      {std::nullopt, 0, 60, false, "usage: --history-limit must be at least 1."},
      {std::nullopt, 5, -1, false, "usage: --max-lines must be 0 (no limit) or more."},
      {"memo,nope", 5, 60, false,
       "usage: Unknown field 'nope'. Known: status, type, priority, dev-priority, component, developer, creator, "
       "report-count, created, modified, fixed-in, implement-in, task, url, id, exception, stacktrace, fix-comment, "
       "memo, comments, reports, history."},
      {",", 5, 60, false, "usage: --fields needs at least one field name."},
  };
  // Each case folds into one string: either the entry limit, " hide" or " show", and the warnings
  // joined by spaces, or "usage: " and the exception text. Successes and failures then compare
  // alike.
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    std::string outcome;
    try {
      auto input = ErrorsViewFlow::Prepare(c.fields, c.limit, c.max_lines, c.json, warnings);
      outcome = std::to_string(input.EntryLimit) + (input.HideEmpty ? " hide" : " show");
      for (const auto& w : warnings) outcome += " " + w;
    } catch (const QueryException& e) {
      outcome = std::string("usage: ") + e.what();
    }
    // The field option, or "-" when absent, marks which row failed.
    EXPECT_EQ(outcome, c.outcome) << c.fields.value_or("-");
  }
}

// The title line is "E" with the number, two spaces and the first line of the exception. The
// Status, People and Details groups appear only because Sample fills them.
TEST(ErrorViewPage, DefaultFieldsShowFilledGroupsAndNonEmptySections) {
  const std::string page = Page(Sample(), std::nullopt);
  EXPECT_TRUE(Has(page, "E90  NullReferenceException: Object reference not set")) << page;
  for (const std::string& part : std::vector<std::string>{"Status", "In progress", "People", "Dev One", "Dev Two", "Ann Example", "Details",
                           "T10211 - Fix the login", "Exception", "Stack trace", "at Main()", "Reports (last 3 of 50)",
                           "R1200", "Cu17 - Acme", std::string(77, 'm') + "...", std::string(80, 'n')})
    EXPECT_TRUE(Has(page, part)) << part << "\n" << page;
  // Empty content and fields that are not chosen by default stay out.
  for (const std::string& part :
       std::vector<std::string>{"Dates", "Memo", "Fix comment", "Comments", "History", "Address", std::string(78, 'm')})
    EXPECT_FALSE(Has(page, part)) << part << "\n" << page;
  EXPECT_EQ(page.find(" \n"), std::string::npos);  // no line ends in spaces
}

// Without a number the title starts with "Error". Explicitly chosen fields show their sections
// even when empty, with placeholder text, and no groups such as Status appear.
TEST(ErrorViewPage, ExplicitFieldsShowEmptySectionsAndNoGroups) {
  ErrorDetail error = Sample();
  error.Number.reset();
  const std::string page = Page(error, "memo,comments");
  EXPECT_TRUE(Has(page, "Error  NullReferenceException")) << page;
  EXPECT_TRUE(Has(page, "Memo")) << page;
  EXPECT_TRUE(Has(page, "No memo.")) << page;
  EXPECT_TRUE(Has(page, "Comments (0)")) << page;
  EXPECT_TRUE(Has(page, "No comments.")) << page;
  EXPECT_FALSE(Has(page, "Status")) << page;

  error.Memo = "line 1\nline 2\nline 3";
  EXPECT_TRUE(Has(Page(error, "memo", 2), "... 1 more line. Use --max-lines 0 to show everything."));
  EXPECT_TRUE(Has(Page(error, "memo", 0), "line 3"));
  EXPECT_TRUE(Has(Page(error, "reports"), "Reports (last 3 of 50)"));
  // Without ReportCount the heading counts only the loaded rows, here 3.
  error.ReportCount.reset();
  EXPECT_TRUE(Has(Page(error, "reports"), "Reports (3)"));
}

// ToJson always starts with id, number and name and ends with warnings, even when the warning list
// is empty. A total such as historyTotal follows its list, and the selected fields appear in
// selection order.
TEST(ErrorViewDocument, KeysInOrderWithTotalsAndWarnings) {
  ErrorDetail error = Sample();
  error.History = {{"Comment", DateTimeOffset::Parse("2026-06-01T10:15:00+02:00"), "Ann", "Looking.", true, false}};
  error.HistoryTotal = 4;
  const auto& all = ErrorDetailColumns::All();
  Json document = ErrorDetailOutput::ToJson(error, all.Select("status,history"), {"one"});
  EXPECT_EQ(Keys(document), "id,number,name,status,history,historyTotal,warnings");
  EXPECT_EQ(document["history"].dump(),
            R"([{"kind":"Comment","time":"2026-06-01T10:15:00.0000000+02:00","author":"Ann","text":"Looking.","public":true}])");
  EXPECT_EQ(document["historyTotal"], 4);
  EXPECT_EQ(document["warnings"].dump(), R"(["one"])");

  document = ErrorDetailOutput::ToJson(error, all.Select("id,status"), {});
  EXPECT_EQ(Keys(document), "id,number,name,status,warnings");
  EXPECT_EQ(document["id"], "e5a6b7c8-d9e0-4f1a-9b2c-3d4e5f6a7b8c");
  EXPECT_EQ(document["name"], "NullReferenceException: Object reference not set");

  // With "all", unset values such as memo and created are written as null. Totals such as
  // commentsTotal appear as 0 even with no comments. The 81-character report message comes through
  // whole.
  document = ErrorDetailOutput::ToJson(error, all.Select("all"), {});
  EXPECT_EQ(document["developer"].dump(), R"(["Dev One","Dev Two"])");
  EXPECT_EQ(document["task"].dump(),
            R"({"id":"9d3b7c1a-2e4f-4a6b-8c0d-1e2f3a4b5c6d","number":10211,"name":"Fix the login"})");
  EXPECT_EQ(document["memo"], nullptr);
  EXPECT_EQ(document["created"], nullptr);
  EXPECT_EQ(document["reports"][0].dump(),
            R"({"id":null,"number":1200,"time":null,"user":"ann","customer":"Cu17 - Acme","version":"5.2","message":")" +
                std::string(81, 'm') + R"("})");
  EXPECT_EQ(document["commentsTotal"], 0);
  // JSON is never cut.
  error.Exception = std::string(201, 'x');
  EXPECT_EQ(ErrorDetailOutput::ToJson(error, all.Select("exception"), {})["exception"], std::string(201, 'x'));
  // Title keeps at most 200 characters: 201 characters become 197 plus "..." for a total of 200.
  EXPECT_EQ(error.Title(), std::string(197, 'x') + "...");
  error.Exception = std::string(200, 'y') + "\r\nmore";
  // Title stops at the first line break, so exactly 200 characters before "\r\n" are kept with no
  // ellipsis.
  EXPECT_EQ(error.Title(), std::string(200, 'y'));
}

}  // namespace
}  // namespace zorv
