// RFC 6570 expansion, the subset the portal's templates use: simple {var},
// reserved {+var} and form-style query {?a*,b*} expressions over single values.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "util/guid.h"

namespace zorv {

// A path or query value; enumerations are given as their wire string.
using UriValue = std::variant<std::string, bool, int32_t, Guid>;

// true / false, decimal, the 36-character lower-case GUID, or the text itself.
std::string UriValueText(const UriValue& value);

// Looks a variable up by its name exactly as the template writes it
// ("mergedTask%2Did" included); nullptr for an undefined variable, which
// expands to nothing.
using UriVariables = std::function<const UriValue*(std::string_view name)>;

// Throws std::invalid_argument for an unclosed expression or an operator or
// modifier outside the subset.
std::string ExpandUriTemplate(std::string_view uri_template, const UriVariables& variables);

}  // namespace zorv
