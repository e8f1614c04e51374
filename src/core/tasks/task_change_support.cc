#include "core/tasks/task_change_support.h"

#include <exception>

namespace zorv::TaskChange {

ZorvApiException Rewrap(const ZorvApiException& e, const std::string& message) {
  return ZorvApiException(message, e.StatusCode(), e.RequiresLogin(), std::current_exception());
}

std::string Host(std::string host) {
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace zorv::TaskChange
