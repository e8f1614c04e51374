// The raw error filter of "errors list --filter-json": a JSON object with the
// portal's filter property names, read strictly into the filter model.
#pragma once

#include <string_view>

#include "api/generated/error_models.h"

namespace zorv::ErrorsFilterJson {

// Keys and enumeration member names ignore case; the first unknown key or value of the
// wrong kind throws QueryException naming the property as written. "taskId" is not
// accepted: only --task sets it.
models::ApplicationErrorsFilter Parse(std::string_view text);

}  // namespace zorv::ErrorsFilterJson
