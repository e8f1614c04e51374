/*
 * Declares the paging, sort and column options of list commands, reads them into a ListRequest,
 * and rebuilds the command line for the next page as POSIX shell text. NextPageCommand drops
 * --page from the parsed tokens, can put text read from standard input back in place of "-", and
 * hands the words to CommandLine. Quote picks one of three forms for each word: bare,
 * single-quoted, or a printf command substitution with octal escapes when the terminal must not
 * see the bytes raw. A command substitution loses its trailing line breaks, so CommandLine wraps
 * the line in a subshell that defines a variable holding a line break.
 */
#include "cli/list/list_options.h"

#include "core/errors.h"
#include "util/utf8.h"

namespace zorv {
namespace {

// One constant serves both when --page is registered and when it is filtered out of the tokens, so
// the two always match.
constexpr std::string_view kPage = "--page";

std::string LimitDescription() {
  const QueryLimits& l = QueryLimits::Default();
  return "Rows per page. Text: default " + std::to_string(l.TextDefault) + ", at most " + std::to_string(l.TextMax) +
         ". --json: default " + std::to_string(l.JsonDefault) + ", at most " + std::to_string(l.JsonMax) +
         ". Prefer filters over large pages.";
}

// Only these ASCII letters, digits and punctuation let a word stay unquoted; any other byte sends
// Quote down a quoting path.
bool IsSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("+,-./:=@_").find(c) != std::string_view::npos;
}

// A command substitution drops the line breaks it ends with, so these come from a variable that
// holds a line break followed by a guard character.
constexpr std::string_view kNewlineDefinition = "nl=\"$(printf '\\n_')\"";
// Removes the "_" guard from nl, which leaves exactly one line break.
constexpr std::string_view kNewline = "${nl%_}";

// What a terminal must never get raw: controls, bidirectional controls and bytes that are no UTF-8.
bool IsHidden(char32_t cp, std::string_view bytes) {
  // U+FFFD decoded from bytes other than its own encoding marks invalid UTF-8 and counts as
  // hidden. A real U+FFFD in the text is shown as it is.
  return utf8::IsControlOrBidi(cp) || (cp == utf8::kReplacement && bytes != "\xEF\xBF\xBD");
}

// utf8::Decode moves `i` past one character, and the bytes it consumed are checked together with
// the code point.
bool HasHidden(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    if (IsHidden(utf8::Decode(text, i), text.substr(start, i - start))) return true;
  }
  return false;
}

// A printf format that prints `text`: hidden characters, quotes and a leading "-" (an option
// to some printf) as octal escapes, everything else as it is.
std::string PrintfFormat(std::string_view text) {
  std::string format;
  for (size_t i = 0; i < text.size();) {
    const size_t start = i;
    const char32_t cp = utf8::Decode(text, i);
    const std::string_view bytes = text.substr(start, i - start);
    // A quote would end the single-quoted format, so it is escaped. A "-" is escaped only at
    // position 0, where it could be read as an option.
    if (IsHidden(cp, bytes) || bytes == "'" || (start == 0 && bytes == "-")) {
      // Each byte becomes a backslash and three octal digits. For example, 0x1B (27) gives 27>>6 =
      // 0, (27>>3)&7 = 3 and 27&7 = 3, so the output is "\033".
      for (unsigned char byte : bytes)
        format += {'\\', static_cast<char>('0' + (byte >> 6)), static_cast<char>('0' + ((byte >> 3) & 7)),
                   static_cast<char>('0' + (byte & 7))};
    } else if (bytes == "\\" || bytes == "%") {
      (format += bytes) += bytes;  // printf reads a doubled backslash or percent sign as one
    } else {
      format += bytes;
    }
  }
  return format;
}

}  // namespace

ListOptions ListOptions::AddPaging(Command& command) {
  ListOptions options;
  // --limit is added before --page, which gives the order that AddTo's help promises.
  options.limit_ = command.AddInt("--limit", LimitDescription());
  options.page_ = command.AddInt(std::string(kPage), "Page to show, starting at 1.");
  return options;
}

ListOptions ListOptions::AddTo(Command& command, const std::string& sort_fields, const std::string& columns) {
  ListOptions options = AddPaging(command);
  options.sort_ = command.AddTexts(
      "--sort", "Sort by a field, 'field:desc' for descending; can be repeated. Fields: " + sort_fields + ".");
  options.columns_ = command.AddText("--columns",
                                     "Columns to show: a comma separated list, '+name,name' to add to the default "
                                     "columns, or 'all'. Columns: " +
                                         columns + ".");
  return options;
}

ListOptions ListOptions::AddPagingTo(Command& command) { return AddPaging(command); }

ListRequest ListOptions::Read(bool json) const {
  ListRequest request;
  // Resolve picks the text or JSON default and maximum. When the limit was clamped, Requested
  // holds the value that was asked for, and the warning reads it.
  request.Limit = QueryLimits::Default().Resolve(ParseResult::Int(limit_), json, "--limit");
  if (request.Limit.Clamped) {
    const std::string take = std::to_string(request.Limit.Take);
    // With a maximum of 500, "--limit 900" warns "--limit 900 is more than the maximum of 500;
    // showing 500 rows per page ..."; in JSON mode "for --json" is added after the maximum.
    request.Warnings.push_back("--limit " + std::to_string(*request.Limit.Requested) + " is more than the maximum of " +
                               take + (json ? " for --json" : "") + "; showing " + take +
                               " rows per page. Filter the list or use --page instead.");
  }
  // The page is built only after the limit is resolved, because it needs the resolved limit and
  // because the limit must be checked first.
  request.Page = PageRequest::Create(ParseResult::Int(page_), request.Limit);
  request.Sort = ParseResult::Texts(sort_);
  request.Columns = ParseResult::Text(columns_);
  return request;
}

std::string ListOptions::NextPageCommand(const ParseResult& result, int next_page,
                                         const std::optional<ReplacedValue>& replaced) {
  const std::vector<std::string>& tokens = result.tokens;
  std::vector<std::string> words = {"zorv"};
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    // "--page 3" skips two tokens; the next check drops the joined form "--page=3".
    if (token == kPage) {
      ++i;  // and its value
      continue;
    }
    if (token.size() > kPage.size() && token.compare(0, kPage.size(), kPage) == 0 && token[kPage.size()] == '=') continue;
    std::string word = token;
    if (replaced) {
      const auto& [option, text] = *replaced;
      // Both "--opt -" and "--opt=-" get the text that was read, so the printed command carries
      // the input itself and does not ask for standard input again.
      if (token == "-" && i > 0 && tokens[i - 1] == option) word = text;
      if (token == option + "=-") word = option + "=" + text;
    }
    words.push_back(std::move(word));
  }
  // The new --page always comes last, after every kept token.
  words.insert(words.end(), {std::string(kPage), std::to_string(next_page)});
  return CommandLine(words);
}

std::string ListOptions::CommandLine(const std::vector<std::string>& words) {
  std::string line;
  bool newline = false;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += Quote(word);
    // Any word that ends in a line break needs the nl variable that Quote's output refers to.
    newline = newline || word.ends_with('\n');
  }
  // In a subshell, so the variable never outlives the command.
  return newline ? "(" + std::string(kNewlineDefinition) + "; " + line + ")" : line;
}

std::string ListOptions::Quote(std::string_view token) {
  // An empty token is never plain. It has no hidden characters, so it becomes ''.
  bool plain = !token.empty() && token.front() != '@';
  for (char c : token) plain = plain && IsSafe(c);
  if (plain) return std::string(token);
  if (HasHidden(token)) {
    // When the token is only line breaks, find_last_not_of returns npos, and adding one wraps it
    // to 0. For "ab\n\n", end is 2: printf prints "ab", and two ${nl%_} add the line breaks that
    // the substitution would strip.
    const size_t end = token.find_last_not_of('\n') + 1;  // 0 when the token is only line breaks
    std::string word = "\"";
    if (end > 0) (word += "$(printf '") += PrintfFormat(token.substr(0, end)) += "')";
    for (size_t i = end; i < token.size(); ++i) word += kNewline;
    return word + "\"";
  }
  // A single quote becomes '\''. For example, "it's" turns into 'it'\''s'.
  std::string quoted = "'";
  for (char c : token) {
    if (c == '\'')
      quoted += "'\\''";  // end the quotes, an escaped quote, quotes again
    else
      quoted += c;
  }
  return quoted + "'";
}

}  // namespace zorv
