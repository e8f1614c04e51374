// Reading portal answers taken as plain JSON: properties found by name
// ignoring case (the first in document order wins); a missing, null or
// wrongly typed value reads as nothing instead of failing.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/datetime.h"
#include "util/guid.h"
#include "util/json.h"

namespace zorv::JsonRead {

// The property's value, or nullptr when `element` is no object or has no such property.
const Json* Property(const Json* element, std::string_view name);
const Json* Property(const Json& element, std::string_view name);

std::optional<std::string> Text(const Json& element, std::string_view name);
std::optional<Guid> Id(const Json& element, std::string_view name);
std::optional<DateTimeOffset> Date(const Json& element, std::string_view name);
std::optional<int> Int(const Json& element, std::string_view name);
std::optional<bool> Bool(const Json& element, std::string_view name);
const Json* Child(const Json& element, std::string_view name);
// The array's elements; empty when the value is not an array.
std::vector<const Json*> Elements(const Json& element, std::string_view name);
// The rows of a list answer: the "value" array of an object root.
std::vector<const Json*> Items(const Json& document);

}  // namespace zorv::JsonRead

namespace zorv::ObjectLabel {

// "T10211"; "" without a number.
std::string Code(std::string_view prefix, std::optional<int> number);
// The name alone without a number, the code alone for an empty name, else "code - name".
std::string Create(std::string_view prefix, std::optional<int> number, std::string_view name);

}  // namespace zorv::ObjectLabel
