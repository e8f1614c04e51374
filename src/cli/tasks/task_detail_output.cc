/*
 * Builds the task view in two forms. ToJson writes id, number and name, then one member per chosen
 * field, plus comment and history totals when those fields are chosen. Write renders a detail
 * page: a title, properties laid out by the fixed groups, and one section per chosen key in the
 * order TaskDetailColumns::Sections gives. Each section body has its own builder that shows a grey
 * placeholder for an empty list. With hide_empty set, IsEmpty lets Write drop such sections.
 */
#include "cli/tasks/task_detail_output.h"

#include <cmath>
#include <ostream>

#include "cli/output/text_layout.h"
#include "core/tasks/task_detail_columns.h"
#include "util/text.h"

namespace zorv::TaskDetailOutput {
namespace {

using Blocks::BlockPtr;
using Blocks::GridColumn;

// Property keys per heading, in display order, built once on first use and shared by every Write
// call.
const std::vector<DetailPage::PropertyGroup>& Groups() {
  static const std::vector<DetailPage::PropertyGroup> groups = {
      {"Status", {"status", "priority", "type", "component", "department", "internal", "severity"}},
      {"People", {"creator", "supporter", "developer", "responsible", "customers", "modifier"}},
      {"Dates and effort",
       {"created", "modified", "deadline", "version", "closed-in", "implement-in", "estimate", "worked", "pull-request",
        "estimate-comment"}},
      {"Details",
       {"reference", "ticket", "grouping", "taskboards", "attributes", "order-number", "order-position", "depends-on",
        "operating-system", "reproduction-component", "reproduction-database", "reproduction-element",
        "reproduction-sql-server", "url", "id"}},
  };
  return groups;
}

// Linear search over the chosen fields, true as soon as one key matches.
bool Chosen(const Fields& fields, std::string_view key) {
  for (const auto& field : fields)
    if (field.Key == key) return true;
  return false;
}

// Empty when there is no number, so the cell stays blank rather than showing a bare prefix; ("T",
// 42) gives "T42".
std::string Numbered(std::string_view prefix, const std::optional<int>& number) {
  return number ? std::string(prefix) + std::to_string(*number) : std::string();
}

// Flattens line endings to single spaces so the text stays on one grid row.
std::string OneLine(std::string_view text) { return TextLayout::ReplaceLineEndings(text, " "); }

// The first four columns never wrap; the third is right-aligned; the fifth wraps.
BlockPtr LedgerGrid(std::vector<std::vector<BlockPtr>> rows, const std::string& total) {
  // Number, day and executer never wrap, and hours never wrap and sit right-aligned; the fifth
  // column, with no NoWrap and a zero Gap, takes the wrapping text, and the total goes below in
  // grey.
  const GridColumn fixed{.NoWrap = true};
  const GridColumn hours{.NoWrap = true, .AlignRight = true};
  return Blocks::Stack({Blocks::Grid({fixed, fixed, hours, fixed, {.Gap = 0}}, std::move(rows)),
                        Blocks::Text(total, CellStyle::Grey())});
}

// Maps a section key to its heading and body. For links, attachments, changelogs and billing the
// heading's total is the list size itself; comments, history and time take their totals from the
// task. Any key not matched above, "time" included, falls through to the time records.
DetailPage::Section SectionOf(const TaskDetail& task, std::string_view key, int max_lines) {
  const auto count = [](const auto& list) { return static_cast<int>(list.size()); };
  if (key == "description") return {"Description", DescriptionBody(task, max_lines)};
  if (key == "comments")
    return {DetailPage::CountHeading("Comments", count(task.Comments), task.CommentsTotal),
            DetailPage::CommentsBody(DetailPage::Entries(task.Comments), max_lines, "No comments.")};
  if (key == "links")
    return {DetailPage::CountHeading("Links", count(task.Links), count(task.Links)), LinksBody(task.Links), true};
  if (key == "attachments")
    return {DetailPage::CountHeading("Attachments", count(task.Attachments), count(task.Attachments)),
            AttachmentsBody(task.Attachments), true};
  if (key == "history")
    return {DetailPage::CountHeading("History", count(task.History), task.HistoryTotal),
            DetailPage::HistoryBody(DetailPage::Entries(task.History))};
  if (key == "changelogs")
    return {DetailPage::CountHeading("Changelogs", count(task.Changelogs), count(task.Changelogs)),
            ChangelogsBody(task.Changelogs, max_lines)};
  if (key == "billing")
    return {DetailPage::CountHeading("Billing hours", count(task.Billing), count(task.Billing)),
            BillingBody(task.Billing)};
  // Running records are measured against the task's AsOf moment when it has one, else the current
  // UTC time.
  return {DetailPage::CountHeading("Time records", count(task.TimeEntries), task.TimeTotal),
          TimeBody(task.TimeEntries, task.AsOf.value_or(DateTimeOffset::UtcNow()))};
}

}  // namespace

Json ToJson(const TaskDetail& task, const Fields& fields, const std::vector<std::string>& warnings) {
  Json document = Json::object();
  // A missing id becomes JSON null; number and name go through the column helpers.
  document["id"] = task.Id ? Json(task.Id->ToString()) : Json();
  document["number"] = TaskDetailColumns::Number(task.Number);
  document["name"] = TaskDetailColumns::Text(task.Name);
  // "id" among the fields keeps its first place.
  for (const auto& field : fields) document[field.Key] = field.Json(task);
  // The totals come after the field members and appear only when their section's field is chosen.
  if (Chosen(fields, "comments")) document["commentsTotal"] = task.CommentsTotal;
  if (Chosen(fields, "history")) document["historyTotal"] = task.HistoryTotal;
  document["warnings"] = TaskDetailColumns::Strings(warnings);
  return document;
}

void Write(std::ostream& writer, const Palette& palette, int width, const TaskDetail& task, const Fields& fields,
           int max_lines, bool hide_empty) {
  // The whole page is drawn through the callback, and the rendered result is written to the stream
  // once.
  writer << DetailPage::Render(palette, width, [&](const DetailPage::Console& console) {
    // The title code is "T" plus the number, or "Task" for a task without one.
    DetailPage::WriteTitle(console, task.Number ? "T" + std::to_string(*task.Number) : "Task", task.Name);
    DetailPage::WriteProperties(console, Groups(), fields, task);
    std::vector<DetailPage::Section> sections;
    for (const auto& key : TaskDetailColumns::Sections()) {
      // A section shows only when its key is among the chosen fields; with hide_empty, IsEmpty
      // also drops it when it has nothing to show.
      if (!Chosen(fields, key) || (hide_empty && IsEmpty(task, key))) continue;
      sections.push_back(SectionOf(task, key, max_lines));
    }
    DetailPage::WriteSections(console, sections);
  });
}

// A missing description counts as blank. Keys not listed here are never empty, so hide_empty never
// drops them.
bool IsEmpty(const TaskDetail& task, std::string_view key) {
  if (key == "description") return text::IsBlank(task.Description.value_or(""));
  if (key == "comments") return task.Comments.empty();
  if (key == "links") return task.Links.empty();
  if (key == "attachments") return task.Attachments.empty();
  if (key == "history") return task.History.empty();
  if (key == "changelogs") return task.Changelogs.empty();
  if (key == "billing") return task.Billing.empty();
  if (key == "time") return task.TimeEntries.empty();
  return false;
}

BlockPtr DescriptionBody(const TaskDetail& task, int max_lines) {
  const std::string description = task.Description.value_or("");
  // A blank description shows a grey placeholder; otherwise the text goes to DetailPage::Limited
  // with max_lines.
  if (text::IsBlank(description)) return Blocks::Text("No description.", CellStyle::Grey());
  return DetailPage::Limited(description, max_lines, 0);
}

BlockPtr LinksBody(const std::vector<TaskLinkInfo>& links) {
  if (links.empty()) return Blocks::Text("No links.", CellStyle::Grey());
  std::vector<std::vector<BlockPtr>> rows;
  for (const auto& link : links) {
    // The third cell is the bold link name, then the grey status in brackets and the grey
    // description on its own line, each only when non-empty.
    std::vector<Blocks::Span> about{{link.Name, CellStyle::Bold()}};
    if (!link.Status.empty()) about.push_back({"  [" + link.Status + "]", CellStyle::Grey()});
    if (!link.Description.empty()) about.push_back({"\n" + link.Description, CellStyle::Grey()});
    rows.push_back({Blocks::Text(RelationText(link), CellStyle::Grey()),
                    Blocks::Text(Numbered("T", link.Number), CellStyle::Teal()), Blocks::Paragraph(std::move(about))});
  }
  // The relation and number columns never wrap, and the last column takes the remaining width.
  return Blocks::Grid({{.NoWrap = true}, {.NoWrap = true}, {.Gap = 0}}, std::move(rows));
}

BlockPtr AttachmentsBody(const std::vector<TaskAttachmentInfo>& attachments) {
  if (attachments.empty()) return Blocks::Text("No attachments.", CellStyle::Grey());
  std::vector<std::vector<BlockPtr>> rows;
  for (const auto& a : attachments)
    rows.push_back({Blocks::Text(a.Name), Blocks::Text(SizeText(a.SizeInBytes), CellStyle::Grey()),
                    Blocks::Text(TaskDetailColumns::DateText(a.Created), CellStyle::Grey())});
  // The name may wrap, the size never wraps and is right-aligned, and the date never wraps.
  return Blocks::Grid({{}, {.NoWrap = true, .AlignRight = true}, {.NoWrap = true, .Gap = 0}}, std::move(rows));
}

BlockPtr ChangelogsBody(const std::vector<TaskChangelogInfo>& changelogs, int max_lines) {
  if (changelogs.empty()) return Blocks::Text("No changelogs.", CellStyle::Grey());
  std::vector<BlockPtr> parts;
  for (const auto& changelog : changelogs) {
    // An empty text block separates consecutive changelogs; none comes before the first.
    if (!parts.empty()) parts.push_back(Blocks::Text(""));
    // The header is "#" plus the number, or "Changelog" without one, then the type and the bold
    // title.
    parts.push_back(Blocks::Paragraph({{changelog.Number ? Numbered("#", changelog.Number) : "Changelog", CellStyle::Teal()},
                                       {"  " + changelog.Type, CellStyle::Grey()},
                                       {"  " + changelog.Title, CellStyle::Bold()}}));
    parts.push_back(DetailPage::Limited(changelog.Text, max_lines, 2));
  }
  return Blocks::Stack(std::move(parts));
}

BlockPtr BillingBody(const std::vector<TaskBillingEntry>& entries) {
  if (entries.empty()) return Blocks::Text("No billing hours.", CellStyle::Grey());
  std::vector<std::vector<BlockPtr>> rows;
  double billed = 0;
  for (const auto& entry : entries) {
    // Only billing-relevant entries with hours add to the billed total; the other entries still
    // get a row.
    if (entry.BillingRelevant && entry.Hours) billed += *entry.Hours;
    // Keeps the first ten characters of the entry's local time text; an entry without a date gets
    // an empty cell.
    const std::string day = entry.Date ? entry.Date->LocalText().substr(0, 10) : "";
    // Non-billed entries get the suffix " (not billed)". The later Trim turns empty activities
    // into plain "(not billed)".
    const std::string activities = OneLine(entry.Activities) + (entry.BillingRelevant ? "" : " (not billed)");
    rows.push_back({Blocks::Text(Numbered("B", entry.Number), CellStyle::Teal()), Blocks::Text(day, CellStyle::Grey()),
                    Blocks::Text(TaskDetailColumns::HoursText(entry.Hours)), Blocks::Text(entry.Executer),
                    Blocks::Text(text::Trim(activities))});
  }
  return LedgerGrid(std::move(rows), "Total " + TaskDetailColumns::HoursText(billed) + " billed.");
}

BlockPtr TimeBody(const std::vector<TimeEntry>& records, const DateTimeOffset& now) {
  if (records.empty()) return Blocks::Text("No time records.", CellStyle::Grey());
  std::vector<std::vector<BlockPtr>> rows;
  for (const auto& record : records) {
    // The record's own day, in the offset it was written in.
    const std::string day = record.Date ? record.Date->ToIso().substr(0, 10) : "";
    // A running record shows the hours up to now from ShownHours, followed by " running"; a
    // finished one shows its stored hours.
    const std::string hours = record.IsRunning()
                                  ? TaskDetailColumns::HoursText(TimeEntry::ShownHours(record, now)) + " running"
                                  : TaskDetailColumns::HoursText(record.Hours);
    // Activities are preferred, with the title as fallback; records that are not internal get
    // their type name in parentheses.
    std::string about = record.Activities.empty() ? record.Title : record.Activities;
    if (!record.IsInternal()) about += " (" + record.TypeName() + ")";
    rows.push_back({Blocks::Text(Numbered("B", record.Number), CellStyle::Teal()), Blocks::Text(day, CellStyle::Grey()),
                    Blocks::Text(hours), Blocks::Text(record.Executer), Blocks::Text(OneLine(about))});
  }
  // The total comes from TimeEntry::TotalHours with the same now that the running rows use.
  const std::string total = TaskDetailColumns::HoursText(TimeEntry::TotalHours(records, now));
  return LedgerGrid(std::move(rows), "Total " + total + ".");
}

std::string RelationText(const TaskLinkInfo& link) {
  // The two known types get readable words, and any other type is shown as given. "Incoming" adds
  // a suffix, so DependingOn incoming gives "depends on (incoming)". The merge directions replace
  // the type text entirely.
  const std::string type = link.Type == "DependingOn" ? "depends on" : link.Type == "RelatedTo" ? "related to" : link.Type;
  if (link.Direction == "Incoming") return type + " (incoming)";
  if (link.Direction == "MergedInto") return "merged into";
  if (link.Direction == "MergedFrom") return "merged from";
  return type;
}

std::string SizeText(const std::optional<int>& bytes) {
  if (!bytes) return "";
  // Below 1024 the exact byte count is shown. Below 1048576 the size is in KB, otherwise in MB.
  if (*bytes < 1024) return std::to_string(*bytes) + " B";
  const bool kilo = *bytes < 1048576;
  // One decimal at most, halves away from zero.
  const long long tenths = std::llround(*bytes / (kilo ? 1024.0 : 1048576.0) * 10);
  // 1536 bytes is 1.5 KB, so tenths is 15 and the text is "1.5 KB". 3145728 bytes gives tenths 30;
  // the zero tenth is dropped, giving "3 MB".
  std::string text = std::to_string(tenths / 10);
  if (tenths % 10 != 0) text += "." + std::to_string(tenths % 10);
  return text + (kilo ? " KB" : " MB");
}

}  // namespace zorv::TaskDetailOutput
