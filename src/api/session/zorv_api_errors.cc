/*
 * Turns any failure of a call into a ZorvApiException with a message for the user. Chain lists the
 * failure and its inner or nested causes, and each lookup (status code, first ApiException,
 * problem text) walks that list. Map chooses the message in a fixed order: an already mapped
 * failure, a missing HTTP library, 429, 401, problem text, a request that got no answer, then the
 * failure's own message with the context or status prefix.
 */
#include "api/session/zorv_api_errors.h"

#include <chrono>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include "api/runtime/api_exception.h"
#include "api/runtime/problem_details.h"
#include "util/text.h"

namespace zorv::ZorvApiErrors {
namespace {

// The object of an exception_ptr as T, or nullptr; it lives as long as the pointer.
template <class T>
const T* As(const std::exception_ptr& failure) {
  if (!failure) return nullptr;
  try {
    // Rethrowing and catching is how the type behind an exception_ptr is tested, so a base-class T
    // also matches derived failures.
    std::rethrow_exception(failure);
  } catch (const T& e) {
    return &e;
  } catch (...) {
    return nullptr;
  }
}

std::vector<std::exception_ptr> Chain(std::exception_ptr failure) {
  std::vector<std::exception_ptr> chain;
  // A chain that loops back on itself is cut off rather than walked forever.
  while (failure && chain.size() < 64) {
    chain.push_back(failure);
    // A ZorvApiException continues through its inner failure and a std::nested_exception through
    // its nested one; any other failure ends the chain.
    if (const auto* api = As<ZorvApiException>(failure)) {
      failure = api->Inner();
    } else if (const auto* nested = As<std::nested_exception>(failure)) {
      failure = nested->nested_ptr();
    } else {
      failure = nullptr;
    }
  }
  return chain;
}

std::string MessageOf(const std::exception_ptr& failure) {
  if (const auto* e = As<std::exception>(failure)) return e->what();
  return "Unknown failure.";
}

std::string LimitText(std::chrono::milliseconds limit) {
  // Example: 30000 ms gives "30 s", 1500 ms gives "1500 ms".
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
  return std::to_string(limit.count()) + " ms";
}

std::string InBrackets(const std::string& detail) { return detail.empty() ? "" : " (" + detail + ")"; }

// What happened to a request without a (whole) answer, with the host named.
std::string NoAnswerText(const NoAnswer& facts) {
  const std::string& at = facts.origin;
  // Without an origin no host can be named, so the fixed kUnreachable text is used whatever the
  // kind.
  if (at.empty()) return kUnreachable;
  switch (facts.kind) {
    case NoAnswer::Kind::kHostNotFound:
      return "Cannot reach the ZORV API: the host " + facts.host + " was not found. Check the host URL.";
    case NoAnswer::Kind::kTimeOut: {
      const std::string limit = LimitText(facts.limit);
      // Timeouts are told apart by how far the exchange got: not sent means no connection, stalled
      // means the body stopped coming, otherwise no answer at all or only part of one.
      if (!facts.sent)
        return "Cannot reach the ZORV API: no connection to " + at + " within " + limit + ". Check the host URL.";
      if (facts.stalled)
        return "The answer of the ZORV API at " + at + " stopped: nothing more came for " + limit + ".";
      if (!facts.answered) return "The ZORV API at " + at + " sent no answer within " + limit + ".";
      return "The answer of the ZORV API at " + at + " did not come in whole within " + limit + ".";
    }
    case NoAnswer::Kind::kBroken:
      if (!facts.answered) return "The connection to the ZORV API at " + at + " broke before an answer came.";
      return "The answer of the ZORV API at " + at + " broke off or was malformed" + InBrackets(facts.detail) + ".";
    case NoAnswer::Kind::kNoConnection:
    case NoAnswer::Kind::kOther:
      break;
  }
  // kNoConnection and kOther share this connect-failure text, as does any kind the switch does not
  // return for.
  return "Cannot reach the ZORV API: could not connect to " + at + InBrackets(facts.detail) + ". Check the host URL.";
}

const NoAnswer* FactsOf(const std::exception& failure) {
  if (const auto* e = dynamic_cast<const HttpRequestError*>(&failure)) return &e->Facts();
  if (const auto* e = dynamic_cast<const RequestTimeout*>(&failure)) return &e->Facts();
  return nullptr;
}

}  // namespace

bool IsNoAnswer(const std::exception& failure) {
  // Exact type comparison: classes derived from either do not count, and FactsOf recognizes these
  // same two types.
  return typeid(failure) == typeid(HttpRequestError) || typeid(failure) == typeid(RequestTimeout);
}

bool HasStatusCode(const std::exception_ptr& failure, int status) {
  for (const auto& link : Chain(failure))
    if (const auto* api = As<ApiException>(link); api && api->ResponseStatusCode() == status) return true;
  return false;
}

const ApiException* FindApiException(const std::exception_ptr& failure) {
  for (const auto& link : Chain(failure))
    if (const auto* api = As<ApiException>(link)) return api;
  return nullptr;
}

std::optional<std::string> TryGetProblemText(const std::exception_ptr& failure) {
  for (const auto& link : Chain(failure)) {
    const auto* problem = As<models::ProblemDetails>(link);
    // Only ProblemDetails itself counts, not types derived from it; detail is preferred over
    // title, and when both are blank the next link is tried.
    if (!problem || typeid(*problem) != typeid(models::ProblemDetails)) continue;
    if (problem->Detail && !text::IsBlank(*problem->Detail)) return problem->Detail;
    if (problem->Title && !text::IsBlank(*problem->Title)) return problem->Title;
  }
  return std::nullopt;
}

ZorvApiException ForChange(const ZorvApiException& e) {
  // When AnswerLost is false e is returned unchanged; otherwise its message gets kMayHaveChanged
  // appended.
  if (!e.AnswerLost()) return e;
  return e.Rewrapped(std::string(e.what()) + " " + kMayHaveChanged);
}

ZorvApiException Map(const std::exception_ptr& failure, std::string_view context,
                     const std::optional<std::string>& unauthorized_text) {
  // A failure that is already a ZorvApiException is returned as it is, so mapping it again keeps
  // its first message.
  if (const auto* mapped = As<ZorvApiException>(failure)) return *mapped;
  // Not the portal's fault and not for the context to explain: the message says what to install.
  if (As<HttpLibraryMissing>(failure)) return ZorvApiException(MessageOf(failure), std::nullopt, false, failure);
  // 429 is checked before 401, so a chain holding both is reported as too many attempts.
  if (HasStatusCode(failure, 429)) return ZorvApiException(kTooManyAttempts, 429, false, failure);
  if (HasStatusCode(failure, 401)) {
    if (unauthorized_text) return ZorvApiException(*unauthorized_text, 401, false, failure);
    // The default 401 text is the only case that passes true as the third argument.
    return ZorvApiException(kSessionExpired, 401, true, failure);
  }

  const ApiException* api = FindApiException(failure);
  std::optional<int> status;
  if (api) status = api->ResponseStatusCode();
  // Example: status 404 gives "ZORV API 404: ..."; a status of 0 or less gives just "ZORV API".
  std::string prefix = api && *status > 0 ? "ZORV API " + std::to_string(*status) : "ZORV API";
  std::string detail;
  if (auto problem = TryGetProblemText(failure)) {
    detail = *problem;
  } else if (!api) {
    const auto* e = As<std::exception>(failure);
    // With neither an ApiException nor problem text, a request that got no answer gets the
    // host-specific text, and any other failure is put after the context.
    if (e && IsNoAnswer(*e)) return ZorvApiException(NoAnswerText(*FactsOf(*e)), std::nullopt, false, failure);
    return ZorvApiException(std::string(context) + " " + MessageOf(failure), std::nullopt, false, failure);
  } else {
    std::string message = api->what();
    // A blank message or the adapter's no-error-factory text is replaced by the context.
    bool useful = !text::IsBlank(message) && !text::ContainsIgnoreCase(message, "no error factory is registered");
    detail = useful ? message : std::string(context);
  }
  return ZorvApiException(prefix + ": " + detail, status, false, failure);
}

}  // namespace zorv::ZorvApiErrors
