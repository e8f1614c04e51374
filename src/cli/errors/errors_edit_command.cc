// `errors edit`, `errors comment` and `errors merge`: their arguments and options,
// read in the order that decides which usage error comes first.
#include <algorithm>

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/errors/errors_change_flows.h"
#include "cli/errors/errors_command.h"
#include "cli/list/filter_options.h"
#include "cli/list/option_values.h"
#include "cli/tasks/description_input.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/error_enums.h"
#include "util/text.h"

namespace zorv::ErrorsCommand {
namespace {

// Names accepted by --clear. Input is compared ignoring ASCII case, and the matched entry from
// this table is used from then on.
const char* const kClearable[] = {"developer", "component", "task"};

}  // namespace

Command* CreateEdit(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "edit",
      "Change the status, type, component, developer or linked task of one or several errors by error number. Each "
      "property is sent as its own request, like the error list of the ZORV does; the same change goes to every "
      "error named.");
  // Marked not required, so an empty error list is left to ErrorEditService::Check rather than
  // rejected by the parser.
  CLI::Option* errors =
      c->AddArguments("errors", "The error numbers (90 or E90); several errors get the same change.")->required(false);
  CLI::Option* product = FilterOptions::AddProduct(*c);
  CLI::Option* status =
      c->AddText("--status", "The new status. Known: " + ErrorEnums::KebabList(ErrorEnums::Statuses()) + ".");
  CLI::Option* fixed_in =
      c->AddText("--fixed-in", "Version the error was fixed with (name or number); goes with --status.");
  CLI::Option* type =
      c->AddText("--type", "The new error type. Known: " + ErrorEnums::KebabList(ErrorEnums::Types()) + ".");
  CLI::Option* developer = c->AddText(
      "--developer",
      "Assign this developer (name, user name, e-mail, GUID or @me); replaces the developers the error has now.");
  CLI::Option* component = c->AddText("--component", "The component (name or number).");
  CLI::Option* task = c->AddText(
      "--task",
      "Link the errors to this task, which tracks the work on them: its number (10211 or T10211) or its id (GUID). A "
      "task can track many errors; an error has one task. The ZORV writes no comment for the link.");
  // Values are collected as a list and split on commas in the action, so "--clear developer,task"
  // and two --clear options behave the same.
  CLI::Option* clear = c->AddTexts("--clear",
                                   "Remove the developer, the component or the task link; repeat the option or "
                                   "separate by commas. Known: developer, component, task.");
  CLI::Option* comment = c->AddText(
      "--comment", "Comment for the history of the first change. Plain text; write \\n for a line break.");
  CLI::Option* comment_file =
      c->AddText("--comment-file", "Read the comment from a text file, or '-' from standard input.");
  CLI::Option* dry_run =
      c->AddFlag("--dry-run", "Check the values and show what would change, without changing anything.");
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // --clear is read first, so an unknown name there is reported before any other option or the
      // comment input is looked at.
      ErrorEditRequest request;
      for (const auto& value : OptionValues::Split(ParseResult::Texts(clear), true)) {
        // Case-insensitive lookup; for example "Developer" matches "developer". A duplicate such
        // as "task,task" just sets the same flag twice.
        auto known = std::find_if(std::begin(kClearable), std::end(kClearable),
                                  [&](const char* key) { return text::AsciiEqualsIgnoreCase(key, value); });
        if (known == std::end(kClearable))
          throw QueryException("Cannot clear '" + value + "'. Known: developer, component, task.");
        // Copied from the table entry, so the comparisons below see the lowercase spelling
        // whatever case the user typed.
        const std::string key = *known;
        if (key == "developer") request.ClearDeveloper = true;
        if (key == "component") request.ClearComponent = true;
        if (key == "task") request.ClearTask = true;
      }
      request.Status = ParseResult::Text(status);
      request.FixedIn = ParseResult::Text(fixed_in);
      request.Type = ParseResult::Text(type);
      request.Developer = ParseResult::Text(developer);
      request.Component = ParseResult::Text(component);
      // Takes the comment from --comment or --comment-file through DescriptionInput::Read. Any
      // failure there is raised before the edit flow's own checks run.
      request.Comment = DescriptionInput::Read(context, ParseResult::Text(comment), "--comment",
                                               ParseResult::Text(comment_file), "--comment-file");
      request.Task = ParseResult::Text(task);
      // The error list, dry-run flag and product are read here and passed on unchanged; all
      // validation of the request happens in the flow.
      return ErrorsEditFlow::RunAsync(context, result, json, ParseResult::Texts(errors), request,
                                      ParseResult::Flag(dry_run), ParseResult::Text(product), result.cancel);
    });
  });
  return c;
}

Command* CreateComment(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("comment",
                                "Add a comment to the history of an error, like the comment box of the error page of "
                                "the ZORV. Plain text; write \\n for a line break (\\\\ for a backslash).");
  CLI::Option* error = c->AddArgument("error", "The error: its number (90 or E90) or its id (GUID).");
  // The third argument makes the text positional optional, so the comment can come from
  // --text-file instead.
  CLI::Option* text =
      c->AddArgument("text", "The comment as plain text, or '-' to read it from standard input.", false);
  CLI::Option* text_file = c->AddText("--text-file", "Read the comment from a text file, or '-' from standard input.");
  CLI::Option* product = FilterOptions::AddProduct(*c);
  CLI::Option* dry_run =
      c->AddFlag("--dry-run", "Check the error and show what would be added, without adding anything.");
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      std::optional<std::string> argument = ParseResult::Text(text);
      std::optional<std::string> file = ParseResult::Text(text_file);
      // A '-' argument with no --text-file is turned into a read of standard input, the same as
      // "--text-file -". When --text-file is also given, both values go to DescriptionInput::Read
      // unchanged.
      if (argument == "-" && !file) {
        argument.reset();
        file = "-";
      }
      // "the comment" is the name the positional argument gets in this reader's messages.
      const std::optional<std::string> comment =
          DescriptionInput::Read(context, argument, "the comment", file, "--text-file");
      // A missing error argument is passed as "", and the comment may be absent; the flow rejects
      // a missing or blank comment.
      return ErrorsCommentFlow::RunAsync(context, result, json, ParseResult::Text(error).value_or(""), comment,
                                         ParseResult::Flag(dry_run), ParseResult::Text(product), result.cancel);
    });
  });
  return c;
}

Command* CreateMerge(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "merge",
      "Merge errors into one: the reports, stack traces, history, assignments and notes of the sources move to the "
      "error named by --into, the sources are deleted by the ZORV. This cannot be undone: check it with --dry-run "
      "first.");
  // Not required at parse time, so an empty source list is left to ErrorMergeService::Check.
  CLI::Option* errors =
      c->AddArguments("errors", "The error numbers to merge into the target (90 or E90).")->required(false);
  CLI::Option* into =
      c->AddText("--into", "The error that survives the merge: its number (90 or E90) or its id (GUID).");
  CLI::Option* product = FilterOptions::AddProduct(*c);
  CLI::Option* dry_run =
      c->AddFlag("--dry-run", "Check the errors and show what would be merged, without changing anything.");
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // --into is passed through as an optional text; the flow reports it when missing or blank.
      return ErrorsMergeFlow::RunAsync(context, result, json, ParseResult::Texts(errors), ParseResult::Text(into),
                                       ParseResult::Flag(dry_run), ParseResult::Text(product), result.cancel);
    });
  });
  return c;
}

}  // namespace zorv::ErrorsCommand
