/*
 * Builds the tasks command group with its list and view subcommands, and holds the helpers that
 * the change commands share: FieldKeys, kMaxLinesHelp and ParseScope. Create adds list, view,
 * create, edit, status and the time commands, then sets the group to show its help when no
 * subcommand is given. For list, every option pointer lives in one ListOptionSet captured by value
 * in the action. That action turns the set into a TaskListQuery through ReadQuery and hands it to
 * TasksListFlow, while view passes its few options straight to TasksViewFlow.
 */
#include "cli/tasks/tasks_command.h"

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/help.h"
#include "cli/list/filter_options.h"
#include "cli/list/option_values.h"
#include "cli/tasks/tasks_change_command.h"
#include "cli/tasks/tasks_list_flow.h"
#include "cli/tasks/tasks_view_flow.h"
#include "cli/tasks/time_command.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/tasks/task_columns.h"
#include "core/tasks/task_detail_columns.h"

namespace zorv::TasksCommand {
namespace {

// This text is appended by the named helper in CreateList to the help of options that take several
// names or numbers.
constexpr const char* kOneOf = "; several mean 'one of' (repeat the option or use commas).";

// Builds the help of --match from FilterOptions::MatchHelp, using the task wording and a line of
// sample patterns.
std::string MatchDescription() {
  return FilterOptions::MatchHelp(
      {"Keep tasks whose name OR description (plain text) matches a regular expression. No other field is searched",
       "descriptions", "a name or description", "task",
       "--match 'login|logout'  --match '^fix\\b'  --match 'T\\d{4,}'  --match '(?s)error.*timeout'  "
       "--match '[a-z\u00E4\u00F6\u00FC\u00DF]+ung\\b'"});
}

// This is the --max-lines value that view uses when the option is absent.
constexpr int kDefaultMaxLines = 60;

// CheckScope accepts exactly these values. ParseScope maps every value except the first three to
// Unassigned, so a new entry here also needs a branch there.
const char* const kScopes[] = {"mine", "all", "assigned-to-me", "unassigned"};

using FilterOptions::Date;
using FilterOptions::Join;
using FilterOptions::Split;

template <class T>
std::string KeysOf(const ColumnSet<T>& set) {
  std::vector<std::string> keys;
  for (const auto& column : set.Columns()) keys.push_back(column.Key);
  return Join(keys);
}

// Works as a CLI11 validator: an empty string accepts the value, and any other string is the error
// shown. The list in the message is written out by hand, not built from kScopes.
std::string CheckScope(std::string& value) {
  for (const char* scope : kScopes)
    if (value == scope) return {};
  return "Argument '" + value + "' not recognized. Must be one of: 'mine', 'all', 'assigned-to-me', 'unassigned'.";
}

// The options of `tasks list` in help order, as the action reads them.
struct ListOptionSet {
  // Copying the struct into the action copies these pointers, not the options they point to.
  // Value-initialization in CreateList starts them all as null.
  CLI::Option *product, *scope, *search, *status, *status_not, *type, *priority, *component, *component_not,
      *department, *version, *version_from, *version_to, *implement_in, *customer, *creator, *supporter, *developer,
      *no_developer, *responsible, *reference, *grouping, *attribute, *attribute_not, *taskboard, *no_taskboard,
      *include_linked, *number_prefix, *final_by, *final_from, *final_to, *match, *modify_request, *filter_json;
  // These are the created and modified date options from DateOptions::AddTo; ModifiedAfter is read
  // from them as a computed value.
  FilterOptions::DateOptions dates;
  // These are the paging, sort and column options from ListOptions::AddTo. ReadQuery keeps only
  // Sort from them, and TasksListFlow receives the whole set.
  ListOptions list;
};

// The query in the order that decides which error comes first and when standard
// input is read.
TaskListQuery ReadQuery(const CliContext& context, const ListOptionSet& o, bool json) {
  // A single now serves every relative date, so '7d' in --created-after and in --final-from count
  // back from the same instant.
  const DateTimeOffset now = context.Time();
  // ModifiedAfter is computed before every other field, so its error comes first, even though it
  // is stored further down.
  std::optional<DateTimeOffset> modified_after = o.dates.ModifiedAfter(now);
  TaskListQuery q;
  q.Attribute = Split(o.attribute);
  q.AttributeNot = Split(o.attribute_not);
  q.Component = Split(o.component);
  q.ComponentNot = Split(o.component_not);
  q.CreatedAfter = Date(o.dates.created_after, "--created-after", now);
  q.CreatedBefore = Date(o.dates.created_before, "--created-before", now);
  q.Creator = Split(o.creator);
  q.Customer = Split(o.customer);
  q.Department = Split(o.department);
  q.Developer = Split(o.developer);
  // ReadFilterJson gets the context, so the filter JSON can be read from outside here, but only
  // after the fields above have been read without error.
  q.FilterJson = OptionValues::ReadFilterJson(context, ParseResult::Text(o.filter_json));
  q.FinalBy = Split(o.final_by);
  q.FinalFrom = Date(o.final_from, "--final-from", now);
  q.FinalTo = Date(o.final_to, "--final-to", now);
  q.Grouping = Split(o.grouping, false);
  q.ImplementIn = ParseResult::Text(o.implement_in);
  q.Match = ParseResult::Text(o.match);
  q.IncludeLinked = ParseResult::Flag(o.include_linked);
  q.ModifiedAfter = modified_after;
  q.ModifiedBefore = Date(o.dates.modified_before, "--modified-before", now);
  q.ModifyRequest = ParseResult::Text(o.modify_request);
  q.NoDeveloper = ParseResult::Flag(o.no_developer);
  q.NoTaskboard = ParseResult::Flag(o.no_taskboard);
  q.NumberPrefix = ParseResult::Int(o.number_prefix);
  q.Priority = Split(o.priority);
  q.Reference = Split(o.reference, false);
  q.Responsible = Split(o.responsible);
  // The text reaching ParseScope has already passed CheckScope at parse time.
  q.Scope = ParseScope(ParseResult::Text(o.scope));
  q.Search = Split(o.search, false);
  // Read(json) reads the list options, but only the sort order is kept in the query.
  q.Sort = o.list.Read(json).Sort;
  q.Status = Split(o.status);
  q.StatusNot = Split(o.status_not);
  q.Supporter = Split(o.supporter);
  q.Taskboard = ParseResult::Text(o.taskboard);
  q.Type = Split(o.type);
  q.Version = Split(o.version);
  q.VersionFrom = ParseResult::Text(o.version_from);
  q.VersionTo = ParseResult::Text(o.version_to);
  return q;
}

}  // namespace

const char* const kMaxLinesHelp =
    "Most lines shown of a description, a comment or a changelog; 0 shows everything. --json is never cut.";

// These are the detail column keys, listed in the --fields help of view and create.
std::string FieldKeys() { return KeysOf(TaskDetailColumns::Set()); }

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("tasks",
                                     "List, filter, view, create and edit the tasks of a product, set their status and "
                                     "track time on them (all but list and create work on task numbers).");
  CreateList(*group, context);
  CreateView(*group, context);
  CreateCreate(*group, context);
  CreateEdit(*group, context);
  CreateStatus(*group, context);
  TasksTimeCommand::Create(*group, context);
  // The group's help behaviour is set after all subcommands are added.
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

Command* CreateList(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("list", "List tasks, newest first, with filters. Output is paged: use filters and --page.");
  // For example, named("Status.") gives "Status. Name or number; several mean 'one of' (repeat the
  // option or use commas)."
  const auto named = [](const std::string& what) { return what + " Name or number" + kOneOf; };
  const auto person = [](const std::string& what) {
    return what + " Name, user name, e-mail, GUID or @me; several mean 'one of'.";
  };
  // Value-initialized so every pointer is null until its option is added below.
  ListOptionSet o{};
  o.product = FilterOptions::AddProduct(*c);
  // --scope is validated at parse time, so a wrong value fails before the action runs.
  o.scope = c->AddText("--scope", "Which tasks to list: mine, all, assigned-to-me or unassigned.")
                ->check(CLI::Validator(CheckScope, "TEXT"));
  o.search = c->AddTexts("--search",
                         "Text in the name, description, reference and order data; T123 finds a task number. Repeat "
                         "for 'one of'.");
  o.status = c->AddTexts("--status", named("Status."));
  o.status_not = c->AddTexts("--status-not", named("Leave out these statuses."));
  o.type = c->AddTexts("--type", named("Task type."));
  o.priority = c->AddTexts("--priority", "Priority: 0 to 5, Prio0 to Prio5 or none.");
  o.component = c->AddTexts("--component", named("Component."));
  o.component_not = c->AddTexts("--component-not", named("Leave out these components."));
  o.department = c->AddTexts("--department", named("Department."));
  o.version = c->AddTexts("--version", named("Version the task was closed with."));
  o.version_from = c->AddText("--version-from", "Closed with this version or later.");
  o.version_to = c->AddText("--version-to", "Closed with this version or earlier.");
  o.implement_in = c->AddText("--implement-in", "Version the task must be implemented in.");
  o.customer = c->AddTexts("--customer", "Customer name or GUID; repeat for 'one of'.");
  o.creator = c->AddTexts("--creator", person("Creator."));
  o.supporter = c->AddTexts("--supporter", person("Assigned supporter."));
  // --assignee is a second name for the same option, and both fill Developer.
  o.developer = c->AddTexts("--developer,--assignee", person("Assigned developer."));
  o.no_developer = c->AddFlag("--no-developer", "Only tasks without a developer.");
  o.responsible = c->AddTexts("--responsible", person("Responsible person."));
  o.reference = c->AddTexts("--reference", "Reference text; repeat for 'one of'.");
  o.grouping = c->AddTexts("--grouping", "Text in the grouping; repeat for 'one of'.");
  o.attribute = c->AddTexts("--attribute", named("Task has this attribute."));
  o.attribute_not = c->AddTexts("--attribute-not", named("Task does not have this attribute."));
  o.taskboard = c->AddText("--taskboard", "Task board name, number or GUID.");
  o.no_taskboard = c->AddFlag("--no-taskboard", "Only tasks that are on no task board.");
  o.include_linked = c->AddFlag("--include-linked", "Also list tasks that are linked to another task.");
  o.number_prefix = c->AddInt("--number-prefix", "Task numbers that start with these digits.");
  o.final_by = c->AddTexts("--final-by", person("Set to a final status by this user."));
  o.final_from =
      c->AddText("--final-from", "Set to a final status since: age (12h, 7d, 2w, 3m) or date (2026-06-01).");
  o.final_to = c->AddText("--final-to", "Set to a final status until: age or date.");
  // --regex is a second name for --match.
  o.match = c->AddText("--match,--regex", MatchDescription());
  o.modify_request = c->AddText("--modify-request", "Tasks with an open modify request of this type (must-be-in).");
  o.dates = FilterOptions::DateOptions::AddTo(*c, "tasks");
  o.filter_json = FilterOptions::AddFilterJson(*c, "Raw task filter as JSON (property names of the ZORV API)");
  std::vector<std::string> sort_keys;
  // Only the keys of SortKeys are used, for the sort help; the properties beside them are ignored
  // here.
  for (const auto& [key, property] : TaskColumns::SortKeys()) sort_keys.push_back(key);
  o.list = ListOptions::AddTo(*c, Join(sort_keys), KeysOf(TaskColumns::Set()));

  // The action copies context and the whole option set, because the local o ends with CreateList
  // while the action runs later.
  c->SetAction([context, o](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // The query is read inside the ExecuteAsync callback, after parsing, not when the command is
      // built.
      const TaskListQuery query = ReadQuery(context, o, json);
      return TasksListFlow::RunAsync(context, result, json, query, o.list, ParseResult::Text(o.product),
                                     result.cancel);
    });
  });
  return c;
}

Command* CreateView(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("view",
                                "Show one task by its task number: properties, description, comments, links and "
                                "attachments. Choose what to see with --fields.");
  CLI::Option* task = c->AddArgument("task", "The task: its number (10211 or T10211) or its id (GUID).");
  CLI::Option* product = FilterOptions::AddProduct(*c);
  CLI::Option* fields = c->AddText("--fields", FilterOptions::FieldsHelp("What to show", FieldKeys()));
  CLI::Option* history_limit = c->AddInt(
      "--history-limit", FilterOptions::HistoryLimitHelp("Most comments or history entries to show, the newest ones."));
  CLI::Option* max_lines = c->AddInt("--max-lines", kMaxLinesHelp);

  c->SetAction([context, task, product, fields, history_limit, max_lines](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // An absent task argument becomes an empty string; TasksViewFlow decides what that means.
      return TasksViewFlow::RunAsync(context, result, json, ParseResult::Text(task).value_or(""),
                                     ParseResult::Text(fields), ParseResult::Int(history_limit),
                                     ParseResult::Int(max_lines).value_or(kDefaultMaxLines), ParseResult::Text(product),
                                     result.cancel);
    });
  });
  return c;
}

// Returns nullopt when --scope was not given, leaving the default scope to the code that uses the
// query.
std::optional<models::TasksListingType> ParseScope(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  if (*text == "mine") return models::TasksListingType::Mine;
  if (*text == "all") return models::TasksListingType::All;
  if (*text == "assigned-to-me") return models::TasksListingType::AssignedToMe;
  // Any text other than the first three lands here; only 'unassigned' can arrive after CheckScope.
  return models::TasksListingType::Unassigned;
}

}  // namespace zorv::TasksCommand
