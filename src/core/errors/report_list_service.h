// The portal side of "errors reports list": the options of one run become the report
// filter and query of one page; the rows come back with the customer names their
// columns need.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/generated/error_models.h"
#include "core/errors/report_columns.h"
#include "core/products/product_service.h"
#include "core/query/paging.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/datetime.h"

namespace zorv {

class LookupService;
class ZorvApiSession;

// The filter values of one run as read from the command line.
struct ErrorReportListQuery {
  std::vector<std::string> Customers;
  std::vector<std::string> NotCustomers;
  std::optional<std::string> FilterJson;
  std::optional<std::string> Match;
  std::optional<std::string> Search;
  std::vector<std::string> Sort;
  std::vector<std::string> Statuses;
  bool IncludeOrvane = false;
  std::optional<int> ErrorNumber;
  std::optional<int> NumberPrefix;
  std::optional<DateTimeOffset> ReportedAfter;
  std::optional<DateTimeOffset> ReportedBefore;
  std::optional<models::ReportListingType> Scope;
};

class ErrorReportListService {
 public:
  ErrorReportListService(std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // Usage errors of the filter (QueryException) come in the order the filter is built.
  PagedResult<ErrorReportRow> ListAsync(const ResolvedProduct& product, const ErrorReportListQuery& query,
                                        const PageRequest& page, const std::vector<Column<ErrorReportRow>>& columns,
                                        const CancellationToken& cancel);

  models::GetErrorReportsRequestParameters BuildRequestAsync(const ResolvedProduct& product,
                                                             const ErrorReportListQuery& query,
                                                             const PageRequest& page, const CancellationToken& cancel);

 private:
  models::ErrorReportsFilter BuildFilterAsync(LookupService& lookup, const ErrorReportListQuery& query,
                                              const CancellationToken& cancel);

  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
