/*
 * Renders the dry-run result of creating a task. ToJson lists each property change, with empty
 * texts as JSON null, and says whether a description was given. Write shows the same changes as a
 * two-column table, then the dry-run notice.
 */
#include "cli/tasks/task_create_output.h"

#include <ostream>

namespace zorv::TaskCreateOutput {
namespace {

Json Text(const std::string& text) { return text.empty() ? Json() : Json(text); }

}  // namespace

Json ToJson(const TaskCreateResult& result, const std::vector<std::string>& warnings) {
  Json properties = Json::array();
  for (const auto& change : result.Properties)
    properties.push_back({{"property", Text(change.Key)}, {"label", Text(change.Label)}, {"value", Text(change.Display)}});
  // dryRun is the constant true, and only whether a description exists is reported, never its
  // text.
  return {{"dryRun", true}, {"properties", properties}, {"description", result.HasDescription}, {"warnings", warnings}};
}

void Write(const RichTables::Console& console, const TaskCreateResult& result) {
  std::vector<std::vector<std::string>> rows;
  for (const auto& change : result.Properties) rows.push_back({change.Label, change.Display});
  if (result.HasDescription) rows.push_back({"Description", "(from the description option)"});
  RichTables::Write(console, {"Property", "Value"}, rows, {CellStyle::Plain(), CellStyle::Bold()});
  *console.Out << console.Colors.Yellow("Dry run:")
               << " no task was created. Run the command again without --dry-run to create it.\n";
}

}  // namespace zorv::TaskCreateOutput
