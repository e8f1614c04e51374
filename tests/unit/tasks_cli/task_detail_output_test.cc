/*
 * Tests TaskDetailOutput: the size and relation texts, the time and billing bodies, the full page
 * at several widths, and the JSON form. Draw renders one block at a width with colors disabled and
 * joins its lines. Page writes a whole task with the columns chosen through
 * TaskDetailColumns::Set().Select. FullTask fills every section, and kNow is the reference time
 * for running records.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "cli/output/text_layout.h"
#include "cli/tasks/task_detail_output.h"
#include "core/tasks/task_detail_columns.h"
#include "unit/text_lines.h"

namespace zorv {
namespace {

using testing::SplitLines;

using models::BillingHourType;

std::string Draw(const Blocks::Block& block, int width = 200) {
  std::string out;
  for (const auto& line : block.Draw(width, Palette::Disabled(), true)) out += line.Text + "\n";
  return out;
}

DateTimeOffset At(const std::string& text) { return *DateTimeOffset::Parse(text); }

const DateTimeOffset kNow = At("2026-06-01T12:00:00Z");

// Date is 21:30 UTC on 31 May, so it is the 31st whether read locally or in UTC.
TimeEntry Record(int number, double hours, BillingHourType type, std::string activities) {
  TimeEntry e;
  e.Number = number;
  e.Hours = hours;
  e.Type = type;
  e.Executer = "Ada";
  e.Title = "Title " + std::to_string(number);
  e.Activities = std::move(activities);
  e.Date = At("2026-05-31T23:30:00+02:00");
  return e;
}

TaskDetail FullTask() {
  TaskDetail t;
  t.Id = Guid::Parse("5f0c6e0e-1c2d-4a4b-9d7e-0a1b2c3d4e5f");
  t.Number = 10211;
  t.Name = "Fix the login page";
  t.Status = "In progress";
  t.Priority = "Prio2";
  t.Creator = "Ada Lovelace";
  t.Developer = "Bob";
  t.Created = At("2026-05-01T09:30:00Z");
  t.Reference = "REF-1";
  t.Description = "First line\nSecond line\nThird line";
  // One comment is loaded against a total of 3, which the page shows as "last 1 of 3".
  t.Comments = {{"Comment", At("2026-05-02T10:00:00Z"), "Ada", "Looks good", true, true}};
  t.CommentsTotal = 3;
  t.History = {{"StatusChanged", At("2026-05-02T10:00:00Z"), "Bob", "Status changed", false, false}};
  t.HistoryTotal = 45;
  t.Links = {{"Outgoing", "DependingOn", 12, "Other task", "Done", "Needed first"}};
  t.Attachments = {{"log.txt", 1536, At("2026-05-03T08:00:00Z")}};
  t.AsOf = kNow;
  return t;
}

TEST(TaskDetailOutput, SizeAndRelationTexts) {
  // Sizes step by 1024 and drop a ".0". For example, 1075/1024 ≈ 1.05 gives "1 KB", 1127/1024 ≈
  // 1.10 gives "1.1 KB" and 1280/1024 = 1.25 gives "1.3 KB". 1048575, one byte under 1024², stays
  // in KB as "1024 KB".
  const std::pair<std::optional<int>, std::string> sizes[] = {
      {std::nullopt, ""}, {0, "0 B"},         {1023, "1023 B"},  {1024, "1 KB"},
      {1536, "1.5 KB"},   {1075, "1 KB"},     {1127, "1.1 KB"},  {1280, "1.3 KB"},
      {3145728, "3 MB"},  {1048575, "1024 KB"},
  };
  for (const auto& [bytes, text] : sizes) EXPECT_EQ(TaskDetailOutput::SizeText(bytes), text) << bytes.value_or(-1);

  // The known pairs get words. MergedInto and MergedFrom ignore the type. An unknown type is
  // echoed as given, and so are lowercase names, which shows matching is case-sensitive.
  const std::tuple<std::string, std::string, std::string> links[] = {
      {"Incoming", "DependingOn", "depends on (incoming)"}, {"Outgoing", "RelatedTo", "related to"},
      {"MergedInto", "RelatedTo", "merged into"},            {"MergedFrom", "Other", "merged from"},
      {"Outgoing", "Duplicate", "Duplicate"},                {"incoming", "dependingon", "dependingon"},
  };
  for (const auto& [direction, type, text] : links)
    EXPECT_EQ(TaskDetailOutput::RelationText({direction, type, 1, "", "", ""}), text) << direction << type;
}

TEST(TaskDetailOutput, TimeRecordsMeasureRunningOnesUpToTheReferenceTime) {
  TimeEntry running = Record(7, 0, BillingHourType::InternalWork, "");
  // The running record has 0 stored hours but started 90 minutes before kNow, so it shows "1.5 h
  // running". The other rows fold line breaks into a space and add the type in brackets. The
  // total, 1.5 + 2.25 + 0.5 = 4.25, includes the running time.
  running.Start = kNow - std::chrono::minutes(90);
  const std::vector<TimeEntry> records = {running, Record(8, 2.25, BillingHourType::BillingRelevant, "Call\r\nnotes"),
                                          Record(9, 0.5, BillingHourType::NotRelevantForBilling, "Review")};
  const std::vector<std::string> lines = SplitLines(Draw(*TaskDetailOutput::TimeBody(records, kNow)));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(text::Trim(lines[0]), "B7  2026-05-31  1.5 h running  Ada  Title 7");
  EXPECT_EQ(text::Trim(lines[1]), "B8  2026-05-31         2.25 h  Ada  Call notes (billing)");
  EXPECT_EQ(text::Trim(lines[2]), "B9  2026-05-31          0.5 h  Ada  Review (not-billing)");
  EXPECT_EQ(lines[3], "Total 4.25 h.");
  EXPECT_EQ(Draw(*TaskDetailOutput::TimeBody({}, kNow)), "No time records.\n");
}

TEST(TaskDetailOutput, TimeTotalAgreesWithItsRows) {
  // The total must equal the sum of the values as shown in the rows, even where a plain double sum
  // such as three times 0.01 is not exactly 0.03.
  const std::pair<std::vector<double>, std::string> cases[] = {
      {{0.01, 2.66}, "Total 2.67 h."},
      {{0.01, 0.01, 0.01}, "Total 0.03 h."},
  };
  for (const auto& [hours, total] : cases) {
    std::vector<TimeEntry> records;
    for (double h : hours)
      records.push_back(Record(static_cast<int>(records.size()) + 1, h, BillingHourType::InternalWork, ""));
    EXPECT_EQ(SplitLines(Draw(*TaskDetailOutput::TimeBody(records, kNow))).back(), total);
  }
}

TEST(TaskDetailOutput, BillingTotalsOnlyBillableHours) {
  // Only the billable entry counts, so the total is 1.5 and the 2 unbilled hours are left out. An
  // entry with no number, date or hours shows only the executer and "(not billed)".
  const std::vector<TaskBillingEntry> entries = {{3, At("2026-05-04T10:00:00Z"), 1.5, "Ada", "Design", true},
                                                 {4, std::nullopt, 2, "Bob", "Support\ncall", false},
                                                 {std::nullopt, std::nullopt, std::nullopt, "Cy", "", false}};
  const std::vector<std::string> lines = SplitLines(Draw(*TaskDetailOutput::BillingBody(entries)));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(text::Trim(lines[0]), "B3  2026-05-04  1.5 h  Ada  Design");
  EXPECT_EQ(text::Trim(lines[1]), "B4                2 h  Bob  Support call (not billed)");
  EXPECT_EQ(text::Trim(lines[2]), "Cy   (not billed)");
  EXPECT_EQ(lines[3], "Total 1.5 h billed.");
}

std::string Page(const TaskDetail& task, const std::optional<std::string>& fields, int width, bool hide_empty,
                 int max_lines = 60, bool colors = false) {
  std::ostringstream out;
  TaskDetailOutput::Write(out, Palette(colors), width, task, TaskDetailColumns::Set().Select(fields), max_lines,
                          hide_empty);
  return out.str();
}

// Every line must be exactly the page width for the frame to close, and each section header
// carries its loaded and total counts.
TEST(TaskDetailOutput, PageAtEachWidthKeepsItsFrameAndCounts) {
  for (int width : {60, 120, 160}) {
    const std::string page = Page(FullTask(), "all", width, true);
    for (const auto& line : SplitLines(page)) EXPECT_EQ(TextLayout::Width(line), width) << width << ": " << line;
    EXPECT_NE(page.find("T10211  Fix the login page"), std::string::npos);
    EXPECT_NE(page.find("Comments (last 1 of 3)"), std::string::npos);
    EXPECT_NE(page.find("History (last 1 of 45)"), std::string::npos);
    EXPECT_EQ(page.find("Changelogs"), std::string::npos) << "empty sections are hidden";
    // Links and attachments share one row.
    bool paired = false;
    for (const auto& line : SplitLines(page))
      paired = paired || (line.find("Links (1)") != std::string::npos && line.find("Attachments (1)") != std::string::npos);
    EXPECT_TRUE(paired) << page;
    EXPECT_NE(page.find("depends on"), std::string::npos);
    EXPECT_NE(page.find("1.5 KB"), std::string::npos);
  }
}

// Sections named explicitly appear even when empty, with a placeholder text.
TEST(TaskDetailOutput, HiddenAndShownSections) {
  TaskDetail bare;
  bare.Number = 5;
  bare.Name = "Bare";
  const std::string named = Page(bare, "description,comments", 120, false);
  EXPECT_NE(named.find("No description."), std::string::npos);
  EXPECT_NE(named.find("No comments."), std::string::npos);
  EXPECT_NE(named.find("Comments (0)"), std::string::npos);
  // With the default columns and hide_empty, a bare task gives three lines and no Description
  // section.
  const std::string defaults = Page(bare, std::nullopt, 120, true);
  EXPECT_EQ(defaults.find("Description"), std::string::npos);
  EXPECT_EQ(SplitLines(defaults).size(), 3u) << defaults << "only the title: no group has a value";

  TaskDetail task = FullTask();
  task.Attachments.clear();
  for (const auto& line : SplitLines(Page(task, std::nullopt, 120, true))) {
    if (line.find("Links (1)") == std::string::npos) continue;
    // Searching for the rounded box corner from position 1 finds any second box starting on the
    // same line; finding none means the links box spans the width.
    EXPECT_EQ(line.find("\u256D", 1), std::string::npos) << "links alone take the whole width: " << line;
  }
}

TEST(TaskDetailOutput, LongTextsAreCutToMaxLines) {
  TaskDetail task = FullTask();
  // max_lines 2 keeps two lines of the description and notes the one cut; 0 shows every line.
  const std::string cut = Page(task, "description", 120, true, 2);
  EXPECT_NE(cut.find("Second line"), std::string::npos);
  EXPECT_EQ(cut.find("Third line"), std::string::npos);
  EXPECT_NE(cut.find("... 1 more line. Use --max-lines 0 to show everything."), std::string::npos);
  EXPECT_NE(Page(task, "description", 120, true, 0).find("Third line"), std::string::npos);
}

TEST(TaskDetailOutput, JsonDocument) {
  const TaskDetail task = FullTask();
  // id, number and name always come first and warnings last. Totals appear next to their lists,
  // and the description is never cut.
  const Json all = TaskDetailOutput::ToJson(task, TaskDetailColumns::Set().Select("all"), {"one", "two"});
  std::vector<std::string> keys;
  for (const auto& [key, value] : all.items()) keys.push_back(key);
  ASSERT_GE(keys.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + 3), (std::vector<std::string>{"id", "number", "name"}));
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "id"), 1);
  EXPECT_EQ(all["id"], "5f0c6e0e-1c2d-4a4b-9d7e-0a1b2c3d4e5f");
  EXPECT_EQ(all["commentsTotal"], 3);
  EXPECT_EQ(all["historyTotal"], 45);
  EXPECT_EQ(keys.back(), "warnings");
  EXPECT_EQ(all["warnings"], Json::array({"one", "two"}));
  EXPECT_EQ(all["description"], "First line\nSecond line\nThird line") << "JSON is never cut";

  // Selecting only status still yields id, number, name and warnings around it.
  const Json narrow = TaskDetailOutput::ToJson(task, TaskDetailColumns::Set().Select("status"), {});
  EXPECT_EQ(narrow.dump(), R"({"id":"5f0c6e0e-1c2d-4a4b-9d7e-0a1b2c3d4e5f","number":10211,"name":"Fix the login page",)"
                           R"("status":"In progress","warnings":[]})");
  TaskDetail unnamed;
  // A task with nothing set gives nulls for the fixed keys, an empty comments list and a total of
  // 0.
  EXPECT_EQ(TaskDetailOutput::ToJson(unnamed, TaskDetailColumns::Set().Select("comments"), {}).dump(),
            R"({"id":null,"number":null,"name":null,"comments":[],"commentsTotal":0,"warnings":[]})");
}

}  // namespace
}  // namespace zorv
