// `errors comment`: one plain-text comment for the history of one application
// error, after checking that the error exists in the product.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/errors/error_reference.h"
#include "core/products/product_service.h"
#include "core/tasks/warning_sink.h"
#include "util/cancellation.h"
#include "util/datetime.h"
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;

struct ErrorCommentResult {
  Guid Id;
  std::optional<int> Number;
  std::string Name;  // the error's title
  std::string Text;  // as sent: trimmed
  std::optional<DateTimeOffset> Time;  // none on a dry run
  std::string Author;                  // "" on a dry run
  bool DryRun = false;

  bool operator==(const ErrorCommentResult&) const = default;
};

class ErrorCommentService {
 public:
  ErrorCommentService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  ErrorCommentResult AddAsync(const ResolvedProduct& product, const ErrorReference& reference,
                              const std::optional<std::string>& comment, bool dry_run,
                              const CancellationToken& cancel);

 private:
  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
