/*
 * Registers the create, edit and status subcommands under the tasks group and turns their parsed
 * options into calls of the change flows. Each Create function declares its options on the new
 * command and keeps the returned CLI::Option pointers. It then installs an action that, after
 * parsing, reads those pointers through ParseResult and hands the values to TasksCreateFlow,
 * TasksEditFlow or TasksStatusFlow inside CommandSupport::ExecuteAsync. Create and edit share the
 * per-property text options from AddPropertyOptions, kept as key/option pairs so that
 * PropertyRequests can later turn each given option into a TaskEditRequest.
 */
#include "cli/tasks/tasks_change_command.h"

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/list/filter_options.h"
#include "cli/list/option_values.h"
#include "cli/tasks/tasks_command.h"
#include "cli/tasks/description_input.h"
#include "cli/tasks/tasks_change_flows.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/tasks/task_edit_properties.h"
#include "util/text.h"

namespace zorv::TasksCommand {
namespace {

using FilterOptions::Join;

// Only options that yield a value through ParseResult::Text add a request, so an untouched
// property sends nothing. The requests follow the order of the pairs, which is the property
// table's order. Each request carries the key from the pair, not the spelling of the flag.
std::vector<TaskEditRequest> PropertyRequests(const std::vector<std::pair<std::string, CLI::Option*>>& options) {
  std::vector<TaskEditRequest> requests;
  for (const auto& [key, option] : options)
    if (auto value = ParseResult::Text(option)) requests.push_back({key, *value});
  return requests;
}

// The --clear keys as the table writes them; "Cannot clear ..." for any other.
std::vector<TaskEditRequest> Clears(const std::vector<std::string>& values) {
  std::vector<TaskEditRequest> clears;
  const auto& known = TaskEditProperties::ClearableKeys();
  // Repeated --clear options and comma-separated entries end up in one flat list, so '--clear a,b
  // --clear c' is handled like three separate entries.
  for (const auto& item : OptionValues::Split(values, true)) {
    // Matching ignores case, and the request stores the table's spelling (*it), not the user's. An
    // entry typed in any case therefore reaches the service in the form the table defines.
    auto it = std::find_if(known.begin(), known.end(),
                           [&](const std::string& key) { return text::EqualsIgnoreCase(key, item); });
    // The first unknown entry throws before anything is returned, so no partial list of clears
    // reaches the flow. The message lists every clearable key.
    if (it == known.end()) throw QueryException("Cannot clear '" + item + "'. Known: " + Join(known) + ".");
    // A clear is a request whose value is nullopt, which is what sets it apart from the property
    // requests that carry text. Duplicates are not removed: '--clear x,x' gives two requests.
    clears.push_back({*it, std::nullopt});
  }
  return clears;
}

}  // namespace

// Each property in TaskEditProperties::All becomes one text option. Its flag comes from
// property.Option() and its help from property.Description. The pair keeps property.Key, and that
// key, not the flag, names the request later.
std::vector<std::pair<std::string, CLI::Option*>> AddPropertyOptions(Command& command) {
  std::vector<std::pair<std::string, CLI::Option*>> options;
  for (const auto& property : TaskEditProperties::All())
    options.emplace_back(property.Key, command.AddText(property.Option(), property.Description));
  return options;
}

// Besides the shared properties, create takes customers, a description given inline or from a
// file, and the view options that decide how the new task is shown once it exists.
Command* CreateCreate(Command& group, const CliContext& context) {
  Command* create = group.AddCommand(
      "create",
      "Create a task and show it like 'view' does. The properties are the ones 'edit' changes; the ZORV fills in the "
      "defaults of the product.");
  CLI::Option* product = FilterOptions::AddProduct(*create);
  auto properties = AddPropertyOptions(*create);
  CLI::Option* customers = create->AddText("--customers", "Customers of the task: names or GUIDs, separated by commas.");
  CLI::Option* description = create->AddText(
      "--description",
      "Description as plain text. Write \\n for a line break (\\n\\n for a new paragraph, \\\\ for a backslash); for "
      "longer text use --description-file.");
  CLI::Option* description_file =
      create->AddText("--description-file", "Read the description from a text file, or '-' from standard input.");
  CLI::Option* fields =
      create->AddText("--fields", FilterOptions::FieldsHelp("What to show of the new task", FieldKeys()));
  CLI::Option* history_limit =
      create->AddInt("--history-limit", FilterOptions::HistoryLimitHelp("Most comments or history entries to show."));
  CLI::Option* max_lines = create->AddInt("--max-lines", kMaxLinesHelp);
  CLI::Option* dry_run =
      create->AddFlag("--dry-run", "Check the values and show what would be created, without creating anything.");
  create->SetAction([=](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      std::vector<TaskEditRequest> requests = PropertyRequests(properties);
      // Customers are not in the property table, so they are added by hand as one more request
      // with the key 'customers', after all property requests.
      if (auto value = ParseResult::Text(customers)) requests.push_back({"customers", *value});
      // The description options are passed on raw; TasksCreateFlow reads them only after it has
      // checked the requests. When --max-lines is absent, the value 60 is used.
      return TasksCreateFlow::RunAsync(context, result, result.Json(), requests, ParseResult::Text(description),
                                       ParseResult::Text(description_file), ParseResult::Text(fields),
                                       ParseResult::Int(history_limit), ParseResult::Int(max_lines).value_or(60),
                                       ParseResult::Flag(dry_run), ParseResult::Text(product), result.cancel);
    });
  });
  return create;
}

Command* CreateEdit(Command& group, const CliContext& context) {
  Command* edit = group.AddCommand("edit",
                                   "Change properties of one task by its task number. Each property is sent as its "
                                   "own request, like the task page of the ZORV does.");
  // The argument accepts a number with or without the T prefix. TasksEditFlow rejects a GUID
  // reference.
  CLI::Option* task = edit->AddArgument("task", "The task number (10211 or T10211). Tasks are changed by number.");
  CLI::Option* product = FilterOptions::AddProduct(*edit);
  auto properties = AddPropertyOptions(*edit);
  CLI::Option* customers =
      edit->AddText("--customers", "Replace all customers of the task: names or GUIDs, separated by commas.");
  CLI::Option* description = edit->AddText(
      "--description",
      "Replace the whole description with this plain text. Write \\n for a line break (\\n\\n for a new paragraph, "
      "\\\\ for a backslash).");
  CLI::Option* description_file = edit->AddText(
      "--description-file", "Replace the whole description with the text of a file, or of standard input with '-'.");
  CLI::Option* append = edit->AddText(
      "--append-description",
      "Add this plain text behind the existing description as new paragraphs. Write \\n for a line break (\\n\\n "
      "for a new paragraph, \\\\ for a backslash).");
  CLI::Option* append_file = edit->AddText(
      "--append-description-file",
      "Add the text of a file, or of standard input with '-', behind the existing description.");
  CLI::Option* reason = edit->AddText(
      "--priority-reason", "Why the priority changes; recorded in the history of the task. Only with --priority.");
  CLI::Option* clear = edit->AddTexts(
      "--clear", "Remove the value of a property; repeat the option or separate by commas. Known: " +
                     Join(TaskEditProperties::ClearableKeys()) + ".");
  CLI::Option* dry_run =
      edit->AddFlag("--dry-run", "Check the values and show what would change, without changing anything.");
  edit->SetAction([=](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      // Requests are built in a fixed order: property options, customers, the replacing
      // description, the appended description, then the clears. The flow receives them in this
      // order.
      std::vector<TaskEditRequest> requests = PropertyRequests(properties);
      if (auto value = ParseResult::Text(customers)) requests.push_back({"customers", *value});
      // DescriptionInput::Read gets the inline text and the file option together with their flag
      // names. A request is added only when it returns text. The inline and file variants of one
      // description each share a single call.
      if (auto text = DescriptionInput::Read(context, ParseResult::Text(description), "--description",
                                             ParseResult::Text(description_file), "--description-file"))
        requests.push_back({"description", *text});
      if (auto text = DescriptionInput::Read(context, ParseResult::Text(append), "--append-description",
                                             ParseResult::Text(append_file), "--append-description-file"))
        requests.push_back({"append-description", *text});
      // Clears are checked here, inside the ExecuteAsync callback, after the description inputs
      // have been read. An unknown key therefore surfaces only after any file or standard input
      // has been consumed.
      for (auto& request : Clears(ParseResult::Texts(clear))) requests.push_back(std::move(request));
      return TasksEditFlow::RunAsync(context, result, result.Json(), *ParseResult::Text(task), requests,
                                     ParseResult::Text(reason), ParseResult::Flag(dry_run), ParseResult::Text(product),
                                     result.cancel);
    });
  });
  return edit;
}

// All task numbers given share a single TaskStatusRequest, so each listed task gets the same
// status, comment and version.
Command* CreateStatus(Command& group, const CliContext& context) {
  Command* status = group.AddCommand(
      "status",
      "Set the status of one or several tasks by task number, like the status dialog of the ZORV: the status, a "
      "comment, the version it was closed with and the worked hours.");
  CLI::Option* tasks =
      status->AddArguments("tasks", "The task numbers (10211 or T10211); several tasks get the same status.");
  CLI::Option* product = FilterOptions::AddProduct(*status);
  CLI::Option* to = status->AddText(
      "--to",
      "The new status, by name or number. Only statuses of the groups Initial, In progress, Testing and Finished can "
      "be set; without --to the groups are listed.");
  CLI::Option* comment = status->AddText(
      "--comment",
      "Comment for the history of the task (and its description, see --no-append-to-description). Plain text. Write "
      "\\n for a line break (\\n\\n for a new paragraph, \\\\ for a backslash).");
  CLI::Option* comment_file =
      status->AddText("--comment-file", "Read the comment from a text file, or '-' from standard input.");
  CLI::Option* no_append = status->AddFlag(
      "--no-append-to-description",
      "Do not write the status change and the comment into the description. The ZORV does by default.");
  CLI::Option* closed_in = status->AddText("--closed-in", "Version the task is closed with, by name or number.");
  CLI::Option* worked = status->AddText("--worked", "Total hours worked on the task (3 or 3h). Only for one task.");
  CLI::Option* add_worked = status->AddText(
      "--add-worked", "Hours worked since the last status, added to the total (3 or 3h). Only for one task.");
  CLI::Option* dry_run =
      status->AddFlag("--dry-run", "Check the values and show what would change, without changing anything.");
  status->SetAction([=](const ParseResult& result) {
    return CommandSupport::ExecuteAsync(context, result, result.Json(), [&] {
      TaskStatusRequest request;
      // The comment is read first, through the same inline-or-file path as a description. If that
      // read throws, none of the later fields are filled.
      request.Comment = DescriptionInput::Read(context, ParseResult::Text(comment), "--comment",
                                               ParseResult::Text(comment_file), "--comment-file");
      request.Status = ParseResult::Text(to);
      // The flag is negated, so appending stays on unless --no-append-to-description is given.
      // This matches the help text's statement that the ZORV appends by default.
      request.AppendToDescription = !ParseResult::Flag(no_append);
      request.ClosedIn = ParseResult::Text(closed_in);
      // --worked and --add-worked stay raw text such as '3' or '3h'. They are passed on unparsed,
      // together with all task numbers.
      request.Worked = ParseResult::Text(worked);
      request.AddWorked = ParseResult::Text(add_worked);
      return TasksStatusFlow::RunAsync(context, result, result.Json(), ParseResult::Texts(tasks), request,
                                       ParseResult::Flag(dry_run), ParseResult::Text(product), result.cancel);
    });
  });
  return status;
}

}  // namespace zorv::TasksCommand
