#include "core/errors/error_batch_load.h"

#include <optional>
#include <set>

#include "util/task_group.h"

namespace zorv::ErrorBatchLoad {

std::vector<ErrorDetail> LoadAll(ErrorDetailService& loader, const ResolvedProduct& product,
                                 const std::vector<ErrorReference>& references,
                                 const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel) {
  std::vector<std::optional<ErrorDetail>> loaded(references.size());
  ForEachBounded(references.size(), kInFlight,
                 [&](std::size_t i) { loaded[i] = loader.LoadAsync(product, references[i], fields, 1, cancel); });
  std::vector<ErrorDetail> errors;
  std::set<Guid> seen;
  for (auto& error : loaded) {
    if (error->Id && !seen.insert(*error->Id).second) continue;
    errors.push_back(std::move(*error));
  }
  return errors;
}

}  // namespace zorv::ErrorBatchLoad
