/*
 * Both loaders run through Each. Each fetches the shared name lists once, then runs the
 * per-reference loads with at most kInFlight at a time, and stores each result at its reference's
 * index. LoadAll then drops repeated ids, while ReadBack keeps every record.
 */
#include "core/errors/error_batch_load.h"

#include <functional>
#include <optional>
#include <set>

#include "util/task_group.h"

namespace zorv::ErrorBatchLoad {
namespace {

std::vector<ErrorDetail> Each(ErrorDetailService& loader, const ResolvedProduct& product, std::size_t count,
                              const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel,
                              const std::function<ErrorDetail(std::size_t)>& load) {
  // The name lists first, once: started by each of several loads they would double what is in flight.
  if (count > 1) loader.LoadNamesAsync(product, fields, cancel);
  // Each index writes only its own slot, so loads in parallel need no lock and the order of the
  // references is kept.
  std::vector<std::optional<ErrorDetail>> loaded(count);
  ForEachBounded(count, kInFlight, [&](std::size_t i) { loaded[i] = load(i); });
  std::vector<ErrorDetail> errors;
  errors.reserve(count);
  // Moved out of the slots in index order.
  for (auto& error : loaded) errors.push_back(std::move(*error));
  return errors;
}

}  // namespace

std::vector<ErrorDetail> LoadAll(ErrorDetailService& loader, const ResolvedProduct& product,
                                 const std::vector<ErrorReference>& references,
                                 const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel) {
  std::vector<ErrorDetail> loaded = Each(loader, product, references.size(), fields, cancel, [&](std::size_t i) {
    return loader.LoadToChangeAsync(product, references[i], fields, cancel);
  });
  std::vector<ErrorDetail> errors;
  std::set<Guid> seen;
  for (auto& error : loaded) {
    // Errors with no id are always kept. Example: two references that resolve to the same Guid
    // keep only the first error.
    if (error.Id && !seen.insert(*error.Id).second) continue;
    errors.push_back(std::move(error));
  }
  return errors;
}

std::vector<ErrorDetail> ReadBack(ErrorDetailService& loader, const ResolvedProduct& product,
                                  const std::vector<ErrorReference>& references,
                                  const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel) {
  return Each(loader, product, references.size(), fields, cancel, [&](std::size_t i) {
    return loader.LoadAsync(product, references[i], fields, 1, cancel);
  });
}

}  // namespace zorv::ErrorBatchLoad
