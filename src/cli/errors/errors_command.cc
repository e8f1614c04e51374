/*
 * Registers the errors command group with its list and view commands, and maps the list options
 * onto an ErrorListQuery. CreateList adds every filter option and keeps their CLI::Option pointers
 * in a ListOptionSet, which the action captures by value. When the command runs, ReadQuery turns
 * those options into the query before ErrorsListFlow runs it. CreateView passes its argument and
 * options straight to ErrorsViewFlow, with 60 as the line limit when --max-lines is absent. Create
 * adds the subcommands, the reports subgroup and the help-without-subcommand behaviour to the
 * group.
 */
#include "cli/errors/errors_command.h"

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/errors/errors_list_flow.h"
#include "cli/errors/errors_view_flow.h"
#include "cli/errors/reports/reports_command.h"
#include "cli/help.h"
#include "cli/list/filter_options.h"
#include "cli/list/option_values.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_enums.h"

namespace zorv::ErrorsCommand {
namespace {

// Hands FilterOptions::MatchHelp the error-specific wording and example patterns. The doubled
// backslashes are C++ string escapes, so the help shows single ones.
std::string MatchDescription() {
  return FilterOptions::MatchHelp(
      {"Keep errors whose exception text, fix comment or memo OR one of their stored stack traces matches a regular "
       "expression. No other field is searched (not the stack trace or message of a single error report)",
       "stack traces", "a searched text", "error",
       "--match 'NullReference|Timeout'  --match '^System\\.'  --match '(?s)at Foo\\..*at Bar\\.'  "
       "--match '[a-z\u00E4\u00F6\u00FC\u00DF]+ung\\b'"});
}

// The only values --scope accepts. ParseScope maps every text it does not name to Unassigned, so
// this list is what keeps other words out.
const char* const kScopes[] = {"all", "mine", "assigned-to-me", "unassigned"};

// Validator callback: an empty return string accepts the value, and any other string is the error
// message. The comparison is exact and case-sensitive, so 'Mine' is rejected.
std::string CheckScope(std::string& value) {
  for (const char* scope : kScopes)
    if (value == scope) return {};
  return "Argument '" + value + "' not recognized. Must be one of: 'all', 'mine', 'assigned-to-me', 'unassigned'.";
}

// Holds the option pointers created by CreateList. The struct is copied into the action lambda, so
// the pointers are read after CreateList has returned.
struct ListOptionSet {
  CLI::Option *product, *scope, *search, *status, *status_not, *type, *type_not, *priority, *priority_not, *developer,
      *creator, *customer, *customer_not, *fixed_in, *implement_in, *task, *number, *number_prefix, *reports_min,
      *reports_max, *reported_after, *reported_before, *include_debug, *match, *filter_json;
  FilterOptions::DateOptions dates;
  ListOptions list;
};

using FilterOptions::Date;
using FilterOptions::Split;

// The steps in the order their failures are reported.
ErrorListQuery ReadQuery(const CliContext& context, const ListOptionSet& o, bool json) {
  // Taken once, so every relative age (12h, 7d, 2w) in this query is measured from the same
  // instant.
  const DateTimeOffset now = context.Time().ToUtc();
  ErrorListQuery q;
  // The modified-after bound comes through the shared DateOptions helper; the other dates go
  // through Date with their own option names for the error text.
  q.ModifiedAfter = o.dates.ModifiedAfter(now);
  q.CreatedAfter = Date(o.dates.created_after, "--created-after", now);
  q.CreatedBefore = Date(o.dates.created_before, "--created-before", now);
  q.Creators = Split(o.creator);
  q.Customers = Split(o.customer);
  q.CustomersNot = Split(o.customer_not);
  q.Developers = Split(o.developer);
  q.ErrorNumber = ParseResult::Int(o.number);
  // The raw filter text is passed through OptionValues::ReadFilterJson together with the context.
  q.FilterJson = OptionValues::ReadFilterJson(context, ParseResult::Text(o.filter_json));
  q.FixedIn = Split(o.fixed_in);
  q.ImplementIn = Split(o.implement_in);
  q.IncludeDebugVersions = ParseResult::Flag(o.include_debug);
  q.Match = ParseResult::Text(o.match);
  q.ModifiedBefore = Date(o.dates.modified_before, "--modified-before", now);
  q.NumberPrefix = ParseResult::Int(o.number_prefix);
  q.Priorities = ParseResult::Ints(o.priority);
  q.PrioritiesNot = ParseResult::Ints(o.priority_not);
  q.ReportedAfter = Date(o.reported_after, "--reported-after", now);
  q.ReportedBefore = Date(o.reported_before, "--reported-before", now);
  q.ReportsMax = ParseResult::Int(o.reports_max);
  q.ReportsMin = ParseResult::Int(o.reports_min);
  // The text has already passed CheckScope at parse time, so only the four known words or no value
  // reach ParseScope.
  q.Scope = ParseScope(ParseResult::Text(o.scope));
  q.Search = ParseResult::Text(o.search);
  // The sort comes from the shared list options, read with the JSON flag; the rest of that
  // ListOptions value is passed to the flow separately.
  q.Sort = o.list.Read(json).Sort;
  q.Statuses = Split(o.status);
  q.StatusesNot = Split(o.status_not);
  q.Types = Split(o.type);
  q.TypesNot = Split(o.type_not);
  q.Task = ParseResult::Text(o.task);
  return q;
}

}  // namespace

std::optional<models::ApplicationErrorsListingType> ParseScope(const std::optional<std::string>& text) {
  using models::ApplicationErrorsListingType;
  if (!text) return std::nullopt;
  if (*text == "all") return ApplicationErrorsListingType::All;
  if (*text == "mine") return ApplicationErrorsListingType::Mine;
  if (*text == "assigned-to-me") return ApplicationErrorsListingType::AssignedToMe;
  // Reached for "unassigned" and for any other text.
  return ApplicationErrorsListingType::Unassigned;
}

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("errors",
                                     "List, view, change and merge the application errors of a product and list their "
                                     "reports (errors and reports are created by the applications, not here).");
  // Subcommands are added in this order, followed by the reports subgroup.
  CreateList(*group, context);
  CreateView(*group, context);
  CreateEdit(*group, context);
  CreateComment(*group, context);
  CreateMerge(*group, context);
  ErrorsReportsCommand::Create(*group, context);
  // With no subcommand given, the group shows its help.
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

Command* CreateList(Command& group, const CliContext& context) {
  Command* c =
      group.AddCommand("list", "List application errors, newest first, with filters. Output is paged: use filters and --page.");
  // Suffix appended to the help of both --developer and --creator.
  const std::string person = " Name, user name, e-mail, GUID or @me; several mean 'one of'.";
  // Value-initialised, so every pointer starts as null before the options below fill it.
  ListOptionSet o{};
  o.product = FilterOptions::AddProduct(*c);
  o.scope = c->AddText("--scope", "Which errors to list: all, mine (created by you), assigned-to-me or unassigned.")
                ->check(CLI::Validator(CheckScope, "TEXT"));
  o.search = c->AddText("--search",
                        "Text in the exception, fix comment, memo and stack traces; E90 finds error numbers that start "
                        "with 90, a bare number finds that error.");
  o.status = c->AddTexts("--status", "Status; several mean 'one of' (repeat the option or use commas). Known: " +
                                         ErrorEnums::KebabList(ErrorEnums::Statuses()) + ".");
  o.status_not = c->AddTexts("--status-not", "Leave out these statuses.");
  o.type = c->AddTexts("--type", "Error type; several mean 'one of'. Known: " +
                                     ErrorEnums::KebabList(ErrorEnums::Types()) + ".");
  o.type_not = c->AddTexts("--type-not", "Leave out these error types.");
  o.priority = c->AddInts("--priority", "Priority of the error (a number); repeat for 'one of'.");
  o.priority_not = c->AddInts("--priority-not", "Leave out these priorities.");
  o.developer = c->AddTexts("--developer,--assignee", "Assigned developer." + person);
  o.creator = c->AddTexts("--creator", "User who created the error." + person);
  o.customer = c->AddTexts("--customer", "Customer (name or GUID) whose reports belong to the error; repeat for 'one of'.");
  o.customer_not = c->AddTexts("--customer-not", "Leave out errors with reports of these customers.");
  o.fixed_in = c->AddTexts("--fixed-in", "Version the error was fixed with (name or number); repeat for 'one of'.");
  o.implement_in =
      c->AddTexts("--implement-in", "Version the error must be fixed in (name or number); repeat for 'one of'.");
  o.task = c->AddText("--task",
                      "Only errors that are linked to this task: its number (10211 or T10211) or its id (GUID).");
  o.number = c->AddInt("--number", "The error with exactly this number.");
  o.number_prefix = c->AddInt("--number-prefix", "Error numbers that start with these digits.");
  o.reports_min = c->AddInt("--reports-min", "Errors with at least this many reports.");
  o.reports_max = c->AddInt("--reports-max", "Errors with at most this many reports.");
  o.reported_after = c->AddText("--reported-after",
                                "Only reports since: age (12h, 7d, 2w, 3m) or date (2026-06-01); the counts only "
                                "include these reports.");
  o.reported_before = c->AddText("--reported-before", "Only reports until: age or date.");
  o.include_debug =
      c->AddFlag("--include-debug-versions", "Also count the reports of debug versions (left out by default).");
  o.match = c->AddText("--match,--regex", MatchDescription());
  o.dates = FilterOptions::DateOptions::AddTo(*c, "errors");
  o.filter_json = FilterOptions::AddFilterJson(
      *c, "Raw error filter as JSON (property names of the ZORV API, for example report version ranges)");
  // Sort keys and column keys come from ErrorColumns, so --sort and column choices are checked
  // against that list.
  o.list = ListOptions::AddTo(*c, ErrorColumns::SortKeys(), ErrorColumns::ColumnKeys());

  // The query is built inside the callback given to ExecuteAsync, so date, number and filter-JSON
  // failures are raised there and not while the command is being registered.
  c->SetAction([context, o](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      const ErrorListQuery query = ReadQuery(context, o, json);
      return ErrorsListFlow::RunAsync(context, result, json, query, o.list, ParseResult::Text(o.product),
                                      result.cancel);
    });
  });
  return c;
}

Command* CreateView(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("view",
                                "Show one application error by its error number: properties, exception, stack trace, "
                                "comments and reports. Choose what to see with --fields.");
  CLI::Option* error = c->AddArgument("error", "The error: its number (90 or E90) or its id (GUID).");
  CLI::Option* product = FilterOptions::AddProduct(*c);
  CLI::Option* fields = c->AddText("--fields", FilterOptions::FieldsHelp("What to show", ErrorDetailColumns::Keys()));
  CLI::Option* history_limit = c->AddInt(
      "--history-limit",
      FilterOptions::HistoryLimitHelp("Most comments, history entries or reports to show, the newest ones."));
  CLI::Option* max_lines = c->AddInt("--max-lines",
                                     "Most lines shown of a long text (exception, stack trace, comment); 0 shows "
                                     "everything. --json is never cut.");
  // [=] copies the option pointers and the context, which keeps them usable after CreateView
  // returns.
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // A missing error argument is passed on as "". --max-lines defaults to 60, and 0 means no
      // cut, as its help says.
      return ErrorsViewFlow::RunAsync(context, result, json, ParseResult::Text(error).value_or(""),
                                      ParseResult::Text(fields), ParseResult::Int(history_limit),
                                      ParseResult::Int(max_lines).value_or(60), ParseResult::Text(product),
                                      result.cancel);
    });
  });
  return c;
}

}  // namespace zorv::ErrorsCommand
