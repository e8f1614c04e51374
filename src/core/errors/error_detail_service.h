// The application-error loader: the error itself (found by number first when
// named so), then at once only the further loads the chosen fields need:
// component and version names, history (and its comments) and the newest
// reports. A further load that the portal fails becomes a warning.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/errors/error_detail.h"
#include "core/errors/error_reference.h"
#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"

namespace zorv {

class LookupService;
class ZorvApiSession;

class ErrorDetailService {
 public:
  // `host`: scheme, host and port of the portal (trailing "/" removed), or none.
  ErrorDetailService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // `limit`: the most comments, history entries and reports kept. Throws ZorvApiException
  // (404 "Error E90 was not found in product <name>.") or OperationCancelled.
  ErrorDetail LoadAsync(const ResolvedProduct& product, const ErrorReference& reference,
                        const std::vector<Column<ErrorDetail>>& fields, int limit, const CancellationToken& cancel);

  // As LoadAsync with a limit of 1, for a command about to change the error: a record
  // with another id, or another number than the one named, is refused with
  // ZorvApiException "The ZORV sent another error for E90; nothing was changed.".
  // A record without its number has the number it was named by.
  ErrorDetail LoadToChangeAsync(const ResolvedProduct& product, const ErrorReference& reference,
                                const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel);

  // Loads at once the component and version names that `fields` need, so that the loads
  // that follow send only their own requests.
  void LoadNamesAsync(const ResolvedProduct& product, const std::vector<Column<ErrorDetail>>& fields,
                      const CancellationToken& cancel);

  // The component and version names of `lookups`' product come from its lists, which
  // a command may already have loaded to read its options.
  void ShareLookups(std::shared_ptr<LookupService> lookups) { lookups_ = std::move(lookups); }

 private:
  using Names = std::map<int, std::string>;
  // The names of one custom-value type. They belong to the product, so one load serves
  // every error of this service; the lock is held while it loads, so it runs once.
  struct NameList {
    std::mutex mutex;
    std::optional<Guid> product;
    std::shared_ptr<const Names> names;
  };

  ErrorDetail Load(const ResolvedProduct& product, const ErrorReference& reference,
                   const std::vector<Column<ErrorDetail>>& fields, int limit, bool to_change,
                   const CancellationToken& cancel);
  // A failed load is the warning and no names, also for the later loads.
  std::shared_ptr<const Names> NamesOf(const ResolvedProduct& product, bool components,
                                       const CancellationToken& cancel);

  std::optional<std::string> host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
  NameList components_;
  NameList versions_;
  std::shared_ptr<LookupService> lookups_;
};

}  // namespace zorv
