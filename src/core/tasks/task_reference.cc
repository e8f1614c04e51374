/*
 * Turns command-line text into a TaskReference. Text that Guid::Parse accepts becomes an id
 * reference. Otherwise one leading T or t may be dropped, and a positive 32-bit number becomes a
 * number reference. Anything else throws a QueryException that quotes the untrimmed text.
 */
#include "core/tasks/task_reference.h"

#include <charconv>

#include "core/errors.h"
#include "util/text.h"

namespace zorv {
namespace {

// Digits only (leading zeros allowed), within 32 bits and above 0.
std::optional<int> PositiveNumber(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  int number = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  // from_chars reports result_out_of_range for "99999999999", so an overflow is refused rather
  // than wrapped. "0" and "000" parse but fail number <= 0.
  if (ec != std::errc() || end != digits.data() + digits.size() || number <= 0) return std::nullopt;
  return number;
}

}  // namespace

TaskReference TaskReference::Parse(std::string_view text) {
  std::string_view trimmed = text::Trim(text);
  if (std::optional<Guid> id = Guid::Parse(trimmed)) return ForId(*id);
  std::string_view rest = trimmed;
  // Only one T is dropped, and nothing after it is trimmed, so "TT5" and "T 5" both fail.
  if (!rest.empty() && (rest.front() == 'T' || rest.front() == 't')) rest.remove_prefix(1);
  if (std::optional<int> number = PositiveNumber(rest)) return ForNumber(*number);
  throw QueryException("'" + std::string(text) +
                       "' is not a task. Use the task number (10211 or T10211) or the id of the task.");
}

TaskReference TaskReference::ForId(const Guid& id) { return {id, std::nullopt}; }

TaskReference TaskReference::ForNumber(int number) { return {std::nullopt, number}; }

// Number is checked first; with neither member set the result is empty.
std::string TaskReference::ToString() const {
  if (Number) return "T" + std::to_string(*Number);
  return Id ? Id->ToString() : std::string();
}

}  // namespace zorv
