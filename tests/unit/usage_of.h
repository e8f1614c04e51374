// The message of the usage failure (QueryException) a call throws.
#pragma once

#include <functional>
#include <string>

#include "core/errors.h"

namespace zorv::testing {

// "no failure" when the call throws none.
inline std::string UsageOf(const std::function<void()>& call) {
  try {
    call();
    return "no failure";
  } catch (const QueryException& e) {
    return e.what();
  }
}

}  // namespace zorv::testing
