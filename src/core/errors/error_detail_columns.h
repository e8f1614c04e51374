// The 22 fields of the error view: keys, labels, defaults, what the loader
// must fetch for them, and their text and JSON values.
#pragma once

#include <string>
#include <vector>

#include "core/errors/error_detail.h"
#include "core/query/column_set.h"
#include "util/json.h"

namespace zorv::ErrorDetailColumns {

// Noun "field", option "--fields".
const ColumnSet<ErrorDetail>& All();
// The fields the page shows as framed sections, in page order.
const std::vector<std::string>& Sections();

// {"kind", "time", "author", "text", "public"}.
Json Entry(const TaskHistoryEntry& entry);
// {"id", "number", "time", "user", "customer", "version", "message"}.
Json Report(const ErrorReportInfo& report);

// The keys joined by ", " for the help of --fields.
std::string Keys();

}  // namespace zorv::ErrorDetailColumns
