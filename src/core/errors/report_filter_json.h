// The raw report filter of "errors reports list --filter-json": a JSON object with the
// portal's report-filter property names, read strictly into the filter model.
#pragma once

#include <string_view>

#include "api/generated/error_models.h"

namespace zorv::ErrorReportsFilterJson {

// Keys ignore case; invalid JSON, a root that is no object, the first unknown key or
// value of the wrong kind throws QueryException naming the property as written.
models::ErrorReportsFilter Parse(std::string_view text);

}  // namespace zorv::ErrorReportsFilterJson
