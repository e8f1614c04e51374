/*
 * Turns the results of the time subcommands into JSON documents and text. The JSON builders wrap
 * TimeEntry::ToJson for each record, use null for absent records and add a warnings array. The
 * text writers print to the console's stream with its palette and share WriteEntries for the
 * record table. Stored hours go through StoredSpan and running records through
 * TimeEntry::ElapsedAt, Duration formats either, and each function takes the same `now` so one
 * output shows one moment.
 */
#include "cli/tasks/time_output.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

#include "cli/tasks/task_status_output.h"
#include "util/utf8.h"

namespace zorv::TaskTimeOutput {
namespace {

Json Records(const std::vector<TimeEntry>& entries, const DateTimeOffset& now) {
  // An empty list gives [] rather than null.
  Json array = Json::array();
  for (const auto& entry : entries) array.push_back(TimeEntry::ToJson(entry, now));
  return array;
}

Json Record(const std::optional<TimeEntry>& entry, const DateTimeOffset& now) {
  // An absent record becomes JSON null, so the key is still present.
  return entry ? TimeEntry::ToJson(*entry, now) : Json();
}

Json Strings(const std::vector<std::string>& texts) {
  Json array = Json::array();
  for (const auto& text : texts) array.push_back(text);
  return array;
}

// Stored hours added up, then to the minute; running records as far as they ran.
Ticks Summed(const std::vector<TimeEntry>& entries, const DateTimeOffset& now) {
  // Stored hours are summed as doubles and rounded once. Three records of 0.33 h make 0.99 h, or
  // 59.4 minutes, shown as 59m, where rounding each first would give 60m. Running records add
  // their elapsed ticks exactly.
  double stored = 0;
  Ticks running{0};
  for (const auto& entry : entries) {
    if (entry.IsRunning())
      running += TimeEntry::ElapsedAt(entry, now);
    else
      stored += entry.Hours;
  }
  return StoredSpan(stored) + running;
}

bool AnyRunning(const std::vector<TimeEntry>& entries) {
  for (const auto& entry : entries)
    if (entry.IsRunning()) return true;
  return false;
}

// Entry titles, task names and the next command pass through utf8::ForTerminal before printing.
std::string Terminal(const std::string& text) { return utf8::ForTerminal(text); }

void WriteDetails(std::ostream& out, const Palette& palette, const TimeEntry& entry) {
  // A record without a number shows '-'.
  TaskStatusOutput::Line(out, palette, "Record", entry.Number ? std::to_string(*entry.Number) : "-");
  TaskStatusOutput::Line(out, palette, "Started", LocalTime(entry.Start));
}

}  // namespace

std::string Duration(Ticks span) {
  // duration_cast cuts the span to whole seconds toward zero.
  long long seconds = std::chrono::duration_cast<std::chrono::seconds>(span).count();
  // Only stored hours can be negative; they keep their sign.
  const std::string sign = seconds < 0 ? "-" : "";
  seconds = std::llabs(seconds);
  // For example, 45 s gives 45s, 600 s gives 10m, 3725 s gives 1h 02m and -90 s gives -1m; seconds
  // appear only under a minute.
  if (seconds < 60) return sign + std::to_string(seconds) + "s";
  const long long hours = seconds / 3600, minutes = seconds / 60 % 60;
  if (hours == 0) return sign + std::to_string(minutes) + "m";
  // Minutes after hours are padded to two digits, so 1h 05m lines up with 1h 15m.
  return sign + std::to_string(hours) + "h " + (minutes < 10 ? "0" : "") + std::to_string(minutes) + "m";
}

Ticks StoredSpan(double hours) {
  // Far beyond any record, and inside the range of the tick count.
  constexpr double kMaxHours = 1e8;
  // NaN has no minutes and counts as zero.
  if (std::isnan(hours)) return Ticks{0};
  // Clamped before the multiplication and the cast so the minute count fits a long long. nearbyint
  // rounds with the current mode, which is to nearest by default; for example, 1.5 h gives 90
  // minutes.
  double minutes = std::nearbyint(std::clamp(hours, -kMaxHours, kMaxHours) * 60);
  // A nonzero value under half a minute still shows as one minute with its sign: 0.005 h is 0.3
  // minutes, rounds to 0, and becomes 1.
  if (minutes == 0 && hours != 0) minutes = hours > 0 ? 1 : -1;
  return std::chrono::minutes{static_cast<long long>(minutes)};
}

Ticks Shown(const TimeEntry& entry, const DateTimeOffset& now) {
  // A running record shows its elapsed time at now; a stopped one shows its stored hours.
  return entry.IsRunning() ? TimeEntry::ElapsedAt(entry, now) : StoredSpan(entry.Hours);
}

std::string LocalTime(const std::optional<DateTimeOffset>& time) { return time ? time->LocalText() : "-"; }

std::string TaskLabel(const TimeEntry& entry) {
  // With a task number this gives 'T10211 Title'; without one, the title alone.
  return entry.TaskNumber ? "T" + std::to_string(*entry.TaskNumber) + " " + entry.Title : entry.Title;
}

std::string Plural(long long count, const std::string& noun) {
  // 1 gives '1 record'; 0 and 2 give '0 records' and '2 records'.
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// ---- JSON ----

Json ActiveJson(const std::optional<TimeEntry>& entry, const DateTimeOffset& now) {
  // running and entry always agree: false goes with a null entry.
  return {{"running", entry.has_value()}, {"entry", Record(entry, now)}};
}

Json StartJson(const TimeStartResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings) {
  // stopped is null when the result holds no stopped record.
  return {{"alreadyRunning", result.AlreadyRunning},
          {"entry", Record(result.Started, now)},
          {"stopped", Record(result.Stopped, now)},
          {"warnings", Strings(warnings)}};
}

Json StopJson(const std::optional<TimeEntry>& entry, const DateTimeOffset& now) {
  return {{"stopped", entry.has_value()}, {"entry", Record(entry, now)}};
}

Json ListJson(const TaskTimeList& list, const DateTimeOffset& now, const std::vector<std::string>& warnings) {
  // total and taskNumber are null when unknown. totalHours comes from TimeEntry::TotalHours, while
  // the text total uses Summed.
  const PagedResult<TimeEntry> page = list.Paged();
  return {{"taskId", list.TaskId.ToString()},
          {"taskNumber", list.TaskNumber ? Json(*list.TaskNumber) : Json()},
          {"taskName", list.TaskName},
          {"total", list.Total ? Json(*list.Total) : Json()},
          {"page", page.Page},
          {"limit", page.Limit},
          {"hasMore", page.HasMore()},
          {"totalHours", TimeEntry::TotalHours(list.Entries, now)},
          {"running", AnyRunning(list.Entries)},
          {"entries", Records(list.Entries, now)},
          {"warnings", Strings(warnings)}};
}

Json SaveJson(const TimeChangeResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings) {
  return {{"dryRun", result.DryRun},
          {"entry", TimeEntry::ToJson(result.Entry, now)},
          {"before", Record(result.Before, now)},
          {"warnings", Strings(warnings)}};
}

Json DeleteJson(const TimeDeleteResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings) {
  return {{"dryRun", result.DryRun}, {"entries", Records(result.Entries, now)}, {"warnings", Strings(warnings)}};
}

Json ConvertJson(const TimeConvertResult& result, const DateTimeOffset& now, const std::vector<std::string>& warnings) {
  return {{"dryRun", result.DryRun},
          {"type", result.Type},
          {"converted", result.Converted},
          {"entries", Records(result.Entries, now)},
          {"warnings", Strings(warnings)}};
}

// ---- text ----

void WriteEntries(const RichTables::Console& console, const std::vector<TimeEntry>& entries,
                  const DateTimeOffset& now) {
  // One row per record, in the order of the vector; the styles follow the eight headers in order.
  std::vector<std::vector<std::string>> rows;
  // A running record has 'running' in the To column and its elapsed time under Time.
  for (const auto& entry : entries)
    rows.push_back({entry.Number ? std::to_string(*entry.Number) : "-",
                    entry.Date ? entry.Date->ToIso().substr(0, 10) : "-",
                    entry.Executer.empty() ? "-" : entry.Executer,
                    LocalTime(entry.Start),
                    entry.IsRunning() ? "running" : LocalTime(entry.End),
                    Duration(Shown(entry, now)),
                    entry.TypeName(),
                    entry.Title});
  RichTables::Write(console, {"No", "Date", "Who", "From", "To", "Time", "Type", "Title"}, rows,
                    {CellStyle::Teal(), CellStyle::Plain(), CellStyle::Plain(), CellStyle::Grey(), CellStyle::Grey(),
                     CellStyle::Bold(), CellStyle::Grey(), CellStyle::Plain()},
                    {true, true, false, true, true, true, true, false});
}

void WriteActive(const RichTables::Console& console, const std::optional<TimeEntry>& entry,
                 const DateTimeOffset& now) {
  std::ostream& out = *console.Out;
  // An empty optional means nothing is tracked, and the detail lines below need a record.
  if (!entry) {
    out << "No time is being tracked.\n";
    return;
  }
  out << console.Colors.Green("Tracking") << ' ' << Terminal(TaskLabel(*entry)) << " for "
      << Duration(TimeEntry::ElapsedAt(*entry, now)) << ".\n";
  WriteDetails(out, console.Colors, *entry);
}

void WriteStart(const RichTables::Console& console, const TimeStartResult& result, const DateTimeOffset& now) {
  std::ostream& out = *console.Out;
  // The stopped record comes first; when Started is absent only that line is printed.
  if (result.Stopped)
    out << console.Colors.Yellow("Stopped") << ' ' << Terminal(TaskLabel(*result.Stopped)) << " after "
        << Duration(StoredSpan(result.Stopped->Hours)) << ".\n";
  if (!result.Started) return;
  // Starting the task that already runs prints the time so far instead of 'Started'.
  if (result.AlreadyRunning)
    out << Terminal(TaskLabel(*result.Started)) << " is already being tracked ("
        << Duration(TimeEntry::ElapsedAt(*result.Started, now)) << " so far).\n";
  else
    out << console.Colors.Green("Started") << " tracking " << Terminal(TaskLabel(*result.Started)) << ".\n";
}

void WriteStop(const RichTables::Console& console, const std::optional<TimeEntry>& entry) {
  std::ostream& out = *console.Out;
  if (!entry) {
    out << "No time was being tracked; nothing to stop.\n";
    return;
  }
  // The stopped record has stored hours, so they are used rather than ElapsedAt.
  out << console.Colors.Green("Stopped") << ' ' << Terminal(TaskLabel(*entry)) << " after "
      << Duration(StoredSpan(entry->Hours)) << ".\n";
}

void WriteList(const RichTables::Console& console, const TaskTimeList& list, const DateTimeOffset& now,
               const std::string& next_command) {
  std::ostream& out = *console.Out;
  const Palette& colors = console.Colors;
  const PagedResult<TimeEntry> page = list.Paged();
  const std::string label = list.TaskNumber ? "T" + std::to_string(*list.TaskNumber) : "The task";
  if (list.Entries.empty()) {
    // An empty page beyond the first while the task has records means --page went past the end. On
    // page 1, or with a zero or unknown total, the plain message is printed.
    if (page.Page > 1 && list.Total && *list.Total > 0)
      out << "No time records on page " << page.Page << " of " << label << ' ' << Terminal(list.TaskName)
          << ". There are " << *list.Total << "; use a lower --page.\n";
    else
      out << "No time records on " << label << ' ' << Terminal(list.TaskName) << ".\n";
    return;
  }
  out << label << ' ' << colors.Bold(Terminal(list.TaskName)) << '\n';
  WriteEntries(console, list.Entries, now);
  // The total covers this page only, adding running records up to now.
  TaskStatusOutput::Line(out, colors, "Total",
                         Duration(Summed(list.Entries, now)) + " in " +
                             Plural(static_cast<long long>(list.Entries.size()), "record") +
                             (AnyRunning(list.Entries) ? ", one is running" : ""));
  // The range line appears unless page 1 holds everything, that is on any later page or on page 1
  // with more to come.
  if (page.Page != 1 || page.HasMore())
    out << colors.Dim("Showing " + std::to_string(page.First()) + "-" + std::to_string(page.Last()) +
                      (list.Total ? " of " + std::to_string(*list.Total) : "") +
                      " records; the total is for this page.")
        << '\n';
  if (page.HasMore()) out << colors.Dim("Next page:") << ' ' << colors.Cyan(Terminal(next_command)) << '\n';
}

void WriteSave(const RichTables::Console& console, const TimeChangeResult& result, const DateTimeOffset& now) {
  std::ostream& out = *console.Out;
  WriteEntries(console, {result.Entry}, now);
  // The leading space is included so that a missing number leaves no double space.
  const std::string number = result.Entry.Number ? " " + std::to_string(*result.Entry.Number) : "";
  // Before is present for an edit, so the dry run says 'apply'; for an add it says 'add'.
  if (result.DryRun)
    out << console.Colors.Yellow("Dry run:") << " nothing was changed. Run the command again without --dry-run to "
        << (result.Before ? "apply" : "add") << " this record.\n";
  else if (result.Before)
    out << console.Colors.Green("Changed") << " time record" << number << ".\n";
  else
    out << console.Colors.Green("Added") << " time record" << number << " to " << Terminal(TaskLabel(result.Entry))
        << ".\n";
}

void WriteDelete(const RichTables::Console& console, const TimeDeleteResult& result, const DateTimeOffset& now) {
  std::ostream& out = *console.Out;
  WriteEntries(console, result.Entries, now);
  const auto count = static_cast<long long>(result.Entries.size());
  if (result.DryRun)
    out << console.Colors.Yellow("Dry run:") << " nothing was changed. Without --dry-run " << Plural(count, "record")
        << " would be deleted.\n";
  else
    out << console.Colors.Green("Deleted") << ' ' << Plural(count, "time record") << ".\n";
}

void WriteConvert(const RichTables::Console& console, const TimeConvertResult& result, const DateTimeOffset& now) {
  std::ostream& out = *console.Out;
  WriteEntries(console, result.Entries, now);
  // Any type other than 'billing' gets the not-billing wording.
  const std::string kind = result.Type == "billing" ? "billing hours" : "hours that are not relevant for billing";
  if (result.DryRun)
    out << console.Colors.Yellow("Dry run:") << " nothing was changed. Without --dry-run "
        << Plural(static_cast<long long>(result.Entries.size()), "record") << " would become " << kind << ".\n";
  else
    out << console.Colors.Green("Converted") << ' ' << Plural(result.Converted, "record") << " to " << kind << ".\n";
}

}  // namespace zorv::TaskTimeOutput
