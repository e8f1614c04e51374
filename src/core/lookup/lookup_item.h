// A portal value as the lookups return it: its id and its display name.
#pragma once

#include <string>

namespace zorv {

// T is Guid or int.
template <class T>
struct LookupItem {
  T Id{};
  std::string Name;  // never absent: "" when the portal gave none

  bool operator==(const LookupItem&) const = default;
};

}  // namespace zorv
