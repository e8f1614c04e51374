// The --sort values of a list command as the portal's sort orders.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/generated/query_models.h"

namespace zorv::SortSpec {

// Sortable keys as typed, each with the portal's property name, in the order messages list them.
using SortKeys = std::vector<std::pair<std::string, std::string>>;

// "key", "-key", "key:asc", "key:desc", comma lists and repeated values; keys ignore case.
// Throws QueryException for an unknown key or direction.
std::vector<models::QuerySort> Parse(const std::vector<std::string>& values, const SortKeys& keys);

}  // namespace zorv::SortSpec
