/*
 * Tests how the report view flow prepares its input (fields, log limit per mode) and how the
 * detail output renders a report as a text page and as JSON.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/errors/reports/report_detail_output.h"
#include "cli/errors/reports/reports_view_flow.h"
#include "core/errors.h"

namespace zorv {
namespace {

// Renders the text page with no log limit, text mode, colors off and width 120; warnings from
// Prepare are dropped.
std::string Page(const ErrorReportDetail& report, const std::optional<std::string>& fields) {
  std::vector<std::string> warnings;
  auto input = ErrorsReportsViewFlow::Prepare(fields, std::nullopt, 60, false, warnings);
  std::ostringstream out;
  ErrorReportDetailOutput::Write(out, Palette::Disabled(), 120, report, input.Fields, input.MaxLines, input.HideEmpty);
  return out.str();
}

bool Has(const std::string& page, const std::string& part) { return page.find(part) != std::string::npos; }

// The log limit defaults to 30 in text and 100 in JSON. It is capped at 100 in text and 1000 in
// JSON, each time with a warning, and a limit of 0 is a usage error.
TEST(ReportViewOutput, PrepareClampsTheLogLimitPerMode) {
  struct Case {
    std::optional<int> limit;
    bool json;
    int take;
    std::string warning;
  } cases[] = {
      {std::nullopt, false, 30, ""},
      {std::nullopt, true, 100, ""},
      {500, false, 100, "--log-limit 500 is more than the maximum of 100; showing the last 100 log lines."},
      {500, true, 500, ""},
      {5000, true, 1000, "--log-limit 5000 is more than the maximum of 1000 for --json; showing the last 1000 log lines."},
  };
  for (const auto& c : cases) {
    std::vector<std::string> warnings;
    EXPECT_EQ(ErrorsReportsViewFlow::Prepare("+logs", c.limit, 60, c.json, warnings).EntryLimit, c.take);
    EXPECT_EQ(warnings.empty() ? "" : warnings[0], c.warning);
  }
  std::vector<std::string> warnings;
  EXPECT_THROW(ErrorsReportsViewFlow::Prepare(std::nullopt, 0, 60, false, warnings), QueryException);
}

// The report has no number, files or status. Its message is 250 characters plus a second line, and
// it has 3 of 120 log entries.
TEST(ReportViewOutput, ExplicitFieldsShowEmptySectionsAndTheDefaultsLeaveThemOut) {
  ErrorReportDetail report;
  report.Id = *Guid::Parse("f0e1d2c3-b4a5-4968-8776-655443322110");
  report.Message = std::string(250, 'x') + "\nsecond line";
  report.StackTrace = "at Main()";
  for (int line = 7; line <= 9; ++line) report.Logs.push_back({std::nullopt, "Info", line, "line\r\n" + std::to_string(line)});
  report.LogsTotal = 120;

  // The title is cut to 197 characters plus "...", 200 in all.
  EXPECT_EQ(report.Title(), std::string(197, 'x') + "...");
  // Default fields leave empty files and log sections out; explicitly named fields show them ("No
  // files.", "Log (last 3 of 120)").
  const std::string defaults = Page(report, std::nullopt);
  EXPECT_TRUE(Has(defaults, "│ Report ")) << defaults;  // no number
  EXPECT_TRUE(Has(defaults, "x...")) << defaults;
  EXPECT_FALSE(Has(defaults, "No files.")) << defaults;
  EXPECT_FALSE(Has(defaults, "Log")) << defaults;

  const std::string chosen = Page(report, "error,files,logs");
  EXPECT_TRUE(Has(chosen, "No files.")) << chosen;
  EXPECT_TRUE(Has(chosen, "Log (last 3 of 120)")) << chosen;
  // The CRLF inside an entry is flattened, so "line" and "9" land on one line.
  EXPECT_TRUE(Has(chosen, "line 9")) << chosen;  // one line per entry
  EXPECT_FALSE(Has(chosen, "Stack trace")) << chosen;

  std::vector<std::string> warnings;
  const auto fields = ErrorsReportsViewFlow::Prepare("logs,status", std::nullopt, 60, true, warnings).Fields;
  Json document = ErrorReportDetailOutput::ToJson(report, fields, warnings);
  std::string keys;
  // JSON keys keep a fixed order: id, number and name come first, then the chosen fields,
  // logsTotal after logs and warnings last; the missing number is null.
  for (auto it = document.begin(); it != document.end(); ++it) keys += (keys.empty() ? "" : ",") + it.key();
  EXPECT_EQ(keys, "id,number,name,status,logs,logsTotal,warnings");
  EXPECT_EQ(document["number"], Json());
}

}  // namespace
}  // namespace zorv
