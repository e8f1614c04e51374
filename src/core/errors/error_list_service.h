// The portal side of "errors list": the options of one run become the error
// filter and query of one page; the rows come back with the component and
// version names their columns need.
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/generated/error_models.h"
#include "core/errors/error_columns.h"
#include "core/products/product_service.h"
#include "core/query/paging.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/datetime.h"

namespace zorv {

class LookupService;
class ZorvApiSession;

// The filter values of one run as read from the command line.
struct ErrorListQuery {
  std::optional<DateTimeOffset> CreatedAfter;
  std::optional<DateTimeOffset> CreatedBefore;
  std::vector<std::string> Creators;
  std::vector<std::string> Customers;
  std::vector<std::string> CustomersNot;
  std::vector<std::string> Developers;
  std::optional<int> ErrorNumber;
  std::optional<std::string> FilterJson;
  std::vector<std::string> FixedIn;
  std::vector<std::string> ImplementIn;
  bool IncludeDebugVersions = false;
  std::optional<std::string> Match;
  std::optional<DateTimeOffset> ModifiedAfter;
  std::optional<DateTimeOffset> ModifiedBefore;
  std::optional<int> NumberPrefix;
  std::vector<int> Priorities;
  std::vector<int> PrioritiesNot;
  std::optional<DateTimeOffset> ReportedAfter;
  std::optional<DateTimeOffset> ReportedBefore;
  std::optional<int> ReportsMax;
  std::optional<int> ReportsMin;
  std::optional<models::ApplicationErrorsListingType> Scope;
  std::optional<std::string> Search;
  std::vector<std::string> Sort;
  std::vector<std::string> Statuses;
  std::vector<std::string> StatusesNot;
  std::optional<std::string> Task;
  std::vector<std::string> Types;
  std::vector<std::string> TypesNot;
};

class ErrorListService {
 public:
  ErrorListService(std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // Usage errors of the filter (QueryException) come in the order the filter is built;
  // lookups before a failing step have already been sent.
  PagedResult<ErrorRow> ListAsync(const ResolvedProduct& product, const ErrorListQuery& query,
                                  const PageRequest& page, const std::vector<Column<ErrorRow>>& columns,
                                  const CancellationToken& cancel);

  // The request body of one page; `assignments`: whether the developers are asked for.
  models::GetApplicationErrorsRequestParameters BuildRequestAsync(const ResolvedProduct& product,
                                                                   const ErrorListQuery& query,
                                                                   const PageRequest& page, bool assignments,
                                                                   const CancellationToken& cancel);

  // QueryException for an empty pattern or one longer than 1000 characters.
  static void CheckMatch(const std::string& match);

 private:
  models::ApplicationErrorsFilter BuildFilterAsync(const ResolvedProduct& product, LookupService& lookup,
                                                   const ErrorListQuery& query, const CancellationToken& cancel);
  Guid TaskIdAsync(const ResolvedProduct& product, const std::string& task, const CancellationToken& cancel);
  std::shared_ptr<const ErrorNames> LoadNamesAsync(LookupService& lookup, const std::set<std::string>& needs,
                                                   const CancellationToken& cancel);

  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
