/*
 * Reads a report as typed, after trimming white space. A GUID is tried first, then a positive
 * number with an optional leading "R" or "r". ToString gives the number form "R<n>" when a number
 * is set, otherwise the id.
 */
#include "core/errors/report_reference.h"

#include <charconv>

#include "core/errors.h"
#include "util/text.h"

namespace zorv {

ErrorReportReference ErrorReportReference::Parse(std::string_view text) {
  std::string_view trimmed = text::Trim(text);
  ErrorReportReference reference;
  if (std::optional<Guid> id = Guid::Parse(trimmed)) {
    reference.Id = *id;
    return reference;
  }
  std::string_view digits = trimmed;
  if (!digits.empty() && (digits.front() == 'R' || digits.front() == 'r')) digits.remove_prefix(1);
  // Only digits may remain, so "R", "-5", "+5" and "1 2" all fail. from_chars then rejects numbers
  // beyond int, and number > 0 rejects "0" and "R0".
  if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos) {
    int number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec == std::errc() && end == digits.data() + digits.size() && number > 0) {
      reference.Number = number;
      return reference;
    }
  }
  // The message quotes the untrimmed text as the user typed it.
  throw QueryException("'" + std::string(text) +
                       "' is not an error report. Use the report number (1234 or R1234) or the id of the report.");
}

std::string ErrorReportReference::ToString() const {
  if (Number) return "R" + std::to_string(*Number);
  return Id ? Id->ToString() : std::string();
}

}  // namespace zorv
