/*
 * Makes the callback that each command's loads use to add warnings to one shared list.
 */
#include "core/tasks/warning_sink.h"

namespace zorv::WarningSink {

WarningCallback For(WarningList& list) {
  return [&list](const std::string& warning) {
    // Parallel loads may call at once, and the lock keeps the vector whole.
    std::lock_guard lock(list.Mutex);
    list.Items.push_back(warning);
  };
}

}  // namespace zorv::WarningSink
