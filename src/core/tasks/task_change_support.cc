/*
 * Passes a new message to the exception's Rewrapped, and strips trailing slashes from a portal
 * address.
 */
#include "core/tasks/task_change_support.h"

namespace zorv::TaskChange {

ZorvApiException Rewrap(const ZorvApiException& e, const std::string& message) {
  return e.Rewrapped(message);
}

std::string Host(std::string host) {
  while (!host.empty() && host.back() == '/') host.pop_back();
  return host;
}

}  // namespace zorv::TaskChange
