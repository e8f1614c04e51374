/*
 * Declares the options that several list and view commands share and turns their parsed values
 * into dates and value lists. The Add functions run while a command is being built and return the
 * CLI::Option pointers. The read functions (DateOptions::ModifiedAfter, Date, Split) run after a
 * parse and get values from those pointers through ParseResult::Text and ParseResult::Texts. The
 * help texts are built from pieces the caller passes in and from the QueryLimits defaults.
 */
#include "cli/list/filter_options.h"

#include "cli/list/option_values.h"
#include "core/errors.h"
#include "core/query/date_filter.h"
#include "core/query/paging.h"

namespace zorv::FilterOptions {

const char* const kProductHelp =
    "Product name or GUID. Overrides the product of the folder, ZORV_PRODUCT and the default product.";

CLI::Option* AddProduct(Command& command) { return command.AddText("--product", kProductHelp); }

// Adds the five options in a fixed order and keeps their pointers, so ModifiedAfter can read them
// after the parse.
DateOptions DateOptions::AddTo(Command& command, const std::string& plural) {
  DateOptions o;
  o.created_after = command.AddText("--created-after", "Created since: age (12h, 7d, 2w, 3m) or date (2026-06-01).");
  o.created_before = command.AddText("--created-before", "Created until: age or date.");
  o.modified_after = command.AddText("--modified-after", "Changed since: age or date.");
  o.modified_before = command.AddText("--modified-before", "Changed until: age or date.");
  o.since = command.AddText("--since", "Same as --modified-after: " + plural + " changed in the last 7d, 12h, 2w ...");
  return o;
}

// --modified-after is read first, and --since only counts as present when it has text. Given only
// "--since 7d", `after` stays empty until the second Date call sets it. Given both options, the
// usage error is thrown.
std::optional<DateTimeOffset> DateOptions::ModifiedAfter(const DateTimeOffset& now) const {
  std::optional<DateTimeOffset> after = Date(modified_after, "--modified-after", now);
  if (ParseResult::Text(since)) {
    if (after) throw CliException::Usage("Use either --since or --modified-after, not both.");
    after = Date(since, "--since", now);
  }
  return after;
}

CLI::Option* AddFilterJson(Command& command, const std::string& what) {
  return command.AddText("--filter-json", what + ", or '-' to read it from standard input. Options win over it.");
}

// An option that was not given yields none before any parsing. A given value goes to
// DateFilter::Parse together with the option's name and the reference time `now`.
std::optional<DateTimeOffset> Date(const CLI::Option* option, const std::string& name, const DateTimeOffset& now) {
  std::optional<std::string> value = ParseResult::Text(option);
  if (!value) return std::nullopt;
  return DateFilter::Parse(*value, name, now);
}

// Reads every value of the option and passes them to OptionValues::Split, which trims each piece
// and drops the empty ones.
std::vector<std::string> Split(const CLI::Option* option, bool commas) {
  return OptionValues::Split(ParseResult::Texts(option), commas);
}

// The five caller texts are spliced in at fixed places. `searched` begins the help, `multiline`,
// `cut` and `object` sit inside the rules, and `examples` sits near the end.
std::string MatchHelp(const MatchHelpTexts& t) {
  return t.searched +
         "; combined with the other filters by AND.\n"
         "The database evaluates it (RE2 syntax, SQL Server 2025). Rules:\n"
         "- Always case-insensitive. Not anchored: the pattern may match anywhere, anchor with ^ and $.\n"
         "- At most 1000 characters. An invalid pattern is a usage error (exit 2) with the message of the ZORV.\n"
         "- Supported: [a-z] [^x] groups ( ) (?:...) alternation | greedy and lazy quantifiers * + ? {n,m} (counts "
         "up to 1000), anchors ^ $ \\b, classes \\d \\s \\w, POSIX [[:alpha:]], Unicode classes \\p{L} \\p{Greek}, "
         "flags (?i) (?s) (?m).\n"
         "- NOT supported: lookahead and lookbehind ((?= (?! (?<= (?<!), backreferences such as \\1, possessive "
         "quantifiers, atomic groups.\n"
         "- \\d \\s \\w \\b are ASCII only: \\w does not match umlauts. Write the letters you need, "
         "[a-z\u00E4\u00F6\u00FC\u00DF] (matching is case-insensitive, so \u00C4 \u00D6 \u00DC match too), or use "
         "\\p{L}.\n"
         "- '.' does not match a line break and " +
         t.multiline +
         " have many: use (?s) to cross lines. ^ and $ are the start and end of the whole text: use (?m) for "
         "lines.\n"
         "- Only the first 2,000,000 characters of " +
         t.cut +
         " are matched.\n"
         "- Needs SQL Server 2025 (database compatibility level 170) behind the ZORV. No index is used: it reads "
         "every " +
         t.object + " the other filters leave over, so narrow the list first (--status, --developer, --since).\n" +
         "Examples: " + t.examples + ". In PowerShell use single quotes.";
}

std::string FieldsHelp(const std::string& what, const std::string& keys) {
  return what + ": a comma separated list, '+name,name' to add to the default fields, or 'all'. Fields: " + keys + ".";
}

// Reads the same QueryLimits::Default numbers that --limit shows, so both help texts give the same
// defaults and maxima.
std::string HistoryLimitHelp(const std::string& lead) {
  const QueryLimits& limits = QueryLimits::Default();
  return lead + " Text: default " + std::to_string(limits.TextDefault) + ", at most " +
         std::to_string(limits.TextMax) + ". --json: default " + std::to_string(limits.JsonDefault) + ", at most " +
         std::to_string(limits.JsonMax) + ".";
}

// The separator is added only once `joined` is non-empty. {"a","b"} gives "a, b", and an empty
// list gives "". A leading empty item adds no separator, so {"", "b"} gives "b".
std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const auto& item : items) joined += (joined.empty() ? "" : ", ") + item;
  return joined;
}

}  // namespace zorv::FilterOptions
