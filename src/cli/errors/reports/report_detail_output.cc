/*
 * Builds the text page and the JSON document of one error report. Write renders a title, then the
 * property groups from Groups, then one section per chosen section field in the order of
 * ErrorReportDetailColumns::Sections. It drops empty sections through IsEmpty when asked, and
 * fills the rest with InfosBody, FilesBody and LogsBody. ToJson places the chosen fields after
 * fixed members and adds file and log totals only with those fields. SizeText, OneLine and Decimal
 * format values for the grids, and SizeText also serves the download table.
 */
#include "cli/errors/reports/report_detail_output.h"

#include <cmath>
#include <ostream>

#include "cli/errors/error_detail_output.h"
#include "cli/output/paged_output.h"
#include "core/errors/report_detail_columns.h"
#include "core/tasks/task_detail_columns.h"

namespace zorv::ErrorReportDetailOutput {
namespace {

// Longer log messages are cut to fit the grid.
constexpr int kLogMessage = 160;

// Flattens text to one line: each CR, LF or CR LF pair becomes one space. So "a\r\nb" gives "a b",
// while "a\n\nb" gives two spaces.
std::string OneLine(std::string_view text) {
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      line += ' ';
    } else {
      line += text[i];
    }
  }
  return line;
}

// One fraction digit at most, rounded: 1.5, 1024.
std::string Decimal(double value) {
  // Rounds to tenths first; a whole result prints without a fraction. Example: 1.04 rounds to 1.0
  // and prints "1", and 4.768 rounds to 4.8.
  const double rounded = std::round(value * 10) / 10;
  char text[32];
  if (rounded == std::floor(rounded))
    std::snprintf(text, sizeof text, "%.0f", rounded);
  else
    std::snprintf(text, sizeof text, "%.1f", rounded);
  return text;
}

}  // namespace

// Built once on the first call and then shared by every page.
const std::vector<DetailPage::PropertyGroup>& Groups() {
  static const std::vector<DetailPage::PropertyGroup> groups = {
      {"Error", {"error", "status", "assignee"}},
      {"Origin", {"user", "customer", "version", "language", "debug"}},
      {"Dates", {"time", "modified"}},
      {"Details", {"server", "database", "url", "id", "error-id"}},
  };
  return groups;
}

Json ToJson(const ErrorReportDetail& report, const std::vector<Column<ErrorReportDetail>>& fields,
            const std::vector<std::string>& warnings) {
  Json document = Json::object();
  document["id"] = report.Id.ToString();
  // null when the report has no number.
  document["number"] = report.Number ? Json(*report.Number) : Json();
  document["name"] = report.Title();
  bool files = false, logs = false;
  for (const auto& field : fields) {
    document[field.Key] = field.Json(report);  // "id" keeps its first place
    // Remember whether files or logs were chosen, so that their totals appear only together with
    // them.
    files = files || field.Key == "files";
    logs = logs || field.Key == "logs";
  }
  if (files) document["filesTotal"] = report.FilesTotal;
  if (logs) document["logsTotal"] = report.LogsTotal;
  document["warnings"] = warnings;
  return document;
}

bool IsEmpty(const ErrorReportDetail& report, std::string_view key) {
  if (key == "message") return report.Message.empty();
  if (key == "stacktrace") return report.StackTrace.empty();
  if (key == "infos") return report.Infos.empty();
  if (key == "files") return report.Files.empty();
  if (key == "logs") return report.Logs.empty();
  return false;
}

// Without infos the body is a grey placeholder; otherwise each entry becomes one name/value row in
// the given order.
DetailPage::BlockPtr InfosBody(const std::vector<ErrorReportInfoEntry>& infos) {
  if (infos.empty()) return Blocks::Text("No infos.", CellStyle::Grey());
  std::vector<DetailPage::PropertyRow> rows;
  for (const auto& entry : infos) rows.push_back({entry.Name, entry.Value});
  return DetailPage::Properties(rows);
}

DetailPage::BlockPtr FilesBody(const std::vector<ErrorReportFileInfo>& files) {
  if (files.empty()) return Blocks::Text("No files.", CellStyle::Grey());
  // Only the name column may wrap; type and the right-aligned size stay on one line.
  std::vector<Blocks::GridColumn> columns = {{}, {.NoWrap = true}, {.NoWrap = true, .AlignRight = true}};
  std::vector<std::vector<DetailPage::BlockPtr>> rows;
  for (const auto& file : files)
    rows.push_back({Blocks::Text(file.Name), Blocks::Text(file.Type, CellStyle::Grey()),
                    Blocks::Text(SizeText(file.SizeInBytes), CellStyle::Grey())});
  return Blocks::Grid(std::move(columns), std::move(rows));
}

DetailPage::BlockPtr LogsBody(const std::vector<ErrorReportLogLine>& logs) {
  if (logs.empty()) return Blocks::Text("No log.", CellStyle::Grey());
  // Time and type never wrap. The message is flattened by OneLine and cut to kLogMessage before it
  // lands in the one wrapping column.
  std::vector<Blocks::GridColumn> columns = {{.NoWrap = true}, {.NoWrap = true}, {}};
  std::vector<std::vector<DetailPage::BlockPtr>> rows;
  for (const auto& line : logs)
    rows.push_back({Blocks::Text(TaskDetailColumns::DateText(line.Time), CellStyle::Grey()),
                    Blocks::Text(line.Type, CellStyle::Grey()),
                    Blocks::Text(PagedOutput::Cut(OneLine(line.Message), kLogMessage))});
  return Blocks::Grid(std::move(columns), std::move(rows));
}

std::string SizeText(std::optional<long long> size) {
  if (!size) return "";
  if (*size < 1024) return std::to_string(*size) + " B";
  if (*size < 1048576) return Decimal(static_cast<double>(*size) / 1024) + " KB";
  return Decimal(static_cast<double>(*size) / 1048576) + " MB";
}

void Write(std::ostream& writer, const Palette& palette, int width, const ErrorReportDetail& report,
           const std::vector<Column<ErrorReportDetail>>& fields, int max_lines, bool hide_empty) {
  writer << DetailPage::Render(palette, width, [&](const DetailPage::Console& console) {
    // The title is "R" plus the number, or "Report" when there is none.
    DetailPage::WriteTitle(console, report.Number ? "R" + std::to_string(*report.Number) : "Report", report.Title());
    DetailPage::WriteProperties(console, Groups(), fields, report);
    std::vector<DetailPage::Section> sections;
    for (const std::string& key : ErrorReportDetailColumns::Sections()) {
      bool chosen = false;
      // A section appears only when its key is among the chosen fields. With hide_empty it is also
      // dropped when IsEmpty finds no content.
      for (const auto& field : fields) chosen = chosen || field.Key == key;
      if (!chosen || (hide_empty && IsEmpty(report, key))) continue;
      // Any section key that is not matched by the four checks before it is drawn as the log.
      if (key == "message") {
        sections.push_back({"Message", ErrorDetailOutput::TextBody(report.Message, max_lines, "No message.")});
      } else if (key == "stacktrace") {
        sections.push_back({"Stack trace", ErrorDetailOutput::TextBody(report.StackTrace, max_lines, "No stack trace.")});
      } else if (key == "infos") {
        const int count = static_cast<int>(report.Infos.size());
        // Infos have no separate total, so their count serves as both shown and total. Files and
        // logs pass their list size together with the report's total.
        sections.push_back({DetailPage::CountHeading("Infos", count, count), InfosBody(report.Infos)});
      } else if (key == "files") {
        sections.push_back({DetailPage::CountHeading("Files", static_cast<int>(report.Files.size()), report.FilesTotal),
                            FilesBody(report.Files)});
      } else {
        sections.push_back({DetailPage::CountHeading("Log", static_cast<int>(report.Logs.size()), report.LogsTotal),
                            LogsBody(report.Logs)});
      }
    }
    DetailPage::WriteSections(console, sections);
  });
}

}  // namespace zorv::ErrorReportDetailOutput
