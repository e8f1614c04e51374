/*
 * Reports an edit of one task. ToJson lists each change with its before and after values, empty
 * ones as null, and a changed flag. Write prints a title line and a table of every requested
 * change. It ends with a sentence chosen by the dry-run flag and by how many changes actually
 * differ. Cell formats each before or after text for that table.
 */
#include "cli/tasks/task_edit_output.h"

#include <algorithm>
#include <ostream>

#include "util/utf8.h"

namespace zorv::TaskEditOutput {

Json Value(const std::string& text) { return text.empty() ? Json() : Json(text); }

// A description is shown as a line count instead of its text: one newline gives "2 lines".
std::string Cell(const TaskEditChange& change, const std::string& text) {
  if (text.empty()) return "-";
  if (change.Key == "description") {
    const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
    return lines == 1 ? "1 line" : std::to_string(lines) + " lines";
  }
  std::string cell;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR directly before an LF is skipped, so CRLF, lone CR and lone LF each become one ", ";
    // "a\r\nb" gives "a, b".
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    if (text[i] == '\n' || text[i] == '\r') {
      cell += ", ";
    } else {
      cell += text[i];
    }
  }
  return cell;
}

Json ToJson(const TaskEditResult& result, const std::vector<std::string>& warnings) {
  Json changes = Json::array();
  for (const auto& change : result.Changes)
    changes.push_back({{"property", change.Key},
                       {"label", change.Label},
                       {"before", Value(change.Before)},
                       {"after", Value(change.After)},
                       {"changed", change.Changed()}});
  const TaskDetail& task = result.Task;
  return {{"id", task.Id ? Json(task.Id->ToString()) : Json()},
          {"number", task.Number ? Json(*task.Number) : Json()},
          {"name", Value(task.Name)},
          {"dryRun", result.DryRun},
          {"changes", changes},
          {"warnings", warnings}};
}

void Write(const RichTables::Console& console, const TaskEditResult& result) {
  std::ostream& out = *console.Out;
  const Palette& colors = console.Colors;
  const std::string number = result.Task.Number ? std::to_string(*result.Task.Number) : "";
  // A task without a number still prints "T" alone; the name passes through ForTerminal before it
  // reaches the terminal.
  out << colors.Wrap("1;36", "T" + number) << "  " << colors.Bold(utf8::ForTerminal(result.Task.Name)) << '\n';
  std::vector<std::vector<std::string>> rows;
  for (const auto& change : result.Changes)
    rows.push_back({change.Label, Cell(change, change.Before), Cell(change, change.After)});
  // A dry run labels the columns current and new, and an applied edit labels them before and
  // after.
  const std::vector<std::string> headers = result.DryRun ? std::vector<std::string>{"Property", "Current", "New"}
                                                         : std::vector<std::string>{"Property", "Before", "After"};
  RichTables::Write(console, headers, rows, {CellStyle::Plain(), CellStyle::Grey(), CellStyle::Bold()});
  // Only changes whose Changed() is true are counted. The count picks singular or plural wording
  // and whether the applied result reads as changed.
  const auto changed =
      std::count_if(result.Changes.begin(), result.Changes.end(), [](const TaskEditChange& c) { return c.Changed(); });
  if (result.DryRun) {
    out << colors.Yellow("Dry run:") << " nothing was changed. Run the command again without --dry-run to apply "
        << (changed == 1 ? "this change" : "these changes") << ".\n";
  } else if (changed > 0) {
    out << colors.Green("Changed") << ' ' << changed << ' ' << (changed == 1 ? "property" : "properties") << " of T"
        << number << ".\n";
  } else {
    // No requested value differed, so the wording counts all requested changes rather than the
    // changed ones.
    out << colors.Yellow("Nothing changed:") << " the task already had "
        << (result.Changes.size() == 1 ? "this value" : "these values") << ".\n";
  }
}

}  // namespace zorv::TaskEditOutput
