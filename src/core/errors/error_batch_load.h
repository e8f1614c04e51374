// Loads several application errors with a bounded number of requests in flight,
// results in the order of the references, and the failure of the first failed
// load in that order. Every started load has ended when it returns.
#pragma once

#include <cstddef>
#include <vector>

#include "core/errors/error_detail.h"
#include "core/errors/error_detail_service.h"
#include "core/errors/error_reference.h"

namespace zorv::ErrorBatchLoad {

// Loads at once at most; a batch of hundreds must not open hundreds of connections.
inline constexpr std::size_t kInFlight = 8;

// The errors a command is about to change, each as ErrorDetailService::LoadToChangeAsync
// loads it; an error reached again through another reference (the same id) is dropped
// after its first occurrence.
std::vector<ErrorDetail> LoadAll(ErrorDetailService& loader, const ResolvedProduct& product,
                                 const std::vector<ErrorReference>& references,
                                 const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel);

// The same errors read again after a change: one record per reference, as the portal
// sends it (entry limit 1).
std::vector<ErrorDetail> ReadBack(ErrorDetailService& loader, const ResolvedProduct& product,
                                  const std::vector<ErrorReference>& references,
                                  const std::vector<Column<ErrorDetail>>& fields, const CancellationToken& cancel);

}  // namespace zorv::ErrorBatchLoad
