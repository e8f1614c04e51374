// Runs one service call: after an answer 401 one token refresh and exactly one
// retry; every other failure becomes a ZorvApiException unless the command was
// cancelled.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "util/cancellation.h"

namespace zorv {

class ITokenRefresher;

namespace ZorvRequestRunner {

// The work of RunAsync for a call whose value the caller keeps itself.
void Run(const std::function<void()>& call, ITokenRefresher* refresher, std::string_view context,
         const CancellationToken& cancel);

// `call` may run twice; it returns the value of its last run.
template <class Call>
auto RunAsync(Call&& call, ITokenRefresher* refresher, std::string_view context, const CancellationToken& cancel)
    -> std::invoke_result_t<Call&> {
  using T = std::invoke_result_t<Call&>;
  if constexpr (std::is_void_v<T>) {
    Run(std::function<void()>(std::forward<Call>(call)), refresher, context, cancel);
  } else {
    std::optional<T> value;
    Run([&] { value.emplace(call()); }, refresher, context, cancel);
    return std::move(*value);
  }
}

}  // namespace ZorvRequestRunner
}  // namespace zorv
