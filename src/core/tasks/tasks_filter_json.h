// The raw "--filter-json" of `tasks list`: the portal's own task-filter
// properties, read strictly so that a typing error fails instead of widening
// the list.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "api/generated/enums.h"
#include "api/generated/task_models.h"
#include "core/errors.h"
#include "util/json.h"

namespace zorv::TasksFilterJson {

// QueryException for invalid JSON, a root that is no object, an unknown key or a
// value of the wrong kind; keys ignore case.
models::TasksFilter Parse(std::string_view text);

// "--filter-json: '<name>' must be <expectation>."
QueryException Invalid(std::string_view name, std::string_view expectation);

// "one of " and the member names of E in declaration order.
std::string EnumExpectation(std::span<const models::EnumMember> members);
// A string naming a member (any case) or giving its number as text.
std::optional<int32_t> EnumValue(std::span<const models::EnumMember> members, const Json& value);

template <class E>
E Enum(std::string_view name, const Json& value) {
  auto members = models::EnumMembers<E>();
  if (auto number = EnumValue(members, value)) return static_cast<E>(*number);
  throw Invalid(name, EnumExpectation(members));
}

// A JSON number with an integral value in the signed 32-bit range, written without
// fraction or exponent; none for anything else.
std::optional<int32_t> IntItem(const Json& value);
// A JSON string holding a GUID in any common form.
std::optional<Guid> GuidItem(const Json& value);

// A JSON array whose every element `read` accepts, as a new list in array order.
template <class T>
std::vector<T> Items(std::string_view name, const Json& value, std::string_view expectation,
                     const std::function<std::optional<T>(const Json&)>& read) {
  const std::string expected = "a list of " + std::string(expectation);
  if (!value.is_array()) throw Invalid(name, expected);
  std::vector<T> items;
  items.reserve(value.size());
  for (const Json& element : value) {
    std::optional<T> item = read(element);
    if (!item) throw Invalid(name, expected);
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace zorv::TasksFilterJson
