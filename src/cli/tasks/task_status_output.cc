/*
 * Reports a status change over one or more tasks. ToJson gives each task's before and after
 * status, worked hours and closed-in values, plus the chosen status, comment and options. Missing
 * or empty values become null through Text and Optional. Write prints a table of the tasks, then
 * labelled summary lines. It ends with a dry-run notice or a confirmation naming the task or the
 * task count.
 */
#include "cli/tasks/task_status_output.h"

#include <algorithm>
#include <ostream>

#include "core/tasks/task_detail_columns.h"
#include "util/utf8.h"

namespace zorv::TaskStatusOutput {
namespace {

Json Optional(const std::optional<int>& value) { return value ? Json(*value) : Json(); }
// A missing text and an empty one both become JSON null through Text.
Json Optional(const std::optional<std::string>& text) { return Text(text.value_or("")); }

std::string Hours(const std::optional<int>& hours) {
  // Whole hours are turned into the optional double that the shared hours formatter takes; no
  // hours stays none.
  return TaskDetailColumns::HoursText(hours ? std::optional<double>(*hours) : std::nullopt);
}

// A task without a number yields just "T".
std::string Code(const TaskStatusTask& task) { return "T" + (task.Number ? std::to_string(*task.Number) : ""); }

}  // namespace

Json Text(const std::string& text) { return text.empty() ? Json() : Json(text); }

Json ToJson(const TaskStatusResult& result, const std::vector<std::string>& warnings) {
  Json tasks = Json::array();
  for (const auto& task : result.Tasks)
    tasks.push_back({{"id", task.Id.ToString()},
                     {"number", Optional(task.Number)},
                     {"name", task.Name.value_or("")},
                     {"before", Optional(task.Before)},
                     {"after", Optional(task.After)},
                     {"changed", task.Changed()},
                     {"workedBefore", Optional(task.WorkedBefore)},
                     {"workedAfter", Optional(task.WorkedAfter)},
                     {"closedInBefore", Optional(task.ClosedInBefore)},
                     {"closedInAfter", Optional(task.ClosedInAfter)}});
  // The status category is null when its label is empty; worked is null when not given.
  return {{"dryRun", result.DryRun},
          {"status",
           {{"id", result.Status.Id}, {"name", result.Status.Name}, {"category", Text(result.Status.CategoryLabel())}}},
          {"comment", Text(result.Comment)},
          {"appendToDescription", result.AppendToDescription},
          {"closedIn", Text(result.ClosedIn)},
          {"worked", Optional(result.Worked)},
          {"tasks", tasks},
          {"warnings", warnings}};
}

void Line(std::ostream& writer, const Palette& palette, const std::string& label, const std::string& value) {
  std::string padded = label;
  // Labels are padded to 12 characters so the values line up; a longer label is kept whole, and
  // its value follows with no space.
  if (padded.size() < 12) padded.resize(12, ' ');
  writer << palette.Dim(padded) << utf8::ForTerminal(value) << '\n';
}

void Write(const RichTables::Console& console, const TaskStatusResult& result) {
  std::ostream& out = *console.Out;
  const Palette& colors = console.Colors;
  std::vector<std::vector<std::string>> rows;
  // A missing or empty before or after status shows as "-".
  auto cell = [](const std::optional<std::string>& text) { return text && !text->empty() ? *text : "-"; };
  for (const auto& task : result.Tasks)
    rows.push_back({Code(task), task.Name.value_or(""), cell(task.Before), cell(task.After)});
  const std::vector<std::string> headers = result.DryRun
                                               ? std::vector<std::string>{"Task", "Name", "Current", "New"}
                                               : std::vector<std::string>{"Task", "Name", "Before", "After"};
  // The styles colour the code teal, the current status grey and the new status bold; the flag
  // list marks only the Task column.
  RichTables::Write(console, headers, rows,
                    {CellStyle::Teal(), CellStyle::Plain(), CellStyle::Grey(), CellStyle::Bold()},
                    {true, false, false, false});

  const std::string category = result.Status.CategoryLabel();
  Line(out, colors, "Status", result.Status.Name + (category.empty() ? "" : " (" + category + ")"));
  if (!result.Comment.empty()) {
    // The comment is summarised by line count, newlines plus one, so "a\nb" reads "2 lines".
    const auto lines = std::count(result.Comment.begin(), result.Comment.end(), '\n') + 1;
    Line(out, colors, "Comment",
         (lines == 1 ? std::string("1 line") : std::to_string(lines) + " lines") + ", " +
             (result.DryRun ? "will be added" : "added") + " to the history" +
             (result.AppendToDescription ? " and the description" : ""));
  } else if (result.AppendToDescription) {
    // This line appears only without a comment, because the comment line already mentions the
    // description.
    Line(out, colors, "Description",
         result.DryRun ? "a status entry will be appended" : "a status entry was appended");
  }
  if (!result.ClosedIn.empty()) Line(out, colors, "Closed in", result.ClosedIn);
  // Worked hours are shown only for a single task, next to that task's earlier value, or "none"
  // when it had none.
  if (result.Worked && result.Tasks.size() == 1) {
    const std::string before = Hours(result.Tasks[0].WorkedBefore);
    Line(out, colors, "Worked", Hours(result.Worked) + " (was " + (before.empty() ? "none" : before) + ")");
  }
  // The subject is the task code for one task, otherwise a count such as "3 tasks"; only the
  // applied confirmation uses it.
  const std::string subject =
      result.Tasks.size() == 1 ? Code(result.Tasks[0]) : std::to_string(result.Tasks.size()) + " tasks";
  if (result.DryRun) {
    out << colors.Yellow("Dry run:")
        << " nothing was changed. Run the command again without --dry-run to apply this change.\n";
  } else {
    out << colors.Green("Set") << " the status of " << subject << " to " << utf8::ForTerminal(result.Status.Name)
        << ".\n";
  }
}

}  // namespace zorv::TaskStatusOutput
