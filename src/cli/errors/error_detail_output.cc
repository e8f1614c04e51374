/*
 * Builds the detail view of one application error in two forms: a JSON document keyed by the
 * chosen fields, and a text page drawn through DetailPage with a title, grouped property rows and
 * sections. Write walks ErrorDetailColumns::Sections() in that order. It keeps a section only when
 * its key is among the chosen fields and, with hide_empty set, when IsEmpty reports content.
 * TextBody and ReportsBody build the section bodies. Groups supplies the grouping that
 * WriteProperties applies to the chosen fields.
 */
#include "cli/errors/error_detail_output.h"

#include <ostream>

#include "cli/output/paged_output.h"
#include "core/errors/error_detail_columns.h"
#include "core/query/json_read.h"
#include "core/tasks/task_detail_columns.h"

namespace zorv::ErrorDetailOutput {
namespace {

// Longer report messages are cut to fit one line of the grid.
constexpr int kReportMessage = 80;

}  // namespace

// Built once, on the first call, as a function-local static, so every caller gets a reference to
// the same vector.
const std::vector<DetailPage::PropertyGroup>& Groups() {
  static const std::vector<DetailPage::PropertyGroup> groups = {
      {"Status", {"status", "type", "priority", "dev-priority", "component", "fixed-in", "implement-in"}},
      {"People", {"developer", "creator", "report-count"}},
      {"Dates", {"created", "modified"}},
      {"Details", {"task", "url", "id"}},
  };
  return groups;
}

Json ToJson(const ErrorDetail& error, const std::vector<Column<ErrorDetail>>& fields,
            const std::vector<std::string>& warnings) {
  Json document = Json::object();
  // An absent Id or Number is written as JSON null rather than leaving the key out, so the three
  // leading keys are always present.
  document["id"] = error.Id ? Json(error.Id->ToString()) : Json();
  document["number"] = error.Number ? Json(*error.Number) : Json();
  document["name"] = error.Title();
  // The totals are only added when their list field was chosen. For example, a request without
  // "comments" yields no commentsTotal key.
  bool comments = false, history = false;
  for (const auto& field : fields) {
    document[field.Key] = field.Json(error);  // "id" keeps its first place
    comments = comments || field.Key == "comments";
    history = history || field.Key == "history";
  }
  if (comments) document["commentsTotal"] = error.CommentsTotal;
  if (history) document["historyTotal"] = error.HistoryTotal;
  // Warnings are always the last member, written even when the list is empty.
  document["warnings"] = warnings;
  return document;
}

bool IsEmpty(const ErrorDetail& error, std::string_view key) {
  if (key == "exception") return error.Exception.empty();
  if (key == "stacktrace") return error.StackTrace.empty();
  if (key == "fix-comment") return error.FixComment.empty();
  if (key == "memo") return error.Memo.empty();
  if (key == "comments") return error.Comments.empty();
  if (key == "reports") return error.Reports.empty();
  if (key == "history") return error.History.empty();
  // Keys without a section of their own fall through to here, so hide_empty never drops them.
  return false;
}

DetailPage::BlockPtr TextBody(std::string_view text, int max_lines, std::string_view empty_text) {
  // An empty text becomes a grey placeholder instead of an empty block, so a chosen section still
  // has a body under its heading.
  if (text.empty()) return Blocks::Text(empty_text, CellStyle::Grey());
  return DetailPage::Limited(text, max_lines, 0);
}

DetailPage::BlockPtr ReportsBody(const std::vector<ErrorReportInfo>& reports) {
  if (reports.empty()) return Blocks::Text("No reports.", CellStyle::Grey());
  // The first five columns (number, time, customer, user, version) never wrap. The sixth, the
  // message, is pushed with default settings.
  std::vector<Blocks::GridColumn> columns(5, Blocks::GridColumn{.NoWrap = true});
  columns.push_back({});
  std::vector<std::vector<DetailPage::BlockPtr>> rows;
  for (const auto& report : reports)
    rows.push_back({Blocks::Text(ObjectLabel::Code("R", report.Number), CellStyle::Teal()),
                    Blocks::Text(TaskDetailColumns::DateText(report.Time), CellStyle::Grey()),
                    Blocks::Text(report.Customer), Blocks::Text(report.User),
                    Blocks::Text(report.Version, CellStyle::Grey()),
                    Blocks::Text(PagedOutput::Cut(report.Message, kReportMessage))});
  return Blocks::Grid(std::move(columns), std::move(rows));
}

void Write(std::ostream& writer, const Palette& palette, int width, const ErrorDetail& error,
           const std::vector<Column<ErrorDetail>>& fields, int max_lines, bool hide_empty) {
  writer << DetailPage::Render(palette, width, [&](const DetailPage::Console& console) {
    // A missing number gives the plain title "Error"; number 90 gives "E90".
    DetailPage::WriteTitle(console, error.Number ? "E" + std::to_string(*error.Number) : "Error", error.Title());
    DetailPage::WriteProperties(console, Groups(), fields, error);
    std::vector<DetailPage::Section> sections;
    for (const std::string& key : ErrorDetailColumns::Sections()) {
      bool chosen = false;
      // A section is shown only if its key was asked for in fields. The search is linear over the
      // chosen fields for each section key.
      for (const auto& field : fields) chosen = chosen || field.Key == key;
      if (!chosen || (hide_empty && IsEmpty(error, key))) continue;
      if (key == "exception") {
        sections.push_back({"Exception", TextBody(error.Exception, max_lines, "No exception text.")});
      } else if (key == "stacktrace") {
        sections.push_back({"Stack trace", TextBody(error.StackTrace, max_lines, "No stack trace.")});
      } else if (key == "fix-comment") {
        sections.push_back({"Fix comment", TextBody(error.FixComment, max_lines, "No fix comment.")});
      } else if (key == "memo") {
        sections.push_back({"Memo", TextBody(error.Memo, max_lines, "No memo.")});
      } else if (key == "comments") {
        sections.push_back(
            {DetailPage::CountHeading("Comments", static_cast<int>(error.Comments.size()), error.CommentsTotal),
             DetailPage::CommentsBody(DetailPage::Entries(error.Comments), max_lines, "No comments.")});
      } else if (key == "reports") {
        const int shown = static_cast<int>(error.Reports.size());
        // When ReportCount is absent, the total falls back to the number loaded. With 3 reports
        // loaded and no count, CountHeading gets 3 as both shown and total.
        sections.push_back({DetailPage::CountHeading("Reports", shown, error.ReportCount.value_or(shown)),
                            ReportsBody(error.Reports)});
      } else {
        sections.push_back({DetailPage::CountHeading("History", static_cast<int>(error.History.size()),
                                                     error.HistoryTotal),
                            DetailPage::HistoryBody(DetailPage::Entries(error.History))});
      }
    }
    DetailPage::WriteSections(console, sections);
  });
}

}  // namespace zorv::ErrorDetailOutput
