/*
 * Repairs answer text before the wrapped reader parses it: GetRootParseNode drops a fixed
 * three-byte prefix, maps "+json" types to application/json, and runs Mark. Mark tries each double
 * quote as the start of a "startedAt" or "endedAt" key and, through MatchAt, learns where a
 * zoneless value ends, inserting "Z" there. The helpers advance a shared index and report failure
 * by returning false or 0.
 */
#include "api/session/zoneless_timestamp_parse_node_factory.h"

#include <stdexcept>

#include "util/text.h"

namespace zorv {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Reads `n` digits at `i`.
bool Digits(std::string_view s, size_t& i, size_t n) {
  // Each digit read moves i forward, so a failure leaves i mid-value; MatchAt then returns 0 and
  // the index is not used.
  for (size_t k = 0; k < n; ++k, ++i)
    if (i >= s.size() || !IsDigit(s[i])) return false;
  return true;
}

bool Char(std::string_view s, size_t& i, char c, bool ignore_case = false) {
  if (i >= s.size()) return false;
  char x = s[i];
  // Only lower-case input is folded, so c must be given in upper case; this lets "t" match the "T"
  // separator.
  if (ignore_case && x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
  if (x != c) return false;
  ++i;
  return true;
}

bool Name(std::string_view s, size_t& i) {
  for (std::string_view name : {std::string_view("startedAt"), std::string_view("endedAt")}) {
    // Case-insensitive prefix test, so "STARTEDAT" matches as well; the quote that MatchAt
    // requires next keeps longer names such as "startedAtX" out.
    if (text::AsciiStartsWithIgnoreCase(s.substr(i), name)) {
      i += name.size();
      return true;
    }
  }
  return false;
}

// At `start` (a double quote): the end of the value's digits when the whole
// pattern matches, else 0.
size_t MatchAt(std::string_view s, size_t start) {
  size_t i = start + 1;
  if (!Name(s, i) || !Char(s, i, '"')) return 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (!Char(s, i, ':')) return 0;
  while (i < s.size() && IsSpace(s[i])) ++i;
  if (!Char(s, i, '"')) return 0;
  if (!Digits(s, i, 4) || !Char(s, i, '-') || !Digits(s, i, 2) || !Char(s, i, '-') || !Digits(s, i, 2) ||
      !Char(s, i, 'T', true) || !Digits(s, i, 2) || !Char(s, i, ':') || !Digits(s, i, 2) || !Char(s, i, ':') ||
      !Digits(s, i, 2))
    return 0;
  if (i < s.size() && s[i] == '.') {
    size_t fraction = i + 1;
    size_t j = fraction;
    while (j < s.size() && IsDigit(s[j])) ++j;
    if (j > fraction) i = j;  // without digits the "." is not part of the value, and the quote must follow
  }
  // The index returned is that of the closing quote, where Mark inserts "Z"; a value followed by
  // "Z" or an offset fails here and is left unchanged.
  return i < s.size() && s[i] == '"' ? i : 0;
}

}  // namespace

ZonelessTimestampParseNodeFactory::ZonelessTimestampParseNodeFactory(std::shared_ptr<const ParseNodeFactory> inner)
    : inner_(std::move(inner)) {
  if (!inner_) throw std::invalid_argument("inner");
}

Json ZonelessTimestampParseNodeFactory::GetRootParseNode(std::string_view content_type,
                                                         std::string_view content) const {
  if (content.substr(0, 3) == "\xEF\xBB\xBF") content.remove_prefix(3);
  return inner_->GetRootParseNode(Normalize(content_type), Mark(content));
}

std::string ZonelessTimestampParseNodeFactory::Normalize(std::string_view content_type) {
  if (text::AsciiLower(content_type).find("+json") != std::string::npos) return "application/json";
  return std::string(content_type);
}

std::string ZonelessTimestampParseNodeFactory::Mark(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t copied = 0;
  // Each quote is tried as a key start; when MatchAt finds no match the search resumes one
  // character past it.
  for (size_t i = text.find('"'); i != std::string_view::npos; i = text.find('"', i)) {
    size_t end = MatchAt(text, i);
    if (end == 0) {
      ++i;
      continue;
    }
    out.append(text.substr(copied, end - copied));
    out += 'Z';
    copied = end;  // the closing quote is copied with the next piece
    // The search resumes after the closing quote, so the matched value is not tried again as a
    // key.
    i = end + 1;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace zorv
