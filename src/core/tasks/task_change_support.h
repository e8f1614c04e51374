// What the changing task services share: failures after a change keep the
// portal's status and name what happened, and the task loader they read with.
#pragma once

#include <string>

#include "api/errors.h"

namespace zorv::TaskChange {

// `e` under a message of its own, keeping its status, sign-in flag and cause.
ZorvApiException Rewrap(const ZorvApiException& e, const std::string& message);

// The portal address without trailing "/".
std::string Host(std::string host);

}  // namespace zorv::TaskChange
