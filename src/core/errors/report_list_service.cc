/*
 * Turns the options of one "errors reports list" run into one POST to the portal's report
 * endpoint, and its answer into a page of rows. ListAsync calls BuildRequestAsync, which gets the
 * filter from BuildFilterAsync: --filter-json first, then the options over it, with customer names
 * resolved through LookupService. BuildRequestAsync then adds the date predicates, paging and
 * sorting. ListAsync sends the body and turns a 400 for --match into a usage error. Only when a
 * chosen column needs "customers" does it load labels for the page's distinct customer ids, and
 * all rows share that one map.
 */
#include "core/errors/report_list_service.h"

#include <set>

#include "api/errors.h"
#include "api/generated/models.h"
#include "api/generated/zorv_api_client.h"
#include "api/session/zorv_api_session.h"
#include "core/errors.h"
#include "core/errors/error_enums.h"
#include "core/errors/error_list_service.h"
#include "core/errors/report_filter_json.h"
#include "core/lookup/lookup_service.h"
#include "core/query/date_filter.h"
#include "core/query/sort_spec.h"

namespace zorv {

ErrorReportListService::ErrorReportListService(std::shared_ptr<ZorvApiSession> session, WarningCallback warn)
    : session_(std::move(session)), warn_(std::move(warn)) {}

PagedResult<ErrorReportRow> ErrorReportListService::ListAsync(const ResolvedProduct& product,
                                                              const ErrorReportListQuery& query,
                                                              const PageRequest& page,
                                                              const std::vector<Column<ErrorReportRow>>& columns,
                                                              const CancellationToken& cancel) {
  const models::GetErrorReportsRequestParameters body = BuildRequestAsync(product, query, page, cancel);
  std::optional<models::ApplyQueryResultOfListOfApplicationErrorReport> answer;
  try {
    answer = session_->SendAsync<models::ApplyQueryResultOfListOfApplicationErrorReport>(
        [&](const ZorvApiClient& client) { return client.Api().Errors().Reports().ToPostRequestInformation(body); },
        "Could not load the error reports.", cancel);
  } catch (const ZorvApiException& failure) {
    // Only a 400 while --match is set is read as a rejected pattern; every other failure passes on
    // unchanged.
    if (failure.StatusCode() != 400 || !query.Match) throw;
    // The portal's own words on the rejected pattern.
    std::string message = failure.what();
    // For example, "ZORV API 400: bad pattern" becomes "--match: bad pattern". A message without
    // the prefix is kept whole.
    if (const std::string prefix = "ZORV API 400: "; message.starts_with(prefix)) message.erase(0, prefix.size());
    throw QueryException("--match: " + message);
  }

  PagedResult<models::ApplicationErrorReport> rows = PageOf(std::move(answer), page);

  // The map is created even when no names are loaded, so every row has one to read; an empty map
  // leaves the customer cells empty.
  auto customers = std::make_shared<std::map<Guid, std::string>>();
  if (ColumnSet<ErrorReportRow>::NeedsOf(columns).contains("customers")) {
    // The set drops repeated ids, so each customer is asked for once. Rows without a customer add
    // nothing, and if no row has one, no request is made.
    std::set<Guid> distinct;
    for (const auto& row : rows.Items)
      if (row.CustomerID) distinct.insert(*row.CustomerID);
    if (!distinct.empty()) {
      try {
        LookupService lookup(session_, product.Id);
        *customers = lookup.CustomerLabelsAsync(std::vector<Guid>(distinct.begin(), distinct.end()), cancel);
      } catch (const ZorvApiException& failure) {
        // A too-large answer is still fatal. Any other lookup failure only warns, and the page is
        // returned without names.
        if (failure.InnerIsTooLarge()) throw;
        warn_(std::string("Could not load the customer names (") + failure.what() + "); those cells stay empty.");
      }
    }
  }

  // Each portal row is moved into a shared const object, so the row itself is not copied.
  return MapPage(std::move(rows), [&](models::ApplicationErrorReport& row) {
    return ErrorReportRow{std::make_shared<const models::ApplicationErrorReport>(std::move(row)), customers};
  });
}

models::GetErrorReportsRequestParameters ErrorReportListService::BuildRequestAsync(const ResolvedProduct& product,
                                                                                   const ErrorReportListQuery& query,
                                                                                   const PageRequest& page,
                                                                                   const CancellationToken& cancel) {
  LookupService lookup(session_, product.Id);
  models::ErrorReportsFilter filter = BuildFilterAsync(lookup, query, cancel);

  std::vector<models::QueryWhere> where;
  using Op = models::PredicateOperator;
  // Both bounds are inclusive on ReportTime, and either one may be absent.
  if (query.ReportedAfter) where.push_back(DateFilter::Where("ReportTime", Op::GreaterThanOrEqual, *query.ReportedAfter));
  if (query.ReportedBefore) where.push_back(DateFilter::Where("ReportTime", Op::LessThanOrEqual, *query.ReportedBefore));

  models::GetErrorReportsRequestParameters body;
  body.ProductId = product.Id;
  body.Search = query.Search;
  body.Filter = std::move(filter);
  models::QuerySettings settings;
  settings.Skip = page.Skip;
  settings.Take = page.Take;
  settings.Sorts = SortSpec::Parse(query.Sort, ErrorReportColumns::SortMap());
  // Where is set only when at least one date bound exists; otherwise it stays unset.
  if (!where.empty()) settings.Where = std::move(where);
  body.QuerySettings = std::move(settings);
  return body;
}

models::ErrorReportsFilter ErrorReportListService::BuildFilterAsync(LookupService& lookup,
                                                                    const ErrorReportListQuery& query,
                                                                    const CancellationToken& cancel) {
  // The JSON filter is the base. The options below overwrite only the fields they set; for
  // example, --scope replaces a reportsListingType that came from JSON.
  models::ErrorReportsFilter filter =
      query.FilterJson ? ErrorReportsFilterJson::Parse(*query.FilterJson) : models::ErrorReportsFilter();
  if (query.Scope) filter.ReportsListingType = *query.Scope;
  if (query.Match) {
    // The pattern is checked locally before it is sent, so obvious mistakes fail without a
    // request.
    ErrorListService::CheckMatch(*query.Match);
    filter.Regex = *query.Match;
  }
  if (!query.Statuses.empty()) {
    std::vector<int32_t> numbers;
    for (const auto& status : query.Statuses)
      numbers.push_back(ErrorEnums::StatusNumber(ErrorEnums::Parse(ErrorEnums::Statuses(), status, "--status")));
    filter.ReportsStateType = std::move(numbers);
  }
  // No values gives none, so a customer list from JSON stays unless the option was given. A value
  // that cannot be resolved throws before any report is requested.
  if (auto ids = lookup.ResolveCustomersAsync(query.Customers, "--customer", cancel)) filter.Customer = std::move(ids);
  if (auto ids = lookup.ResolveCustomersAsync(query.NotCustomers, "--customer-not", cancel))
    filter.NotCustomer = std::move(ids);
  if (query.ErrorNumber) filter.ErrorNumber = query.ErrorNumber;
  if (query.NumberPrefix) filter.TicketIdStartsWith = query.NumberPrefix;
  // The flag can only turn this on; leaving the flag off keeps whatever the JSON filter set.
  if (query.IncludeOrvane) filter.ShowOrvaneErrors = true;
  return filter;
}

}  // namespace zorv
