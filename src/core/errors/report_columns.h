// The rows and the nineteen columns of "errors reports list", and the keys it sorts by.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/generated/error_models.h"
#include "core/query/column_set.h"
#include "core/query/sort_spec.h"
#include "util/guid.h"

namespace zorv {

// One report of a page; all rows of a page share one customer map (empty when no
// shown column needs the names).
struct ErrorReportRow {
  std::shared_ptr<const models::ApplicationErrorReport> Report;
  std::shared_ptr<const std::map<Guid, std::string>> Customers;

  bool operator==(const ErrorReportRow& other) const {
    return Report == other.Report && Customers == other.Customers;
  }
};

namespace ErrorReportColumns {

// Noun "column", option "--columns".
const ColumnSet<ErrorReportRow>& Set();
// Sortable keys and the portal property each sorts by.
const SortSpec::SortKeys& SortMap();

// The keys joined by ", " for help texts.
std::string ColumnKeys();
std::string SortKeys();

// The spaced status text when `status` names an error status (any case, or its number
// as digits); otherwise the text unchanged; "" for none.
std::string StatusText(const std::optional<std::string>& status);

}  // namespace ErrorReportColumns
}  // namespace zorv
