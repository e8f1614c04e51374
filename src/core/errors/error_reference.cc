/*
 * Turns a command-line error name into an ErrorReference and back into text. A GUID is tried
 * first; otherwise an optional "E" or "e" prefix followed by a positive decimal number is
 * accepted.
 */
#include "core/errors/error_reference.h"

#include <charconv>

#include "core/errors.h"
#include "util/text.h"

namespace zorv {

ErrorReference ErrorReference::Parse(std::string_view text) {
  std::string_view trimmed = text::Trim(text);
  if (std::optional<Guid> id = Guid::Parse(trimmed)) return ForId(*id);
  std::string_view digits = trimmed;
  if (!digits.empty() && (digits.front() == 'E' || digits.front() == 'e')) digits.remove_prefix(1);
  const bool all_digits =
      !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
  int number = 0;
  if (all_digits) {
    // from_chars fails on values above int's range, and "> 0" rejects "0" and "E0"; both fall
    // through to the throw below.
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (ec == std::errc() && end == digits.data() + digits.size() && number > 0) {
      ErrorReference reference;
      reference.Number = number;
      return reference;
    }
  }
  // Quotes the text as typed, untrimmed.
  throw QueryException("'" + std::string(text) +
                       "' is not an error. Use the error number (90 or E90) or the id of the error.");
}

ErrorReference ErrorReference::ForId(const Guid& id) {
  ErrorReference reference;
  reference.Id = id;
  return reference;
}

std::string ErrorReference::ToString() const {
  // The number takes precedence when both fields are set.
  if (Number) return "E" + std::to_string(*Number);
  return Id ? Id->ToString() : std::string();
}

}  // namespace zorv
