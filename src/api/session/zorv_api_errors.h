// The one place where a failed service call becomes the ZorvApiException the
// user sees, with the program's fixed texts.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "api/errors.h"

namespace zorv {

class ApiException;

namespace ZorvApiErrors {

// Texts shared with the commands that report these failures themselves.
inline constexpr const char* kUnreachable = "Cannot reach the ZORV API. Check the host URL.";
inline constexpr const char* kSessionExpired = "Your session expired. Sign in again with 'zorv auth login'.";
inline constexpr const char* kTooManyAttempts = "Too many attempts. Please wait before trying again.";
// Added to the failure of a request that changes something when it went out and its answer was lost.
inline constexpr const char* kMayHaveChanged =
    "The request was sent, but its answer was lost: the change may have been made.";

// A ZorvApiException passes unchanged; 429 and 401 get their fixed texts (401
// takes `unauthorized_text` when given); another answer gives "ZORV API <status>:
// <problem detail or title | the failure's message | context>"; no answer says
// what happened (not found, no connection, no answer within the limit, broken
// off), with the host named, or gives the unreachable text when the host is not
// known; anything else "<context> <message>". The result holds `failure` as its
// inner failure.
ZorvApiException Map(const std::exception_ptr& failure, std::string_view context,
                     const std::optional<std::string>& unauthorized_text);

// `e` of a request that changes something: when the request went out and its
// answer was lost, its message ends with kMayHaveChanged; else `e` as it is.
ZorvApiException ForChange(const ZorvApiException& e);

// The chain of a failure: the failure, then its inner failure, and so on.
bool HasStatusCode(const std::exception_ptr& failure, int status);
inline bool IsUnauthorized(const std::exception_ptr& failure) { return HasStatusCode(failure, 401); }

// The first answer failure in the chain; it lives as long as `failure`.
const ApiException* FindApiException(const std::exception_ptr& failure);

// The detail, else the title, of the first problem-details failure in the chain that has one.
std::optional<std::string> TryGetProblemText(const std::exception_ptr& failure);

// The failure is exactly a request without answer or a time-out (not a kind derived from them).
bool IsNoAnswer(const std::exception& failure);

}  // namespace ZorvApiErrors
}  // namespace zorv
