// The application-error loader: the error itself (found by number first when
// named so), then at once only the further loads the chosen fields need:
// component and version names, history (and its comments) and the newest
// reports. A further load that the portal fails becomes a warning.
#pragma once

#include <memory>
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

class ZorvApiSession;

class ErrorDetailService {
 public:
  // `host`: scheme, host and port of the portal (trailing "/" removed), or none.
  ErrorDetailService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  // `limit`: the most comments, history entries and reports kept. Throws ZorvApiException
  // (404 "Error E90 was not found in product <name>.") or OperationCancelled.
  ErrorDetail LoadAsync(const ResolvedProduct& product, const ErrorReference& reference,
                        const std::vector<Column<ErrorDetail>>& fields, int limit, const CancellationToken& cancel);

 private:
  std::optional<std::string> host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
