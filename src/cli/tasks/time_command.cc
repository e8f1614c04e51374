/*
 * Builds the `tasks time` group and its eight subcommands. Each Create function registers its
 * arguments and options and keeps the option pointers. Act installs the action, which at run time
 * reads the parsed values through ParseResult and calls the matching TasksTimeFlow function inside
 * CommandSupport::ExecuteAsync. TimeOptions holds the seven time and text options that add and
 * edit share and reads them into either request type. The --type option of convert is checked by
 * CheckType while parsing.
 */
#include "cli/tasks/time_command.h"

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/help.h"
#include "cli/list/list_options.h"
#include "cli/tasks/description_input.h"
#include "cli/tasks/time_flow.h"
#include "core/context.h"

namespace zorv::TasksTimeCommand {
namespace {

// Help of the task argument, shared by list, start and add.
constexpr const char* kTask = "The task: its number (10211 or T10211) or its id (GUID).";

// A CLI11 validator: the empty string accepts, and any other text is the error shown. Only the two
// exact lower-case words pass, so 'Billing' is rejected.
std::string CheckType(std::string& value) {
  if (value == "billing" || value == "not-billing") return {};
  return "Argument '" + value + "' not recognized. Must be one of: 'billing', 'not-billing'.";
}

// The action frame of every subcommand: --json, then the body inside the wrapper.
template <class Body>
void Act(Command& command, const CliContext& context, Body body) {
  // The action keeps copies of the context and the body; json is read once and given to both
  // ExecuteAsync and the body.
  command.SetAction([context, body](const ParseResult& result) {
    const bool json = result.Json();
    // The inner lambda captures by reference the context, result and json of this call.
    return CommandSupport::ExecuteAsync(context, result, json, [&] { return body(context, result, json); });
  });
}

// The time and text options that add and edit share.
struct TimeOptions {
  // Pointers to options owned by the command. TimeOptions o{} starts them null, and every one must
  // be set before Read runs; add and edit both set all seven.
  CLI::Option *title, *description, *description_file, *start, *end, *hours, *date;

  // The description first, so that its errors (both options given) come first.
  template <class Request>
  Request Read(const CliContext& context) const {
    // Request is TimeAddRequest or TimeEditRequest, and both need the six fields filled here.
    Request request;
    // The inline text and the file option go to one reader, together with their names for its
    // messages; an absent option reaches it as an empty optional.
    request.Description = DescriptionInput::Read(context, ParseResult::Text(description), "--description",
                                                 ParseResult::Text(description_file), "--description-file");
    request.Title = ParseResult::Text(title);
    request.Start = ParseResult::Text(start);
    request.End = ParseResult::Text(end);
    request.Hours = ParseResult::Text(hours);
    request.Date = ParseResult::Text(date);
    return request;
  }
};

}  // namespace

// Every text option of this group goes through One, so each is made with the same form.
CLI::Option* One(Command& command, const char* name, const char* description) {
  return command.AddText(name, description);
}

// Shared by add, edit, delete and convert; the action reads it with ParseResult::Flag.
CLI::Option* DryRun(Command& command) {
  return command.AddFlag("--dry-run", "Check the values and show what would change, without changing anything.");
}

// Shared by all eight subcommands; an absent --product reaches the flow as an empty optional.
CLI::Option* Product(Command& command) {
  return One(command, "--product",
             "Product name or GUID. Overrides the product of the folder, ZORV_PRODUCT and the default product.");
}

// Returns the group, and each Create function below receives it and returns its own command.
Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand(
      "time",
      "Track time on tasks like the time tab of the task page: start and stop the timer, list, add, change and delete "
      "records, convert internal work into billing hours.");
  CreateList(*group, context);
  CreateActive(*group, context);
  CreateStart(*group, context);
  CreateStop(*group, context);
  CreateAdd(*group, context);
  CreateEdit(*group, context);
  CreateDelete(*group, context);
  CreateConvert(*group, context);
  // Lets the group, called with no subcommand, show its help.
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

Command* CreateList(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "list",
      "List the time records of a task: your own tracked time and the billing hours, newest first, paged, with the "
      "total of the page.");
  // A missing task reaches the flow as the empty string through value_or, and TaskReference::Parse
  // there handles it.
  CLI::Option* task = c->AddArgument("task", kTask);
  // The paging options. The ListOptions value is copied into the action and read only when the
  // action runs.
  const ListOptions list = ListOptions::AddPagingTo(*c);
  CLI::Option* product = Product(*c);
  Act(*c, context, [task, list, product](const CliContext& context, const ParseResult& result, bool json) {
    return TasksTimeFlow::ListAsync(context, result, json, ParseResult::Text(task).value_or(""), list,
                                    ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateActive(Command& group, const CliContext& context) {
  // Takes no task argument; only --product is read.
  Command* c = group.AddCommand("active", "Show the record that is being tracked, on any task, and for how long.");
  CLI::Option* product = Product(*c);
  Act(*c, context, [product](const CliContext& context, const ParseResult& result, bool json) {
    return TasksTimeFlow::ActiveAsync(context, result, json, ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateStart(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "start",
      "Start tracking time on a task. The record you are tracking on another task is stopped first; starting the same "
      "task again changes nothing.");
  CLI::Option* task = c->AddArgument("task", kTask);
  CLI::Option* product = Product(*c);
  Act(*c, context, [task, product](const CliContext& context, const ParseResult& result, bool json) {
    return TasksTimeFlow::StartAsync(context, result, json, ParseResult::Text(task).value_or(""),
                                     ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateStop(Command& group, const CliContext& context) {
  // Takes no task argument; an empty result from the service is reported, not treated as a
  // failure.
  Command* c = group.AddCommand("stop", "Stop the record that is being tracked. Nothing running is not an error.");
  CLI::Option* product = Product(*c);
  Act(*c, context, [product](const CliContext& context, const ParseResult& result, bool json) {
    return TasksTimeFlow::StopAsync(context, result, json, ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateAdd(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "add",
      "Add a time record to a task by hand: a duration (--hours) or a start and an end. To measure the time live use "
      "'start' and 'stop'.");
  CLI::Option* task = c->AddArgument("task", kTask);
  CLI::Option* product = Product(*c);
  // Value-initialized so the pointers start null; all seven are assigned below.
  TimeOptions o{};
  o.hours = One(*c, "--hours", "How long you worked: 1.5, 1.5h, 90m or 1h30m.");
  o.date = One(*c, "--date", "Day of a record given with --hours: today (the default), yesterday or 2026-10-19.");
  o.start = One(*c, "--start",
                "Start of the work: a time of today (09:30) or a date and time ('2026-10-19 09:30'). Needs --end.");
  o.end = One(*c, "--end", "End of the work, in the same notation. It must be after the start and not in the future.");
  o.title = One(*c, "--title", "Title of the record. The name of the task by default.");
  o.description = One(*c, "--description",
                      "What was done, plain text. Write \\n for a line break (\\n\\n for a new paragraph, \\\\ for "
                      "a backslash).");
  o.description_file = One(*c, "--description-file", "Read what was done from a text file, or '-' from standard input.");
  CLI::Option* user = One(*c, "--user", "Who worked: name, user name, e-mail, GUID or @me (the default).");
  CLI::Option* dry_run = DryRun(*c);
  // [=] copies the option pointers and o; the lambda's own context parameter is used, not a
  // capture.
  Act(*c, context, [=](const CliContext& context, const ParseResult& result, bool json) {
    // The time and text options are read before --user, so description errors come first.
    TimeAddRequest request = o.Read<TimeAddRequest>(context);
    request.User = ParseResult::Text(user);
    return TasksTimeFlow::AddAsync(context, result, json, ParseResult::Text(task).value_or(""), request,
                                   ParseResult::Flag(dry_run), ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateEdit(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "edit",
      "Change one internal work record: its text or its time. A running record can only change its text; stop it "
      "first to change the time.");
  // Edit names the record, not the task, and has no --user option.
  CLI::Option* record = c->AddArgument("record", "The time record by its number (5814) or id (GUID).");
  CLI::Option* product = Product(*c);
  TimeOptions o{};
  o.title = One(*c, "--title", "The new title.");
  o.description = One(*c, "--description",
                      "Replace what was done with this plain text; an empty text removes it. Write \\n for a line "
                      "break (\\n\\n for a new paragraph, \\\\ for a backslash).");
  o.description_file =
      One(*c, "--description-file", "Replace what was done with the text of a file, or of standard input with '-'.");
  o.start = One(*c, "--start", "The new start: a time of today (09:30) or a date and time ('2026-10-19 09:30').");
  o.end = One(*c, "--end", "The new end, in the same notation.");
  o.hours = One(*c, "--hours", "The new duration (1.5, 90m, 1h30m); the record then has no start and end.");
  o.date = One(*c, "--date", "The new day of a record that has a duration: today, yesterday or 2026-10-19.");
  CLI::Option* dry_run = DryRun(*c);
  // The record text passes through value_or(""), as the task does in add.
  Act(*c, context, [=](const CliContext& context, const ParseResult& result, bool json) {
    return TasksTimeFlow::EditAsync(context, result, json, ParseResult::Text(record).value_or(""),
                                    o.Read<TimeEditRequest>(context), ParseResult::Flag(dry_run),
                                    ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateDelete(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "delete",
      "Delete time records. Your own internal work can be deleted with the claim TrackTime; other records need "
      "ModifyBillingHours.");
  // One or more records; Texts reads them all as a list.
  CLI::Option* records = c->AddArguments("records", "The time records by their number (5814) or id (GUID).");
  CLI::Option* product = Product(*c);
  CLI::Option* dry_run = DryRun(*c);
  // Captures the three option pointers by value.
  Act(*c, context, [records, product, dry_run](const CliContext& context, const ParseResult& result, bool json) {
    return TasksTimeFlow::DeleteAsync(context, result, json, ParseResult::Texts(records), ParseResult::Flag(dry_run),
                                      ParseResult::Text(product), result.cancel);
  });
  return c;
}

Command* CreateConvert(Command& group, const CliContext& context) {
  Command* c = group.AddCommand(
      "convert",
      "Turn stopped internal work into billing hours, like the convert dialog of the time tab. Needs the claim "
      "ModifyBillingHours.");
  CLI::Option* records =
      c->AddArguments("records", "The time records by their number (5814); several are converted together.");
  CLI::Option* product = Product(*c);
  // CheckType rejects other values while parsing, before the action runs.
  CLI::Option* type = One(*c, "--type",
                          "What the records become: billing (billing relevant, the default) or not-billing (not "
                          "relevant for billing).")
                          ->check(CLI::Validator(CheckType, "TEXT"));
  // Passed through as given; an absent --activities reaches the flow as an empty optional.
  CLI::Option* activities = One(*c, "--activities", "Text for records that have no description yet; billing hours need one.");
  CLI::Option* dry_run = DryRun(*c);
  Act(*c, context, [=](const CliContext& context, const ParseResult& result, bool json) {
    // True unless --type is exactly 'not-billing', so an absent --type means billing hours.
    const bool billing = ParseResult::Text(type) != std::optional<std::string>("not-billing");
    return TasksTimeFlow::ConvertAsync(context, result, json, ParseResult::Texts(records), billing,
                                       ParseResult::Text(activities), ParseResult::Flag(dry_run),
                                       ParseResult::Text(product), result.cancel);
  });
  return c;
}

}  // namespace zorv::TasksTimeCommand
