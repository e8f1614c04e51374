/*
 * Expands URI templates by scanning for brace expressions; for each one ExpandExpression reads the
 * operator, splits the variable list at commas, looks each name up through the caller's callback
 * and appends its text percent-encoded. Only single values are handled, so the explode modifier is
 * dropped and a prefix modifier throws. Text outside braces is copied as it stands.
 */
#include "api/runtime/uri_template.h"

#include <cctype>
#include <stdexcept>
#include "util/text.h"

namespace zorv {
namespace {

bool IsUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

bool IsReserved(unsigned char c) {
  static constexpr std::string_view kReserved = ":/?#[]@!$&'()*+,;=";
  return kReserved.find(static_cast<char>(c)) != std::string_view::npos;
}


// Percent-encodes every byte outside the allowed set; with `reserved`, reserved
// characters and existing %XX triplets pass unchanged.
void Encode(std::string& out, std::string_view text, bool reserved) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (IsUnreserved(c) || (reserved && IsReserved(c))) {
      out += static_cast<char>(c);
    } else if (reserved && c == '%' && i + 2 < text.size() && text::IsAsciiHexDigit(text[i + 1]) && text::IsAsciiHexDigit(text[i + 2])) {
      out += text.substr(i, 3);
      i += 2;
    } else {
      out += '%';
      // High half of the byte first, then low, in upper-case hex.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
}

void ExpandExpression(std::string& out, std::string_view expression, const UriVariables& variables) {
  // The other operators RFC 6570 defines throw; any other first character is part of the first
  // variable name and op becomes '\0'.
  char op = expression.empty() ? '\0' : expression.front();
  if (op == '+' || op == '?' || op == '&') {
    expression.remove_prefix(1);
  } else if (op == '#' || op == '/' || op == '.' || op == ';' || op == '=' || op == ',' || op == '!' || op == '@' ||
             op == '|') {
    throw std::invalid_argument("URI template operator '" + std::string(1, op) + "' is not supported.");
  } else {
    op = '\0';
  }
  bool first = true;
  size_t start = 0;
  // The <= bound, with start pushed past the end after the last name, lets an empty trailing
  // segment be seen, so "{a,}" and "{}" throw instead of being ignored.
  while (start <= expression.size()) {
    size_t comma = expression.find(',', start);
    std::string_view name =
        expression.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    start = comma == std::string_view::npos ? expression.size() + 1 : comma + 1;
    if (!name.empty() && name.back() == '*') name.remove_suffix(1);  // explode: a single value expands the same
    if (name.empty() || name.find(':') != std::string_view::npos)
      throw std::invalid_argument("URI template variable '" + std::string(name) + "' is not supported.");
    const UriValue* value = variables(name);
    // An undefined variable adds nothing and leaves first set, so the next defined one still gets
    // the "?" or no leading comma.
    if (!value) continue;
    std::string text = UriValueText(*value);
    if (op == '?' || op == '&') {
      // Example: {?a*,b*} with only b=2 gives "?b=2"; with a=1 as well, "?a=1&b=2". For the "&"
      // operator the first separator is "&" too.
      out += first ? op : '&';
      out += name;
      out += '=';
      // Query values are encoded fully, reserved characters included, whatever the operator.
      Encode(out, text, false);
    } else {
      if (!first) out += ',';
      Encode(out, text, op == '+');
    }
    first = false;
  }
}

}  // namespace

std::string UriValueText(const UriValue& value) {
  struct Visitor {
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(int32_t n) const { return std::to_string(n); }
    std::string operator()(const Guid& g) const { return g.ToString(); }
  };
  return std::visit(Visitor{}, value);
}

std::string ExpandUriTemplate(std::string_view uri_template, const UriVariables& variables) {
  std::string out;
  size_t pos = 0;
  while (pos < uri_template.size()) {
    size_t open = uri_template.find('{', pos);
    if (open == std::string_view::npos) {
      out += uri_template.substr(pos);
      break;
    }
    out += uri_template.substr(pos, open - pos);
    size_t close = uri_template.find('}', open);
    if (close == std::string_view::npos)
      throw std::invalid_argument("Unclosed expression in the URI template '" + std::string(uri_template) + "'.");
    ExpandExpression(out, uri_template.substr(open + 1, close - open - 1), variables);
    pos = close + 1;
  }
  return out;
}

}  // namespace zorv
