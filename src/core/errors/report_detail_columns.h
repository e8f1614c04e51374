// The 20 fields of the report view: keys, labels, defaults, what the loader must
// fetch for them, and their text and JSON values.
#pragma once

#include <string>
#include <vector>

#include "core/errors/report_detail.h"
#include "core/query/column_set.h"

namespace zorv::ErrorReportDetailColumns {

// Noun "field", option "--fields".
const ColumnSet<ErrorReportDetail>& All();
// The fields the page shows as sections, in page order.
const std::vector<std::string>& Sections();

// The keys joined by ", " for the help of --fields.
std::string Keys();

}  // namespace zorv::ErrorReportDetailColumns
