// The rows and the twenty columns of "errors list", and the keys it sorts by.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/error_models.h"
#include "core/query/column_set.h"
#include "core/query/sort_spec.h"

namespace zorv {

// Component and version names of one page, by custom-value id.
struct ErrorNames {
  std::map<int, std::string> Components;
  std::map<int, std::string> Versions;

  // The name of custom value `id`; empty when there is no id or no such name.
  static std::string NameIn(const std::map<int, std::string>& names, const std::optional<int32_t>& id);
};

// One error of a page; all rows of a page share one ErrorNames.
struct ErrorRow {
  std::shared_ptr<const models::ApplicationError> Error;
  std::shared_ptr<const ErrorNames> Names;

  // The assigned developers' names from "errorUserAsignments", in the portal's order.
  std::vector<std::string> Developers() const;

  bool operator==(const ErrorRow& other) const { return Error == other.Error && Names == other.Names; }
};

namespace ErrorColumns {

// Noun "column", option "--columns".
const ColumnSet<ErrorRow>& Set();
// Sortable keys and the portal property each sorts by.
const SortSpec::SortKeys& SortMap();

// The keys joined by ", " for help texts.
std::string ColumnKeys();
std::string SortKeys();

}  // namespace ErrorColumns
}  // namespace zorv
