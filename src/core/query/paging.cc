/*
 * Turns the requested --limit and --page into the rows per page and the rows to skip, and rejects
 * values below 1.
 */
#include "core/query/paging.h"

#include <climits>

#include "core/errors.h"

namespace zorv {

const QueryLimits& QueryLimits::Default() {
  static const QueryLimits limits{30, 100, 100, 1000};
  return limits;
}

EffectiveLimit QueryLimits::Resolve(std::optional<int> requested, bool json, const std::string& option) const {
  const int max = json ? JsonMax : TextMax;
  if (!requested) return EffectiveLimit{json ? JsonDefault : TextDefault, false, std::nullopt};
  if (*requested < 1) throw QueryException(option + " must be at least 1.");
  // With --json, a request of 5000 becomes Take 1000, Clamped true and Requested 5000.
  if (*requested > max) return EffectiveLimit{max, true, requested};
  return EffectiveLimit{*requested, false, requested};
}

PageRequest PageRequest::Create(std::optional<int> page, const EffectiveLimit& limit) {
  const int number = page.value_or(1);
  if (number < 1) throw QueryException("--page must be at least 1.");
  // Computed in 64 bits so that the product cannot overflow: page 3 with Take 100 skips 200 rows.
  const long long skip = (static_cast<long long>(number) - 1) * limit.Take;
  if (skip > INT_MAX) throw QueryException("--page is too large.");
  return PageRequest{number, limit.Take, static_cast<int>(skip)};
}

}  // namespace zorv
