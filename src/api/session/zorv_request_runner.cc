/*
 * Runs a call. When it fails with a 401 and a refresher is present, it renews the token once and
 * runs the call once more. The last failure is mapped to a ZorvApiException, unless the command
 * was cancelled.
 */
#include "api/session/zorv_request_runner.h"

#include "api/session/token_refresher.h"
#include "api/session/zorv_api_errors.h"

namespace zorv::ZorvRequestRunner {

void Run(const std::function<void()>& call, ITokenRefresher* refresher, std::string_view context,
         const CancellationToken& cancel) {
  std::exception_ptr failure;
  try {
    call();
    return;
  } catch (...) {
    failure = std::current_exception();
  }
  // IsUnauthorized looks for status 401 anywhere in the failure's chain of inner failures.
  if (refresher && ZorvApiErrors::IsUnauthorized(failure)) {
    try {
      if (refresher->TryRefreshAsync(cancel)) {
        try {
          call();
          return;
        } catch (...) {
          failure = std::current_exception();  // no second refresh, no second retry
        }
      }
    } catch (...) {
      // A refresh that throws replaces the 401 as the failure that gets reported.
      failure = std::current_exception();
    }
  }
  // After a cancellation, the failure passes on unmapped.
  if (cancel.IsCancelled()) std::rethrow_exception(failure);
  throw ZorvApiErrors::Map(failure, context, std::nullopt);
}

}  // namespace zorv::ZorvRequestRunner
