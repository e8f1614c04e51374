/*
 * Formats the results of error edits, comments and merges, each both as a JSON object (ToJson) and
 * as terminal text (Write). Shared helpers keep the shapes consistent. Label gives "E" followed by
 * the number. Number and ErrorEditOutput::Text put an empty Json in place of a missing number or
 * an empty string. Edit and merge text is a RichTables table with a fixed style per column,
 * followed by one summary sentence chosen by dry run, unstored changes or the count of changes.
 * Warnings come from the caller and appear only in the JSON.
 */
#include "cli/errors/error_change_output.h"

#include <algorithm>
#include <ostream>

#include "util/utf8.h"

namespace zorv {
namespace {

// A missing number gives just "E".
std::string Label(const std::optional<int>& number) { return "E" + (number ? std::to_string(*number) : std::string()); }

Json Number(const std::optional<int>& number) { return number ? Json(*number) : Json(); }

// "1 line", "3 lines": the parts between line feeds.
std::string Lines(const std::string& text) {
  // A line is a part between line feeds, so empty text is "1 line" and "a\nb\n" is "3 lines".
  const auto parts = std::count(text.begin(), text.end(), '\n') + 1;
  return parts == 1 ? "1 line" : std::to_string(parts) + " lines";
}

// Only exactly 1 is singular, so 0 takes the plural: "0 reports move".
std::string Plural(long long count, const char* one, const char* many) { return count == 1 ? one : many; }

}  // namespace

namespace ErrorCommentOutput {

Json ToJson(const ErrorCommentResult& result, const std::vector<std::string>& warnings) {
  return {{"dryRun", result.DryRun},
          {"id", result.Id.ToString()},
          {"number", Number(result.Number)},
          {"name", ErrorEditOutput::Text(result.Name)},
          {"comment", result.Text},
          {"time", result.Time ? Json(result.Time->ToIso7()) : Json()},
          {"author", ErrorEditOutput::Text(result.Author)},
          {"warnings", warnings}};
}

void Write(std::ostream& out, const Palette& palette, const ErrorCommentResult& result) {
  // The name passes through ForTerminal and the target ends in a full stop, e.g. "E12 Login
  // fails.".
  const std::string target = Label(result.Number) + " " + utf8::ForTerminal(result.Name) + ".";
  if (result.DryRun)
    out << palette.Yellow("Dry run:") << " nothing was changed. A comment of " << Lines(result.Text)
        << " would be added to " << target << '\n';
  else
    out << palette.Green("Added") << " a comment of " << Lines(result.Text) << " to " << target << '\n';
}

}  // namespace ErrorCommentOutput

namespace ErrorEditOutput {

// An empty string stands for an absent value.
Json Text(const std::string& text) { return text.empty() ? Json() : Json(text); }

Json ToJson(const ErrorEditResult& result, const std::vector<std::string>& warnings) {
  Json errors = Json::array();
  for (const auto& item : result.Errors) {
    Json changes = Json::array();
    for (const auto& change : item.Changes)
      changes.push_back({{"property", change.Property},
                         {"label", change.Label},
                         {"before", Text(change.Before)},
                         {"after", Text(change.After)},
                         {"changed", change.Changed()}});
    errors.push_back(
        {{"id", item.Id.ToString()}, {"number", Number(item.Number)}, {"name", Text(item.Name)}, {"changes", changes}});
  }
  return {{"dryRun", result.DryRun},
          {"comment", Text(result.Comment)},
          {"notStored", result.NotStored},
          {"errors", errors},
          {"warnings", warnings}};
}

void Write(const RichTables::Console& console, const ErrorEditResult& result) {
  std::ostream& out = *console.Out;
  const Palette& colors = console.Colors;
  std::vector<std::vector<std::string>> rows;
  long long changed = 0;
  for (const auto& item : result.Errors)
    for (const auto& change : item.Changes) {
      rows.push_back({Label(item.Number), change.Label, change.Before.empty() ? "-" : change.Before,
                      change.After.empty() ? "-" : change.After});
      if (change.Changed()) ++changed;
    }
  const std::vector<std::string> headers = result.DryRun
                                               ? std::vector<std::string>{"Error", "Property", "Current", "New"}
                                               : std::vector<std::string>{"Error", "Property", "Before", "After"};
  // One style and one flag per column, four of each to match the four headers.
  RichTables::Write(console, headers, rows, {CellStyle::Teal(), CellStyle::Grey(), CellStyle::Grey(), CellStyle::Bold()},
                    {true, false, false, false});
  if (!result.Comment.empty()) {
    std::string label = "Comment";
    // "Comment" (7 characters) is padded to 12 so its text starts in a fixed column.
    label.resize(12, ' ');
    out << colors.Dim(label) << Lines(result.Comment) << ", " << (result.DryRun ? "will be added" : "added")
        << " to the history of the first change\n";
  }
  const bool one = result.Errors.size() == 1;
  // front() is used only when there is exactly one error; otherwise a count is shown, e.g. "3
  // errors".
  const std::string errors = one ? Label(result.Errors.front().Number) : std::to_string(result.Errors.size()) + " errors";
  // The checks run in order: a dry run first, then unstored changes, then real changes, and only
  // if none apply is nothing reported as changed. For example, NotStored 2 with changed 1 ends
  // "…the errors still have the old values (see the warnings); 1 other property was changed.".
  if (result.DryRun) {
    out << colors.Yellow("Dry run:") << " nothing was changed. Run the command again without --dry-run to apply "
        << Plural(changed, "this change", "these changes") << ".\n";
  } else if (result.NotStored > 0) {
    const int n = result.NotStored;
    out << colors.Yellow("Not stored:") << " the ZORV accepted " << n << ' ' << Plural(n, "change", "changes")
        << " but the " << Plural(n, "error still has", "errors still have") << " the old "
        << Plural(n, "value", "values") << " (see the warnings)";
    if (changed >= 1)
      out << "; " << changed << " other " << Plural(changed, "property was", "properties were") << " changed";
    out << ".\n";
  } else if (changed > 0) {
    out << colors.Green("Changed") << ' ' << changed << ' ' << Plural(changed, "property", "properties") << " of "
        << errors << ".\n";
  } else {
    out << "Nothing to change: " << errors << " already " << (one ? "has" : "have") << " these values.\n";
  }
}

}  // namespace ErrorEditOutput

namespace ErrorMergeOutput {

// The qualified zorv::Label reaches the anonymous-namespace helper; unqualified, the name would
// find this overload instead.
std::string Label(const ErrorMergePart& part) { return zorv::Label(part.Number); }

Json Part(const ErrorMergePart& part) {
  return {{"id", part.Id.ToString()},
          {"number", Number(part.Number)},
          {"name", ErrorEditOutput::Text(part.Name)},
          {"reports", Number(part.Reports)}};
}

Json ToJson(const ErrorMergeResult& result, const std::vector<std::string>& warnings) {
  Json target = Part(result.Target);
  // Only the target gets reportsBefore on top of the Part fields.
  target["reportsBefore"] = Number(result.TargetBefore);
  Json sources = Json::array(), merged = Json::array();
  for (const auto& source : result.Sources) {
    sources.push_back(Part(source));
    // `merged` lists just the source numbers, in source order.
    merged.push_back(Number(source.Number));
  }
  return {{"dryRun", result.DryRun},
          {"target", target},
          {"sources", sources},
          {"merged", merged},
          {"warnings", warnings}};
}

void Write(const RichTables::Console& console, const ErrorMergeResult& result) {
  std::ostream& out = *console.Out;
  const Palette& colors = console.Colors;
  std::vector<std::vector<std::string>> rows;
  std::string sources;
  long long moving = 0;
  for (const auto& source : result.Sources) {
    rows.push_back({Label(source), source.Name, source.Reports ? std::to_string(*source.Reports) : "-"});
    sources += (sources.empty() ? "" : ", ") + Label(source);
    // Unknown report counts add 0, so sources with 3 and unknown reports give "3 reports move".
    moving += source.Reports.value_or(0);
  }
  RichTables::Write(console, {"Error", "Name", "Reports"}, rows,
                    {CellStyle::Teal(), CellStyle::Plain(), CellStyle::Grey()}, {true, false, true});
  const std::string target = Label(result.Target);
  if (result.DryRun) {
    // For example, sources E4 (2 reports) and E7 (1 report) merged into E2 read "Without --dry-run
    // E4, E7 would be merged into E2 (3 reports move) and then deleted.".
    out << colors.Yellow("Dry run:") << " nothing was changed. Without --dry-run " << sources << " would be merged into "
        << target << " (" << moving << ' ' << Plural(moving, "report moves", "reports move")
        << ") and then deleted. This cannot be undone.\n";
    return;
  }
  // The post-merge count comes from the target's Reports; an unknown count shows "?", and "report"
  // is used only for exactly 1.
  const std::optional<int>& now = result.Target.Reports;
  out << colors.Green("Merged") << ' ' << sources << " into " << target << ' ' << utf8::ForTerminal(result.Target.Name)
      << ". " << target << " now has " << (now ? std::to_string(*now) : "?") << ' '
      << (now && *now == 1 ? "report" : "reports") << " (before: "
      << (result.TargetBefore ? std::to_string(*result.TargetBefore) : "?") << ").\n";
}

}  // namespace ErrorMergeOutput
}  // namespace zorv
