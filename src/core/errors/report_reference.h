// An error report as named on the command line: "1234", "R1234", "r1234" or its id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/guid.h"

namespace zorv {

struct ErrorReportReference {
  std::optional<Guid> Id;     // exactly one of the two is set
  std::optional<int> Number;  // 1 or more

  // Throws QueryException "'<text>' is not an error report. ..." quoting the text as typed.
  static ErrorReportReference Parse(std::string_view text);

  // "R1234", or the id in its lower-case hyphenated form.
  std::string ToString() const;

  bool operator==(const ErrorReportReference&) const = default;
};

}  // namespace zorv
