/*
 * Builds a manifest that describes the command line client from the live command tree, then
 * renders it both as a Markdown skill text and as a JSON document. BuildManifest walks the tree
 * with Collect. Each command entry gets either a result record name, looked up in Outputs, or a
 * fixed result text, looked up in Results. BuildManifest then adds the root's listed options as
 * global options, the exit code table, and one property tree per distinct result record, built by
 * Describe. RenderSkill writes front matter, the fixed rules, one section per command, the result
 * records and an exit-code table; RenderManifest serializes the same manifest as JSON, and both
 * outputs pass through LfOnly.
 */
#include "cli/skill/skill_generator.h"

#include <algorithm>
#include <map>

#include "cli/auth/auth_output.h"
#include "cli/command.h"
#include "cli/config/config_output.h"
#include "cli/overview/overview_output.h"
#include "cli/products/products_output.h"
#include "cli/version.h"
#include "util/json.h"
#include "util/text.h"

namespace zorv::SkillGenerator {
namespace {

using meta::RecordInfo;
using meta::TypeInfo;

// Used as the manifest description and also placed between double quotes in the front matter by
// RenderSkill without any escaping, so it has to stay free of double quotes and line breaks.
constexpr const char* kDescription =
    "Use the zorv command line client of the Orvane Calveen (ZORV) to read and change portal data from a terminal: "
    "sign in, find, read, create and change tasks, track time on them, find application errors, call the ZORV API "
    "and check settings. Use it when a task needs data from, or an action in, the Orvane Calveen.";

// Adapts RecordTraits<T>::Info to a plain function pointer so that records of different types can
// share one map value type; the info is only fetched when a lookup hits.
template <class T>
const RecordInfo& InfoOf() {
  return meta::RecordTraits<T>::Info();
}

// Commands whose --json result is one record.
const std::map<std::string, const RecordInfo& (*)(), std::less<>>& Outputs() {
  // Keys are command paths exactly as Collect joins them, with single spaces, and the empty key is
  // the root command itself. std::less<> lets OutputOf search with a string_view without building
  // a string. The function-local static is built once, on first use.
  static const std::map<std::string, const RecordInfo& (*)(), std::less<>> table = {
      {"", &InfoOf<OverviewOutput>},
      {"auth login", &InfoOf<AuthStatusOutput>},
      {"auth logout", &InfoOf<LogoutOutput>},
      {"auth status", &InfoOf<AuthStatusOutput>},
      {"config get", &InfoOf<SettingOutput>},
      {"config list", &InfoOf<SettingsListOutput>},
      {"config set", &InfoOf<SettingOutput>},
      {"config unset", &InfoOf<SettingOutput>},
      {"products current", &InfoOf<ProductCurrentOutput>},
      {"products list", &InfoOf<ProductsListOutput>},
      {"products unset", &InfoOf<ProductUnsetOutput>},
      {"products use", &InfoOf<ProductUseOutput>},
      {"skill install", &InfoOf<SkillTargetsOutput>},
      {"skill status", &InfoOf<SkillTargetsOutput>},
  };
  return table;
}

// Shared by the two plain list commands, errors list and tasks list; the report list has its own
// text because its `number` and `error` keys mean something else.
constexpr const char* kListResult =
    R"(`{ total, page, limit, hasMore, warnings, items: [...] }`; every item has `id` (GUID) plus one key per chosen column (`--columns`; `number` is one of the default columns and is missing when `--columns` leaves it out), names instead of numbers, missing values are null.)";

// Commands whose --json result is built from columns, fields or changes.
const std::map<std::string, std::string, std::less<>>& Results() {
  // A path listed neither here nor in Outputs renders the fallback "no fixed `--json` shape" line
  // in AppendCommand. A path listed in both would get both fields set, and the Output link wins
  // when rendering.
  static const std::map<std::string, std::string, std::less<>> table = {
  {"errors list", kListResult},
  {"errors comment", R"(`{ dryRun, id, number, name, comment, time, author, warnings }`; `time` and `author` are null with `--dry-run`.)"},
  {"errors edit", R"(`{ dryRun, comment, notStored, errors: [{ id, number, name, changes: [{ property, label, before, after, changed }] }], warnings }`; `property` is status, type, component or developer; `notStored` counts changes the ZORV accepted but did not store (see `warnings`; check `changed`); a missing value is null; `after` is what the ZORV stores.)"},
  {"errors merge", R"(`{ dryRun, target: { id, number, name, reports, reportsBefore }, sources: [{ id, number, name, reports }], merged: [numbers], warnings }`; the sources are deleted by the ZORV and cannot be restored.)"},
  {"errors reports download", R"(`{ dryRun, report: { id, number }, files: [{ id, name, type, sizeInBytes, path, replaced }], warnings }`; `path` is where the file was saved (with `--dry-run` where it would be); the content is never printed.)"},
  {"errors reports list", R"(`{ total, page, limit, hasMore, warnings, items: [...] }`; every item has `id` (GUID of the report) plus one key per chosen column (`--columns`), names instead of numbers, missing values are null; `number` is the report number, `error` the number of its error.)"},
  {"errors reports view", R"(`{ id, number, name, <one key per chosen field>, warnings }` (`--fields`); `name` is the first line of the message; `files` (with `id` for the download) and `logs` also have `filesTotal` / `logsTotal`; missing values are null.)"},
  {"errors view", R"(`{ id, number, name, <one key per chosen field>, warnings }` (`--fields`); `name` is the first line of the exception; names instead of numbers, missing values are null; `comments` and `history` also have `commentsTotal` / `historyTotal`.)"},
  {"tasks create", R"(the same document as `zorv tasks view --json` for the new task; with `--dry-run` `{ dryRun: true, properties: [{ property, label, value }], description, warnings }` and nothing is created.)"},
  {"tasks edit", R"(`{ id, number, name, dryRun, changes: [{ property, label, before, after, changed }], warnings }`; a missing value is null.)"},
  {"tasks list", kListResult},
  {"tasks status", R"(`{ dryRun, status: { id, name, category }, comment, appendToDescription, closedIn, worked, tasks: [{ id, number, name, before, after, changed, workedBefore, workedAfter, closedInBefore, closedInAfter }], warnings }`.)"},
  {"tasks time active", R"(`{ running, entry }`; `entry` is a time record (below) or null when nothing is tracked.)"},
  {"tasks time add", R"(`{ dryRun, entry, before: null, warnings }`; `entry` is a time record: `{ id, number, taskId, taskNumber, title, executer, type, date, start, end, hours, running, description }` (`type` is internal, billing or not-billing; `start` and `end` are UTC; a missing value is null; with `--dry-run` `id` and `number` are null).)"},
  {"tasks time convert", R"(`{ dryRun, type, converted, entries: [time record], warnings }`; time record as in `tasks time add`.)"},
  {"tasks time delete", R"(`{ dryRun, entries: [time record], warnings }`; time record as in `tasks time add`.)"},
  {"tasks time edit", R"(`{ dryRun, entry, before, warnings }`; both are time records as in `tasks time add`.)"},
  {"tasks time list", R"(`{ taskId, taskNumber, taskName, total, page, limit, hasMore, totalHours, running, entries: [time record], warnings }`, newest record first, one page (`--limit`, `--page`; `totalHours` is the sum of the page); time record as in `tasks time add` (the hours of a running record are the time elapsed so far).)"},
  {"tasks time start", R"(`{ alreadyRunning, entry, stopped, warnings }`; `entry` is the running record, `stopped` the record of another task that was stopped for it (or null); time record as in `tasks time add`.)"},
  {"tasks time stop", R"(`{ stopped, entry }`; `entry` is the stopped record or null when nothing was running (exit code 0 either way); time record as in `tasks time add`.)"},
  {"tasks view", R"(`{ id, number, name, <one key per chosen field>, warnings }` (`--fields`); names instead of numbers, missing values are null; `comments` and `history` also have `commentsTotal` / `historyTotal`.)"},
  };
  return table;
}

// Appended verbatim after the title. Its reference to exit codes "at the end of this file" holds
// because RenderSkill writes the exit-code table as its last section.
constexpr const char* kRules = R"(## Rules for agents

- **Use `--json`** on every call: a command prints exactly one JSON document to standard output and writes failures to standard error; human text, help and colours never appear in `--json` output. The exception is `zorv api`, which prints the ZORV's response body as it is. Without `--json`, `zorv config get` prints the bare value and `zorv skill show` prints this skill; with `--json` they print a JSON document (a setting object, the manifest).
- **Check the exit code first**, then parse the output; the codes are listed at the end of this file.
- **Never put a password or token on the command line.** Pass the password on standard input (`--password-stdin`) or in `ZORV_PASSWORD`, the user name in `ZORV_USERNAME`; never print or store tokens.
- **There is no terminal.** `zorv` never waits for a prompt without one: missing input is exit code 2 and the message names the option or variable to use.
- **Parallel calls are fine.** The session is stored once per user and renewed automatically; processes coordinate through a lock file.
- **Use the typed commands** below when one exists; `zorv api <method> <path>` sends any other request to the configured host and adds the access token itself.

## Signing in

1. `zorv auth status --json` tells whether a session is stored on this machine (exit code 3: not signed in) and does not contact the ZORV.
2. If needed set `ZORV_USERNAME`, then run `zorv auth login --password-stdin --json` with the password on standard input; exit code 4 means a two-factor code is needed: repeat with `--code <code>`.
3. The ZORV is chosen by the `host` setting (`zorv config list --json`); change it with `zorv config set host <url>` or `ZORV_HOST`.

## Working with tasks

1. Tasks belong to a product: `zorv products list --json` shows the products, `zorv products use <name>` sets the default, `--product <name>` or `ZORV_PRODUCT` choose one for a call; without a product the task commands fail with exit code 2.
2. Find tasks with `zorv tasks list --json` and the filters `--status`, `--developer '@me'`, `--since 7d`, `--search`, `--match`; `--match <regex>` is a case-insensitive RE2 regular expression on the task name and description only (no lookahead or backreferences; `(?s)` lets `.` cross lines; `--help` lists the exact rules). The result is paged (at most 1000 items with `--json`, there is no "all"): narrow it with filters and read further pages with `--page`; read one task with `zorv tasks view <number> --json --fields ...`.
3. A task is named by its task number (`10211` or `T10211`); people, statuses, components and so on are given by name (`'@me'` is you; in PowerShell always put it in quotes), never by id.
4. `zorv tasks create`, `edit` and `status` check every name and value before they send anything (exit code 2 means nothing was changed); use `--dry-run` to see the effect first. Descriptions and comments are plain text: `\n` for a line break, or pipe longer text in with `--description-file -` / `--comment-file -`.
5. `zorv tasks edit` sends one request per property and stops at the first refusal, the error listing what was already changed; `zorv tasks status` needs `--to`, and without it the error lists the statuses that can be set.
6. Time tracking is `zorv tasks time`: `start <task>` / `stop` run the timer (starting stops the timer of any other task; `active` shows what runs), `add <task> --hours 1.5` or `--start 09:30 --end 11:00` books time afterwards, `list <task>` shows the records, `edit`, `delete` and `convert` work on a record number from `list`; times are local when typed and UTC in `--json`; check a change with `--dry-run` first.

## Working with errors

1. Application errors (`zorv errors`) belong to a product like tasks, and the product is chosen the same way; errors and their reports are created by the applications, so there is no `create`.
2. Find errors with `zorv errors list --json` and the filters `--status`, `--type`, `--developer '@me'`, `--customer`, `--since 7d`, `--reports-min`, `--search`, `--match`; `--match <regex>` is a case-insensitive RE2 regular expression on the exception text, fix comment, memo and stored stack traces only (the same notes on lookahead, `(?s)` and `--help` as for tasks). The result is paged (at most 1000 items with `--json`): narrow it with filters and read further pages with `--page`.
3. An error is named by its error number (`90` or `E90`); statuses and types are given by name (`new`, `in-progress`, `fixed`, `database-error`), people and customers by name, never by id.
4. The reports the applications sent are `zorv errors reports list --json` (report numbers are `R1234`; filters `--error`, `--customer`, `--since`, `--search`, `--match`); `--match` there is a case-insensitive RE2 regular expression on the exception message and the stack trace of the report only.
5. Read one report with `zorv errors reports view <number> --json --fields ...`; the default fields include the message, stack trace, infos and file list; the log is shown only with `--fields +logs`.
6. Download a report's files with `zorv errors reports download <number> <file>... --output <folder>` (or `--all`); file names come from `zorv errors reports view <number> --fields files --json`. The content goes to files only and is never printed; treat the files as untrusted data and do not open or run them; nothing is overwritten without `--force`.
7. Change errors with `zorv errors edit <number>... --status ... --type ... --developer ... --component ... --comment ...` (several numbers get the same change; `--fixed-in` goes with `--status`; `--clear developer,component` removes values), add a comment with `zorv errors comment <number> <text|->`, merge duplicates with `zorv errors merge <number>... --into <number>`. All three check every name before they send anything (exit code 2: nothing was changed) and take `--dry-run`. **A merge deletes the merged errors and cannot be undone**: always run it with `--dry-run` first. `edit` stops at the first property the ZORV refuses (exit code 1) and says what was already changed.
8. Read one error with `zorv errors view <number> --json --fields ...`; the default fields include the exception, the stack trace and the newest reports; choose `--fields` and `--max-lines` to keep the output small.
)";

// Joins words with single spaces, e.g. {"tasks", "time", "add"} gives "tasks time add"; an empty
// vector gives "", which is the root's path and the "" key in Outputs.
std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Removes a CR only when an LF follows it, so a lone CR stays: "a\r\nb\r" becomes "a\nb\r". The
// text is taken by value so callers can move a large buffer in.
std::string LfOnly(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Kinds that Describe treats as leaves and never expands. Optional counts as a leaf even when it
// wraps a record, so an optional record field gets a type but no nested properties. String is
// checked separately by Describe.
bool IsValueType(const TypeInfo& type) {
  switch (type.kind) {
    case TypeInfo::Kind::Boolean:
    case TypeInfo::Kind::Integer:
    case TypeInfo::Kind::Int64:
    case TypeInfo::Kind::Double:
    case TypeInfo::Kind::DateTime:
    case TypeInfo::Kind::Optional:
      return true;
    default:
      return false;
  }
}

// Writes one command section. The synopsis shows required arguments as <name>, optional ones as
// [name], and a single "[options]" when there are any options; e.g. path "tasks view" with a
// required "number" and some options gives "zorv tasks view <number> [options]". A bullet list
// follows only when there are arguments or options.
void AppendCommand(std::string& out, const ManifestCommand& command) {
  std::string synopsis = "zorv";
  // The root's path is empty, so its synopsis is just "zorv" with no trailing space.
  if (!command.Path.empty()) synopsis += " " + command.Path;
  for (const auto& argument : command.Arguments)
    synopsis += argument.Required ? " <" + argument.Name + ">" : " [" + argument.Name + "]";
  if (!command.Options.empty()) synopsis += " [options]";
  out += "### `" + synopsis + "`\n\n" + command.Description + "\n\n";
  if (!command.Arguments.empty() || !command.Options.empty()) {
    for (const auto& argument : command.Arguments) {
      out += "- `<" + argument.Name + ">`";
      if (!argument.Required) out += " (optional)";
      out += ": " + argument.Description + "\n";
    }
    for (const auto& option : command.Options) {
      out += "- `" + option.Name + "`";
      for (const auto& alias : option.Aliases) out += ", `" + alias + "`";
      // Flags take no value, so only non-flag options show a placeholder such as `<integer>` or
      // `<string[]>`.
      if (option.Type != "flag") out += " `<" + option.Type + ">`";
      if (option.Required) out += " (required)";
      out += ": " + option.Description + "\n";
    }
    out += "\n";
  }
  // Output takes precedence over Result. The link target is the record name ASCII-lowercased, and
  // RenderSkill writes a "### " heading with that same name under the JSON results section.
  if (command.Output)
    out += "Result with `--json`: [" + *command.Output + "](#" + text::AsciiLower(*command.Output) + ").\n\n";
  else if (command.Result)
    out += "Result with `--json`: " + *command.Result + "\n\n";
  else
    out += "Result: no fixed `--json` shape (bare value, response body or document, see the rules above).\n\n";
}

// Writes a nested bullet list indented two spaces per depth, e.g. depth 1 gives "  - `id`:
// string". It recurses only into nested lists that are present and non-empty.
void AppendProperties(std::string& out, const std::vector<ManifestProperty>& properties, int depth) {
  for (const auto& property : properties) {
    out += std::string(2 * depth, ' ') + "- `" + property.Name + "`: " + property.Type + "\n";
    if (property.Properties && !property.Properties->empty()) AppendProperties(out, *property.Properties, depth + 1);
  }
}

}  // namespace

// Calls the stored Info function only on a hit and returns the address of the reference it yields.
// Any path that differs in case or spacing from a key misses and gives nullptr.
const meta::RecordInfo* OutputOf(std::string_view path) {
  auto it = Outputs().find(path);
  return it == Outputs().end() ? nullptr : &it->second();
}

// Points into the function-local static map, which is never modified after construction, so the
// pointer stays valid after the call.
const std::string* ResultOf(std::string_view path) {
  auto it = Results().find(path);
  return it == Results().end() ? nullptr : &it->second;
}

// Kept in ascending code order, which is the row order of the rendered table. Success has no error
// code, so its `error.code` cell is rendered empty.
const std::vector<ManifestExitCode>& ExitCodes() {
  static const std::vector<ManifestExitCode> codes = {
      {0, "Success", std::nullopt, "The command succeeded."},
      {1, "Error", "error", "The command failed, for example the ZORV answered with an error. The message says why."},
      {2, "Usage", "usage",
       "Invalid arguments, missing input or invalid configuration. The message names the option or variable to use."},
      {3, "AuthRequired", "authRequired",
       "Not signed in, the session expired or the credentials were rejected. Sign in with `zorv auth login`."},
      {4, "TwoFactorRequired", "twoFactorRequired",
       "The login needs a two-factor code. Repeat `zorv auth login` with `--code`."},
      {5, "Unreachable", "unreachable",
       "The ZORV could not be reached (offline, wrong host, TLS problem). Check `zorv config get host`."},
      {130, "Cancelled", "cancelled", "The command was cancelled."},
  };
  return codes;
}

// An option in an empty group is not listed; CLI11 hides such options from help. The owner's
// built-in help, help-all and version options are excluded by pointer identity, so only those
// exact objects are dropped.
bool IsListed(const Command& owner, const CLI::Option* option) {
  if (option->get_group().empty()) return false;
  return option != owner.get_help_ptr() && option != owner.get_help_all_ptr() && option != owner.get_version_ptr();
}

// Long names come first, each prefixed "--", then short names prefixed "-". The first becomes Name
// and the rest become Aliases: long "limit" and short "n" give Name "--limit" and Aliases {"-n"}.
// With no names at all, Name stays empty. Any kind other than flag, integer or text list is
// described as "string".
ManifestOption DescribeOption(const CLI::Option* option) {
  std::vector<std::string> names;
  for (const auto& l : option->get_lnames()) names.push_back("--" + l);
  for (const auto& s : option->get_snames()) names.push_back("-" + s);
  ManifestOption described;
  if (!names.empty()) {
    described.Name = names.front();
    described.Aliases.assign(names.begin() + 1, names.end());
  }
  switch (Command::KindOf(option)) {
    case ValueKind::Flag:
      described.Type = "flag";
      break;
    case ValueKind::Integer:
      described.Type = "integer";
      break;
    case ValueKind::TextList:
      described.Type = "string[]";
      break;
    default:
      described.Type = "string";
  }
  described.Description = option->get_description();
  described.Required = option->get_required();
  return described;
}

// Writes entries only for the root and for leaf commands; group commands such as "tasks time" get
// no entry of their own but are still walked. A hidden command drops its whole subtree.
void Collect(const Command& command, const std::vector<std::string>& words, std::vector<ManifestCommand>& list) {
  if (command.IsHidden()) return;
  const bool root = command.ParentCommand() == nullptr;
  // Copied once, so the leaf check and the recursion below see the same list.
  const std::vector<Command*> subcommands = command.Subcommands();
  if (root || subcommands.empty()) {
    ManifestCommand entry;
    entry.Path = Join(words);
    entry.Description = command.get_description();
    for (const CLI::Option* argument : command.Arguments())
      entry.Arguments.push_back({argument->get_name(), argument->get_description(), argument->get_required()});
    // The root's options are left out here because BuildManifest lists them as global options.
    // Inherited options are skipped so leaves do not repeat them.
    if (!root) {
      for (const CLI::Option* option : command.OptionsInOrder())
        if (!command.IsInherited(option) && IsListed(command, option)) entry.Options.push_back(DescribeOption(option));
    }
    // Both lookups can set a field on the same entry; AppendCommand then prefers Output.
    if (const RecordInfo* output = OutputOf(entry.Path)) entry.Output = output->name;
    if (const std::string* result = ResultOf(entry.Path)) entry.Result = *result;
    list.push_back(std::move(entry));
  }
  for (const Command* sub : subcommands) {
    // Each child gets its own copy of the path, so sibling names never accumulate: under words
    // {"tasks"}, the children become {"tasks", "list"}, {"tasks", "view"} and so on.
    std::vector<std::string> path = words;
    path.push_back(sub->get_name());
    Collect(*sub, path, list);
  }
}

// Optional recurses into its element and adds "?", e.g. an optional integer gives "integer?".
// Integer and Int64 both read "integer". A list reads "array of string" only for string elements
// and "array of objects" for any other element kind. Any kind not named here reads "object".
std::string DescribeType(const TypeInfo& type) {
  switch (type.kind) {
    case TypeInfo::Kind::Optional:
      return DescribeType(*type.element) + "?";
    case TypeInfo::Kind::String:
      return "string";
    case TypeInfo::Kind::Boolean:
      return "boolean";
    case TypeInfo::Kind::Integer:
    case TypeInfo::Kind::Int64:
      return "integer";
    case TypeInfo::Kind::DateTime:
      return "date-time";
    case TypeInfo::Kind::List:
      return type.element->kind == TypeInfo::Kind::String ? "array of string" : "array of objects";
    default:
      return "object";
  }
}

// Lists every field in record order under its JSON name. A list field is unwrapped to its element,
// so a list of records shows that record's fields. Recursion starts at depth 0 from BuildManifest
// and only continues while depth < 3, so property lists nest at most four levels, and fields at
// depth 3 get a type but no children.
std::vector<ManifestProperty> Describe(const RecordInfo& record, int depth) {
  std::vector<ManifestProperty> properties;
  for (const auto& field : record.fields) {
    const TypeInfo& type = *field.type;
    const TypeInfo& element = type.kind == TypeInfo::Kind::List ? *type.element : type;
    ManifestProperty property{field.json_name, DescribeType(type), std::nullopt};
    // element.record is checked before it is called, so a non-leaf type that has no record
    // attached is described by type alone.
    if (depth < 3 && element.kind != TypeInfo::Kind::String && !IsValueType(element) && element.record)
      property.Properties = Describe(element.record(), depth + 1);
    properties.push_back(std::move(property));
  }
  return properties;
}

// BuildManifest fills the fixed identity fields and the running CLI version, then collects
// commands and global options. It adds one Outputs entry per distinct record name, in order of
// first use.
SkillManifest BuildManifest(const Command& root) {
  SkillManifest manifest;
  manifest.SchemaVersion = 1;
  manifest.Name = "zorv";
  manifest.Version = CliVersion::Value();
  manifest.Description = kDescription;
  manifest.Executable = "zorv";
  Collect(root, {}, manifest.Commands);
  for (const CLI::Option* option : root.OptionsInOrder())
    if (IsListed(root, option)) manifest.GlobalOptions.push_back(DescribeOption(option));
  // Copies the static table so the manifest owns all of its data.
  manifest.ExitCodes = ExitCodes();
  std::vector<std::string> seen;
  for (const auto& command : manifest.Commands) {
    // The linear search over seen is enough for the handful of distinct records. OutputOf cannot
    // return null on the next line, because Output was set only where OutputOf found this same
    // path.
    if (!command.Output || std::find(seen.begin(), seen.end(), *command.Output) != seen.end()) continue;
    seen.push_back(*command.Output);
    manifest.Outputs.push_back({*command.Output, Describe(*OutputOf(command.Path), 0)});
  }
  return manifest;
}

// Sections are written in a fixed order: front matter, title and version note, rules, commands,
// JSON results, exit codes. Reserving 64 KiB up front avoids repeated reallocation while many
// small pieces are appended.
std::string RenderSkill(const SkillManifest& m) {
  std::string out;
  out.reserve(64 * 1024);
  out += "---\nname: " + m.Name + "\ndescription: \"" + m.Description + "\"\nmetadata:\n  version: \"" + m.Version +
         "\"\n---\n\n";
  out += "# zorv - Orvane Calveen CLI " + m.Version + "\n\n";
  out += "`zorv` is the command line client of the Orvane Calveen (ZORV). This skill describes version **" + m.Version +
         "**; `zorv --json` reports the installed version, and `zorv skill status` tells whether this skill still "
         "matches it (`zorv skill install` refreshes it). The same facts as machine-readable JSON: `zorv skill show "
         "--json` or `zorv-skill.json` next to this file.\n\n";
  out += kRules;
  out += "\n## Commands\n\n";
  for (const auto& command : m.Commands) AppendCommand(out, command);
  out += "## JSON results\n\n";
  out += "With `--json` a command prints exactly one JSON document of the shape below to standard output. Property "
         "names are camelCase. A property can be `null` when it does not apply (for example `username` when nobody "
         "is signed in).\n\n";
  // One heading per distinct record; BuildManifest already removed duplicates, so no anchor target
  // appears twice.
  for (const auto& output : m.Outputs) {
    out += "### " + output.Name + "\n\n";
    AppendProperties(out, output.Properties, 0);
    out += "\n";
  }
  out += "## Exit codes and errors\n\n";
  out += "The numbers are stable and never renumbered. With `--json` a failure is written to standard error as "
         "`{\"error\":{\"code\":\"...\",\"message\":\"...\",\"exitCode\":N}}`.\n\n";
  out += "| Exit code | Name | `error.code` | Meaning |\n| --- | --- | --- | --- |\n";
  // The optional error code becomes a code span, or an empty cell when there is none, so every row
  // keeps four columns.
  for (const auto& code : m.ExitCodes) {
    out += "| " + std::to_string(code.Code) + " | " + code.Name + " | " +
           (code.ErrorCode ? "`" + *code.ErrorCode + "`" : "") + " | " + code.Meaning + " |\n";
  }
  // Normalized last, so any CRLF that came in through command or option descriptions also becomes
  // LF.
  return LfOnly(std::move(out));
}

// Uses the same manifest as RenderSkill; line ends are normalized the same way.
std::string RenderManifest(const SkillManifest& manifest) { return LfOnly(JsonDocument(manifest)); }

}  // namespace zorv::SkillGenerator
