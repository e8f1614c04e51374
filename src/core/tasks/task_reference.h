// A task as named on the command line: by number ("10211", "T10211") or by id.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/guid.h"

namespace zorv {

struct TaskReference {
  std::optional<Guid> Id;      // exactly one of the two is set
  std::optional<int> Number;   // 1 or more

  // QueryException "'<text>' is not a task. ..." quoting the text as typed.
  static TaskReference Parse(std::string_view text);
  static TaskReference ForId(const Guid& id);
  static TaskReference ForNumber(int number);

  // "T42", or the id in its lower-case hyphenated form.
  std::string ToString() const;

  bool operator==(const TaskReference&) const = default;
};

}  // namespace zorv
