// An application error as named on the command line: "90", "E90", "e90" or its id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/guid.h"

namespace zorv {

struct ErrorReference {
  std::optional<Guid> Id;     // exactly one of the two is set
  std::optional<int> Number;  // 1 or more

  // Throws QueryException "'<text>' is not an error. ..." quoting the text as typed.
  static ErrorReference Parse(std::string_view text);
  static ErrorReference ForId(const Guid& id);

  // "E90", or the id in its lower-case hyphenated form.
  std::string ToString() const;

  bool operator==(const ErrorReference&) const = default;
};

}  // namespace zorv
