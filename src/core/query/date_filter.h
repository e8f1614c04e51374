// Date filters of the list commands: an age counted back from now ("12h",
// "7d", "2w", "3m") or an ISO date, and the portal's date predicate.
#pragma once

#include <string>

#include "util/datetime.h"

namespace zorv::DateFilter {

// Throws QueryException with a message that quotes `value` as typed and names `option`.
DateTimeOffset Parse(const std::string& value, const std::string& option, const DateTimeOffset& now);

}  // namespace zorv::DateFilter
