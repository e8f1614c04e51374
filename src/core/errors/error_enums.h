// The status and type vocabulary of application errors: the wire members,
// their kebab texts (command line, help), spaced texts (text output), the
// status numbers of the report list, and the lenient parser of typed values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "api/generated/enums.h"

namespace zorv::ErrorEnums {

// The twelve statuses and five types in wire order, without the null member.
const std::vector<models::ApplicationErrorStatus>& Statuses();
const std::vector<models::ApplicationErrorType>& Types();

// "CustomerActionRequired" -> "customer-action-required".
std::string Kebab(std::string_view name);
// "ErrorOnClientSide" -> "Error on client side"; "" for "".
std::string Spaced(std::string_view name);

// The member's name; "" for a value that names no member.
std::string_view NameOf(models::ApplicationErrorStatus status);
std::string_view NameOf(models::ApplicationErrorType type);

std::string StatusText(models::ApplicationErrorStatus status);
std::string TypeText(models::ApplicationErrorType type);
// The report list's numbering (0, 10, 20, 25 ...); 110 for anything outside New..Open.
int32_t StatusNumber(models::ApplicationErrorStatus status);

// Letters of every script and decimal digits only, lower-cased; the rest drops out.
std::string Normalize(std::string_view text);

// The member `text` names, compared by Normalize of both sides. Throws QueryException
// "No value '<text>' for <option>. Known: <kebab texts>.".
models::ApplicationErrorStatus Parse(const std::vector<models::ApplicationErrorStatus>& values, std::string_view text,
                                     std::string_view option);
models::ApplicationErrorType Parse(const std::vector<models::ApplicationErrorType>& values, std::string_view text,
                                   std::string_view option);

// The kebab texts joined by ", " (help texts and "Known:" lists).
std::string KebabList(const std::vector<models::ApplicationErrorStatus>& values);
std::string KebabList(const std::vector<models::ApplicationErrorType>& values);

}  // namespace zorv::ErrorEnums
