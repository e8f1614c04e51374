// Date filters of the list commands: an age counted back from now ("12h",
// "7d", "2w", "3m") or an ISO date, and the portal's date predicate.
#pragma once

#include <string>

#include "api/generated/query_models.h"
#include "util/datetime.h"

namespace zorv::DateFilter {

// Throws QueryException with a message that quotes `value` as typed and names `option`.
DateTimeOffset Parse(const std::string& value, const std::string& option, const DateTimeOffset& now);

// The portal's predicate "field <operator> time", the time sent in UTC with seven fraction digits.
models::QueryWhere Where(const std::string& field, models::PredicateOperator op, const DateTimeOffset& time);

}  // namespace zorv::DateFilter
