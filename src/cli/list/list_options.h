// The options every list command shares (--limit, --page, --sort, --columns),
// their reading into a ListRequest, and the command line of the next page.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/command.h"
#include "core/query/paging.h"

namespace zorv {

class ListOptions {
 public:
  // Adds --limit, --page, --sort and --columns in that order. The texts name the
  // command's sort fields and columns in the help of --sort and --columns.
  static ListOptions AddTo(Command& command, const std::string& sort_fields, const std::string& columns);
  // Adds only --limit and --page; Read then gives no sort and no columns.
  static ListOptions AddPagingTo(Command& command);

  // The values of the last parse. Throws QueryException for a limit or page below 1 or a
  // page too large; the limit is checked first. A limit above the mode's maximum is
  // clamped with a warning.
  ListRequest Read(bool json) const;

  // The option whose value "-" was read from standard input, and the text read.
  using ReplacedValue = std::pair<std::string, std::string>;

  // "zorv", the parsed tokens without --page and its value, then "--page <next_page>", as one
  // CommandLine.
  static std::string NextPageCommand(const ParseResult& result, int next_page,
                                     const std::optional<ReplacedValue>& replaced = std::nullopt);

  // The words as one POSIX shell command line that passes them on byte for byte and shows a
  // terminal no control or bidirectional character. A word that ends in a line break makes it a
  // subshell that first defines the variable such a word reads.
  static std::string CommandLine(const std::vector<std::string>& words);

  // A token as a POSIX shell reads it back: unchanged when it is made only of safe characters
  // and does not begin with "@"; in single quotes when a terminal may show it as it is; else
  // as "$(printf '...')" with octal escapes (its final line breaks need CommandLine).
  static std::string Quote(std::string_view token);

 private:
  static ListOptions AddPaging(Command& command);

  CLI::Option* limit_ = nullptr;
  CLI::Option* page_ = nullptr;
  CLI::Option* sort_ = nullptr;
  CLI::Option* columns_ = nullptr;
};

}  // namespace zorv
