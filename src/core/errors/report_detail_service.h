// The error-report loader: the report itself (found by number first when named so,
// with its customer and infos as the fields need them), then at once its file list
// and its newest log lines when the fields need them. A failed file or log load
// becomes a warning. It also lists a report's files on their own for the download.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/report_detail.h"
#include "core/errors/report_reference.h"
#include "core/products/product_service.h"
#include "core/query/column.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"

namespace zorv {

class ZorvApiSession;

class ErrorReportDetailService {
 public:
  // `host`: scheme, host and port of the portal (trailing "/" removed), or none.
  ErrorReportDetailService(std::optional<std::string> host, std::shared_ptr<ZorvApiSession> session,
                           WarningCallback warn);

  // `log_limit`: the most log lines loaded, the newest. Throws ZorvApiException (404 "Error
  // report R1234 was not found in product <name>.") or OperationCancelled.
  ErrorReportDetail LoadAsync(const ResolvedProduct& product, const ErrorReportReference& reference,
                              const std::vector<Column<ErrorReportDetail>>& fields, int log_limit,
                              const CancellationToken& cancel);

  // The first 100 files in the portal's order, and the report's total (never less than
  // the files listed). Every failure passes out.
  std::pair<std::vector<ErrorReportFileInfo>, int> ListFilesAsync(const ResolvedProduct& product, const Guid& report,
                                                                  const CancellationToken& cancel);

 private:
  std::optional<std::string> host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
