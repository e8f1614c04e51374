#include "cli/errors/errors_command.h"

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/errors/errors_list_flow.h"
#include "cli/errors/reports/reports_command.h"
#include "cli/errors/errors_view_flow.h"
#include "cli/help.h"
#include "cli/list/option_values.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/error_detail_columns.h"
#include "core/errors/error_enums.h"
#include "core/query/date_filter.h"
#include "core/query/paging.h"

namespace zorv::ErrorsCommand {
namespace {

constexpr const char* kProductDescription =
    "Product name or GUID. Overrides the product of the folder, ZORV_PRODUCT and the default product.";

const char* const kMatchDescription =
    "Keep errors whose exception text, fix comment or memo OR one of their stored stack traces matches a regular "
    "expression. No other field is searched (not the stack trace or message of a single error report); combined "
    "with the other filters by AND.\n"
    "The database evaluates it (RE2 syntax, SQL Server 2025). Rules:\n"
    "- Always case-insensitive. Not anchored: the pattern may match anywhere, anchor with ^ and $.\n"
    "- At most 1000 characters. An invalid pattern is a usage error (exit 2) with the message of the ZORV.\n"
    "- Supported: [a-z] [^x] groups ( ) (?:...) alternation | greedy and lazy quantifiers * + ? {n,m} (counts up to "
    "1000), anchors ^ $ \\b, classes \\d \\s \\w, POSIX [[:alpha:]], Unicode classes \\p{L} \\p{Greek}, flags (?i) "
    "(?s) (?m).\n"
    "- NOT supported: lookahead and lookbehind ((?= (?! (?<= (?<!), backreferences such as \\1, possessive "
    "quantifiers, atomic groups.\n"
    "- \\d \\s \\w \\b are ASCII only: \\w does not match umlauts. Write the letters you need, "
    "[a-z\u00E4\u00F6\u00FC\u00DF] (matching is case-insensitive, so \u00C4 \u00D6 \u00DC match too), or use "
    "\\p{L}.\n"
    "- '.' does not match a line break and stack traces have many: use (?s) to cross lines. ^ and $ are the start "
    "and end of the whole text: use (?m) for lines.\n"
    "- Only the first 2,000,000 characters of a searched text are matched.\n"
    "- Needs SQL Server 2025 (database compatibility level 170) behind the ZORV. No index is used: it reads every "
    "error the other filters leave over, so narrow the list first (--status, --developer, --since).\n"
    "Examples: --match 'NullReference|Timeout'  --match '^System\\.'  --match '(?s)at Foo\\..*at Bar\\.'  "
    "--match '[a-z\u00E4\u00F6\u00FC\u00DF]+ung\\b'. In PowerShell use single quotes.";

const char* const kScopes[] = {"all", "mine", "assigned-to-me", "unassigned"};

std::string CheckScope(std::string& value) {
  for (const char* scope : kScopes)
    if (value == scope) return {};
  return "Argument '" + value + "' not recognized. Must be one of: 'all', 'mine', 'assigned-to-me', 'unassigned'.";
}

struct ListOptionSet {
  CLI::Option *product, *scope, *search, *status, *status_not, *type, *type_not, *priority, *priority_not, *developer,
      *creator, *customer, *customer_not, *fixed_in, *implement_in, *task, *number, *number_prefix, *reports_min,
      *reports_max, *reported_after, *reported_before, *include_debug, *match, *created_after, *created_before,
      *modified_after, *modified_before, *since, *filter_json;
  ListOptions list;
};

std::optional<DateTimeOffset> Date(const CLI::Option* option, const std::string& name, const DateTimeOffset& now) {
  std::optional<std::string> value = ParseResult::Text(option);
  if (!value) return std::nullopt;
  return DateFilter::Parse(*value, name, now);
}

std::vector<std::string> Split(const CLI::Option* option) { return OptionValues::Split(ParseResult::Texts(option), true); }

// The steps in the order their failures are reported.
ErrorListQuery ReadQuery(const CliContext& context, const ListOptionSet& o, bool json) {
  const DateTimeOffset now = context.Time().ToUtc();
  ErrorListQuery q;
  q.ModifiedAfter = Date(o.modified_after, "--modified-after", now);
  if (ParseResult::Text(o.since)) {
    if (q.ModifiedAfter) throw CliException::Usage("Use either --since or --modified-after, not both.");
    q.ModifiedAfter = Date(o.since, "--since", now);
  }
  q.CreatedAfter = Date(o.created_after, "--created-after", now);
  q.CreatedBefore = Date(o.created_before, "--created-before", now);
  q.Creators = Split(o.creator);
  q.Customers = Split(o.customer);
  q.CustomersNot = Split(o.customer_not);
  q.Developers = Split(o.developer);
  q.ErrorNumber = ParseResult::Int(o.number);
  q.FilterJson = OptionValues::ReadFilterJson(context, ParseResult::Text(o.filter_json));
  q.FixedIn = Split(o.fixed_in);
  q.ImplementIn = Split(o.implement_in);
  q.IncludeDebugVersions = ParseResult::Flag(o.include_debug);
  q.Match = ParseResult::Text(o.match);
  q.ModifiedBefore = Date(o.modified_before, "--modified-before", now);
  q.NumberPrefix = ParseResult::Int(o.number_prefix);
  q.Priorities = ParseResult::Ints(o.priority);
  q.PrioritiesNot = ParseResult::Ints(o.priority_not);
  q.ReportedAfter = Date(o.reported_after, "--reported-after", now);
  q.ReportedBefore = Date(o.reported_before, "--reported-before", now);
  q.ReportsMax = ParseResult::Int(o.reports_max);
  q.ReportsMin = ParseResult::Int(o.reports_min);
  q.Scope = ParseScope(ParseResult::Text(o.scope));
  q.Search = ParseResult::Text(o.search);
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
  return ApplicationErrorsListingType::Unassigned;
}

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand("errors",
                                     "List, view, change and merge the application errors of a product and list their "
                                     "reports (errors and reports are created by the applications, not here).");
  CreateList(*group, context);
  CreateView(*group, context);
  ErrorsReportsCommand::Create(*group, context);
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

Command* CreateList(Command& group, const CliContext& context) {
  Command* c =
      group.AddCommand("list", "List application errors, newest first, with filters. Output is paged: use filters and --page.");
  const std::string person = " Name, user name, e-mail, GUID or @me; several mean 'one of'.";
  ListOptionSet o{};
  o.product = c->AddText("--product", kProductDescription);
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
  o.match = c->AddText("--match,--regex", kMatchDescription);
  o.created_after = c->AddText("--created-after", "Created since: age (12h, 7d, 2w, 3m) or date (2026-06-01).");
  o.created_before = c->AddText("--created-before", "Created until: age or date.");
  o.modified_after = c->AddText("--modified-after", "Changed since: age or date.");
  o.modified_before = c->AddText("--modified-before", "Changed until: age or date.");
  o.since = c->AddText("--since", "Same as --modified-after: errors changed in the last 7d, 12h, 2w ...");
  o.filter_json = c->AddText("--filter-json",
                             "Raw error filter as JSON (property names of the ZORV API, for example report version "
                             "ranges), or '-' to read it from standard input. Options win over it.");
  o.list = ListOptions::AddTo(*c, ErrorColumns::SortKeys(), ErrorColumns::ColumnKeys());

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
  CLI::Option* product = c->AddText("--product", kProductDescription);
  CLI::Option* fields = c->AddText("--fields",
                                   "What to show: a comma separated list, '+name,name' to add to the default fields, or "
                                   "'all'. Fields: " +
                                       ErrorDetailColumns::Keys() + ".");
  const QueryLimits& limits = QueryLimits::Default();
  CLI::Option* history_limit = c->AddInt(
      "--history-limit", "Most comments, history entries or reports to show, the newest ones. Text: default " +
                             std::to_string(limits.TextDefault) + ", at most " + std::to_string(limits.TextMax) +
                             ". --json: default " + std::to_string(limits.JsonDefault) + ", at most " +
                             std::to_string(limits.JsonMax) + ".");
  CLI::Option* max_lines = c->AddInt("--max-lines",
                                     "Most lines shown of a long text (exception, stack trace, comment); 0 shows "
                                     "everything. --json is never cut.");
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      return ErrorsViewFlow::RunAsync(context, result, json, ParseResult::Text(error).value_or(""),
                                      ParseResult::Text(fields), ParseResult::Int(history_limit),
                                      ParseResult::Int(max_lines).value_or(60), ParseResult::Text(product),
                                      result.cancel);
    });
  });
  return c;
}

}  // namespace zorv::ErrorsCommand
