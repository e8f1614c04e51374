#include "cli/list/list_options.h"

#include "core/errors.h"

namespace zorv {
namespace {

constexpr std::string_view kPage = "--page";

std::string LimitDescription() {
  const QueryLimits& l = QueryLimits::Default();
  return "Rows per page. Text: default " + std::to_string(l.TextDefault) + ", at most " + std::to_string(l.TextMax) +
         ". --json: default " + std::to_string(l.JsonDefault) + ", at most " + std::to_string(l.JsonMax) +
         ". Prefer filters over large pages.";
}

bool IsSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("+,-./:=@_").find(c) != std::string_view::npos;
}

}  // namespace

ListOptions ListOptions::AddPaging(Command& command) {
  ListOptions options;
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
  request.Limit = QueryLimits::Default().Resolve(ParseResult::Int(limit_), json, "--limit");
  if (request.Limit.Clamped) {
    const std::string take = std::to_string(request.Limit.Take);
    request.Warnings.push_back("--limit " + std::to_string(*request.Limit.Requested) + " is more than the maximum of " +
                               take + (json ? " for --json" : "") + "; showing " + take +
                               " rows per page. Filter the list or use --page instead.");
  }
  request.Page = PageRequest::Create(ParseResult::Int(page_), request.Limit);
  request.Sort = ParseResult::Texts(sort_);
  request.Columns = ParseResult::Text(columns_);
  return request;
}

std::string ListOptions::NextPageCommand(const ParseResult& result, int next_page,
                                         const std::optional<ReplacedValue>& replaced) {
  const std::vector<std::string>& tokens = result.tokens;
  std::string line = "zorv";
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::string& token = tokens[i];
    if (token == kPage) {
      ++i;  // and its value
      continue;
    }
    if (token.size() > kPage.size() && token.compare(0, kPage.size(), kPage) == 0 && token[kPage.size()] == '=') continue;
    std::string word = token;
    if (replaced) {
      const auto& [option, text] = *replaced;
      if (token == "-" && i > 0 && tokens[i - 1] == option) word = text;
      if (token == option + "=-") word = option + "=" + text;
    }
    line += ' ' + Quote(word);
  }
  return line + ' ' + std::string(kPage) + ' ' + std::to_string(next_page);
}

std::string ListOptions::Quote(std::string_view token) {
  bool plain = !token.empty() && token.front() != '@';
  for (char c : token) plain = plain && IsSafe(c);
  if (plain) return std::string(token);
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
