// Options that several commands declare alike: --product, the date filters and
// --filter-json of the lists, the --match help, and the help of the detail options
// (--fields, --history-limit, --max-lines) of the views and of the commands that show
// their result like a view.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/command.h"
#include "util/datetime.h"

namespace zorv::FilterOptions {

extern const char* const kProductHelp;

CLI::Option* AddProduct(Command& command);

// --created-after, --created-before, --modified-after, --modified-before, --since in
// that order; `plural` names the listed objects in the help of --since.
struct DateOptions {
  CLI::Option *created_after = nullptr, *created_before = nullptr, *modified_after = nullptr,
              *modified_before = nullptr, *since = nullptr;

  static DateOptions AddTo(Command& command, const std::string& plural);

  // --modified-after, or --since in its place; both given is a usage error.
  std::optional<DateTimeOffset> ModifiedAfter(const DateTimeOffset& now) const;
};

// --filter-json; `what` begins the help, for example "Raw task filter as JSON (...)".
CLI::Option* AddFilterJson(Command& command, const std::string& what);

// The value of a date option parsed as an age or a date; none when not given.
std::optional<DateTimeOffset> Date(const CLI::Option* option, const std::string& name, const DateTimeOffset& now);

// Every value of a repeatable option, split at commas when asked.
std::vector<std::string> Split(const CLI::Option* option, bool commas = true);

// The help of --match: what is searched, what has many line breaks, which texts are
// cut, which object is read without an index, and the examples.
struct MatchHelpTexts {
  std::string searched;
  std::string multiline;
  std::string cut;
  std::string object;
  std::string examples;
};
std::string MatchHelp(const MatchHelpTexts& texts);

// "<what>: a comma separated list, '+name,name' to add to the default fields, or 'all'. Fields: <keys>."
std::string FieldsHelp(const std::string& what, const std::string& keys);

// `lead` followed by the text and JSON defaults and maxima of the entry lists.
std::string HistoryLimitHelp(const std::string& lead);

// The items joined with ", ".
std::string Join(const std::vector<std::string>& items);

}  // namespace zorv::FilterOptions
