/*
 * Builds the `errors reports` command group with its list, view and download subcommands. Each
 * Create function registers options and sets an action. Inside CommandSupport::ExecuteAsync, that
 * action reads the parsed values and passes them to the matching flow. For list, ReadQuery turns
 * the options into an ErrorReportListQuery and parses dates against one UTC instant. CheckScope
 * validates --scope during parsing, so ParseScope only receives the four known values. The actions
 * copy the option pointers and read them once the command line has been parsed.
 */
#include "cli/errors/reports/reports_command.h"

#include "cli/command.h"
#include "cli/command_support.h"
#include "cli/errors/reports/reports_download_flow.h"
#include "cli/errors/reports/reports_list_flow.h"
#include "cli/errors/reports/reports_view_flow.h"
#include "cli/help.h"
#include "cli/list/option_values.h"
#include "core/context.h"
#include "core/errors.h"
#include "core/errors/error_enums.h"
#include "core/errors/report_detail_columns.h"
#include "core/query/paging.h"
#include "core/query/date_filter.h"

namespace zorv::ErrorsReportsCommand {
namespace {

// Help text shared by --product on all three subcommands.
constexpr const char* kProduct =
    "Product name or GUID. Overrides the product of the folder, ZORV_PRODUCT and the default product.";

// Help text of --match. This file itself only passes the pattern on unchanged as
// ErrorReportListQuery::Match.
const char* const kMatchDescription =
    "Keep reports whose exception message OR stack trace matches a regular expression. No other field is searched "
    "(not the user, version or file name); combined with the other filters by AND.\n"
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
    "report the other filters leave over, so narrow the list first (--error, --customer, --since).\n"
    "Examples: --match 'NullReference|Timeout'  --match '(?s)at Foo\\..*at Bar\\.'  --match 'Der Prinzipalname'. In "
    "PowerShell use single quotes.";

// CLI11 validator for --scope: an empty string accepts the value, and any other string is the
// error shown. Matching is exact and case-sensitive, so 'All' is rejected.
std::string CheckScope(std::string& value) {
  for (const char* scope : {"all", "mine", "assigned-to-me", "unassigned"})
    if (value == scope) return {};
  return "Argument '" + value + "' not recognized. Must be one of: 'all', 'mine', 'assigned-to-me', 'unassigned'.";
}

// Option handles of `list`, collected so the action lambda can copy them and read them after
// parsing.
struct ListOptionSet {
  CLI::Option *product, *scope, *search, *error, *status, *customer, *customer_not, *number_prefix, *include_orvane,
      *match, *reported_after, *reported_before, *since, *filter_json;
  ListOptions list;
};

// An unset option gives no date. Otherwise DateFilter parses the text relative to now, with the
// option name passed along.
std::optional<DateTimeOffset> Date(const CLI::Option* option, const std::string& name, const DateTimeOffset& now) {
  std::optional<std::string> value = ParseResult::Text(option);
  if (!value) return std::nullopt;
  return DateFilter::Parse(*value, name, now);
}

// Repeated option values go through OptionValues::Split with true; the download file list passes
// false instead.
std::vector<std::string> Split(const CLI::Option* option) { return OptionValues::Split(ParseResult::Texts(option), true); }

// The steps in the order their failures are reported.
ErrorReportListQuery ReadQuery(const CliContext& context, const ListOptionSet& o, bool json) {
  // One instant for every date option, so relative ages in --since and --reported-before are
  // measured from the same moment.
  const DateTimeOffset now = context.Time().ToUtc();
  ErrorReportListQuery q;
  q.ReportedAfter = Date(o.reported_after, "--reported-after", now);
  // --since fills the same field as --reported-after. Giving both is a usage error, but only after
  // --reported-after has been parsed, so a malformed --reported-after is reported first.
  if (ParseResult::Text(o.since)) {
    if (q.ReportedAfter) throw CliException::Usage("Use either --since or --reported-after, not both.");
    q.ReportedAfter = Date(o.since, "--since", now);
  }
  q.Customers = Split(o.customer);
  q.NotCustomers = Split(o.customer_not);
  q.ErrorNumber = ParseResult::Int(o.error);
  // The raw filter JSON is read with the context, and the option value is passed through
  // unchanged.
  q.FilterJson = OptionValues::ReadFilterJson(context, ParseResult::Text(o.filter_json));
  q.IncludeOrvane = ParseResult::Flag(o.include_orvane);
  q.Match = ParseResult::Text(o.match);
  q.NumberPrefix = ParseResult::Int(o.number_prefix);
  q.ReportedBefore = Date(o.reported_before, "--reported-before", now);
  // ParseScope maps unset to none. Any text it gets has already passed CheckScope.
  q.Scope = ParseScope(ParseResult::Text(o.scope));
  q.Search = ParseResult::Text(o.search);
  // Only the sort order is taken from the list options here; the whole ListOptions go to the flow
  // separately.
  q.Sort = o.list.Read(json).Sort;
  q.Statuses = Split(o.status);
  return q;
}

}  // namespace

std::optional<models::ReportListingType> ParseScope(const std::optional<std::string>& text) {
  using models::ReportListingType;
  if (!text) return std::nullopt;
  if (*text == "all") return ReportListingType::All;
  if (*text == "mine") return ReportListingType::Mine;
  if (*text == "assigned-to-me") return ReportListingType::AssignedToMe;
  return ReportListingType::Unassigned;
}

Command* Create(Command& parent, const CliContext& context) {
  Command* group = parent.AddCommand(
      "reports",
      "List and filter the error reports of a product: every report an application sent, with the error it was "
      "assigned to.");
  CreateList(*group, context);
  CreateView(*group, context);
  CreateDownload(*group, context);
  // Running `errors reports` with no subcommand shows this group's help.
  HelpSupport::ShowHelpWithoutSubcommand(*group, context);
  return group;
}

Command* CreateList(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("list", "List error reports, newest first, with filters. Output is paged: use filters and --page.");
  // Value-initialised, so every option pointer starts null before the calls below set it.
  ListOptionSet o{};
  o.product = c->AddText("--product", kProduct);
  o.scope = c->AddText("--scope",
                       "Which reports to list: all, mine (sent by you), assigned-to-me (their error is assigned to "
                       "you) or unassigned (their error has no developer).")
                ->check(CLI::Validator(CheckScope, "TEXT"));
  o.search = c->AddText("--search",
                        "Text in the exception message, user, version and file name; R12 finds report numbers that "
                        "start with 12, a bare number finds that report or error.");
  o.error = c->AddInt("--error", "Only the reports of the error with this number (digits, for example 90).");
  o.status = c->AddTexts("--status", "Status of the error the report belongs to; several mean 'one of'. Known: " +
                                         ErrorEnums::KebabList(ErrorEnums::Statuses()) + ".");
  o.customer = c->AddTexts("--customer", "Customer (name or GUID) the report came from; repeat for 'one of'.");
  o.customer_not = c->AddTexts("--customer-not", "Leave out the reports of these customers.");
  o.number_prefix = c->AddInt("--number-prefix", "Report numbers that start with these digits.");
  o.include_orvane = c->AddFlag("--include-orvane",
                                "Also list the reports of the internal Orvane customer (left out by default; only "
                                "developers and supporters get them).");
  // One option registered under both names, --match and --regex.
  o.match = c->AddText("--match,--regex", kMatchDescription);
  o.reported_after = c->AddText("--reported-after", "Reported since: age (12h, 7d, 2w, 3m) or date (2026-06-01).");
  o.reported_before = c->AddText("--reported-before", "Reported until: age or date.");
  o.since = c->AddText("--since", "Same as --reported-after: reports of the last 7d, 12h, 2w ...");
  o.filter_json = c->AddText("--filter-json",
                             "Raw report filter as JSON (property names of the ZORV API), or '-' to read it from "
                             "standard input. Options win over it.");
  // Adds the sort, column and paging options, offering the sort and column keys of
  // ErrorReportColumns.
  o.list = ListOptions::AddTo(*c, ErrorReportColumns::SortKeys(), ErrorReportColumns::ColumnKeys());

  // The lambda holds copies of the context and the option set. ReadQuery runs inside ExecuteAsync,
  // so its usage errors go through the same handling as failures of the flow.
  c->SetAction([context, o](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      const ErrorReportListQuery query = ReadQuery(context, o, json);
      return ErrorsReportsListFlow::RunAsync(context, result, json, query, o.list, ParseResult::Text(o.product),
                                             result.cancel);
    });
  });
  return c;
}

Command* CreateView(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("view",
                                "Show one error report by its report number: properties, message, stack trace, infos, "
                                "files and, on request, the log. Choose what to see with --fields.");
  CLI::Option* report = c->AddArgument("report", "The report: its number (1234 or R1234) or its id (GUID).");
  CLI::Option* product = c->AddText("--product", kProduct);
  CLI::Option* fields = c->AddText("--fields",
                                   "What to show: a comma separated list, '+name,name' to add to the default fields, or "
                                   "'all'. Fields: " +
                                       ErrorReportDetailColumns::Keys() + ".");
  // Default and maximum counts for text and for --json are shown in the help of --log-limit.
  const QueryLimits& limits = QueryLimits::Default();
  CLI::Option* log_limit = c->AddInt(
      "--log-limit", "Most log lines shown, the newest ones. Text: default " + std::to_string(limits.TextDefault) +
                         ", at most " + std::to_string(limits.TextMax) + ". --json: default " +
                         std::to_string(limits.JsonDefault) + ", at most " + std::to_string(limits.JsonMax) + ".");
  CLI::Option* max_lines = c->AddInt("--max-lines",
                                     "Most lines shown of a long text (message, stack trace); 0 shows everything. "
                                     "--json is never cut.");
  // Captures the context and every option pointer by copy.
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      // A missing report becomes an empty string and --max-lines defaults to 60. --log-limit is
      // passed unset when not given.
      return ErrorsReportsViewFlow::RunAsync(context, result, json, ParseResult::Text(report).value_or(""),
                                             ParseResult::Text(fields), ParseResult::Int(log_limit),
                                             ParseResult::Int(max_lines).value_or(60), ParseResult::Text(product),
                                             result.cancel);
    });
  });
  return c;
}

Command* CreateDownload(Command& group, const CliContext& context) {
  Command* c = group.AddCommand("download",
                                "Save files of an error report (screenshots, exception files, exported proposals, ...) "
                                "to disk. The content is written to files only, never to the terminal.");
  CLI::Option* report = c->AddArgument("report", "The report: its number (1234 or R1234) or its id (GUID).");
  CLI::Option* files = c->AddArguments("files",
                                       "The files to download, by name (as 'zorv errors reports view <report> --fields "
                                       "files' shows them) or id. Names are matched without regard to case.");
  // The file names are optional and accept up to 100000 values, so the report alone with --all
  // passes parsing.
  files->required(false)->expected(0, 100000);
  CLI::Option* all = c->AddFlag("--all", "Download every file of the report.");
  CLI::Option* output = c->AddText("-o,--output",
                                   "Where to save: a folder (created when it is missing), or for one file the path of "
                                   "the file. Default: the current folder, every file under its own name.");
  CLI::Option* force =
      c->AddFlag("--force", "Overwrite files that exist. Without it nothing is downloaded when a target exists.");
  CLI::Option* product = c->AddText("--product", kProduct);
  CLI::Option* dry_run = c->AddFlag(
      "--dry-run", "Check the files and show where they would be saved, without downloading anything.");
  c->SetAction([=](const ParseResult& result) {
    const bool json = result.Json();
    return CommandSupport::ExecuteAsync(context, result, json, [&] {
      ErrorReportDownloadRequest request;
      // Split is called with false here, whereas the list filters pass true.
      request.Files = OptionValues::Split(ParseResult::Texts(files), false);
      request.All = ParseResult::Flag(all);
      request.Output = ParseResult::Text(output);
      request.Force = ParseResult::Flag(force);
      // A missing report becomes an empty string. The dry-run flag and the product go to the flow
      // beside the request.
      return ErrorsReportsDownloadFlow::RunAsync(context, result, json, ParseResult::Text(report).value_or(""),
                                                 request, ParseResult::Flag(dry_run), ParseResult::Text(product),
                                                 result.cancel);
    });
  });
  return c;
}

}  // namespace zorv::ErrorsReportsCommand
