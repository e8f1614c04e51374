// `errors merge`: the sources (named by number) move into one target error, which
// the portal keeps while it deletes the sources. Everything named is loaded and
// checked before the one merge request; the target is read again afterwards for
// its new number of reports.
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
#include "util/guid.h"

namespace zorv {

class ZorvApiSession;

struct ErrorMergePart {
  Guid Id;
  std::optional<int> Number;
  std::string Name;
  std::optional<int> Reports;

  bool operator==(const ErrorMergePart&) const = default;
};

struct ErrorMergeResult {
  ErrorMergePart Target;  // after a merge as read again
  std::optional<int> TargetBefore;
  std::vector<ErrorMergePart> Sources;  // in the order named, each once
  bool DryRun = false;

  bool operator==(const ErrorMergeResult&) const = default;
};

class ErrorMergeService {
 public:
  ErrorMergeService(std::string host, std::shared_ptr<ZorvApiSession> session, WarningCallback warn);

  static const std::vector<Column<ErrorDetail>>& Fields();

  // QueryException for the first rule broken: no source, a source by id, a source
  // that is the target by number.
  static void Check(const std::vector<ErrorReference>& sources, const ErrorReference& target);

  ErrorMergeResult MergeAsync(const ResolvedProduct& product, const std::vector<ErrorReference>& sources,
                              const ErrorReference& target, bool dry_run, const CancellationToken& cancel);

  static ErrorMergePart Part(const ErrorDetail& error);

 private:
  std::string host_;
  std::shared_ptr<ZorvApiSession> session_;
  WarningCallback warn_;
};

}  // namespace zorv
