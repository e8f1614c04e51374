/*
 * Edits a PATH-style value as a list of entries split on kSeparator and compared exactly. Add
 * appends the folder once; Remove drops it together with empty entries. Both return the value
 * unchanged when there is nothing to do.
 */
#include "cli/hooks/user_path_editor.h"

#include <vector>

#include "util/text.h"

namespace zorv::UserPathEditor {
namespace {

// Empty entries are kept: "a::b" gives "a", "", "b", and "" gives one empty entry.
std::vector<std::string_view> Split(std::string_view value) {
  std::vector<std::string_view> entries;
  size_t start = 0;
  for (;;) {
    size_t end = value.find(kSeparator, start);
    entries.push_back(value.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return entries;
    start = end + 1;
  }
}

}  // namespace

bool Contains(const std::optional<std::string>& value, std::string_view folder) {
  // A blank value or blank folder never counts as contained.
  if (!value || text::IsBlank(*value) || text::IsBlank(folder)) return false;
  for (std::string_view entry : Split(*value))
    if (entry == folder) return true;
  return false;
}

std::string Add(const std::optional<std::string>& value, std::string_view folder) {
  std::string current = value.value_or("");
  if (text::IsBlank(folder) || Contains(current, folder)) return current;
  while (!current.empty() && current.back() == kSeparator) current.pop_back();
  return current.empty() ? std::string(folder) : current + kSeparator + std::string(folder);
}

std::string Remove(const std::optional<std::string>& value, std::string_view folder) {
  std::string current = value.value_or("");
  if (!Contains(current, folder)) return current;
  std::string kept;
  bool first = true;
  for (std::string_view entry : Split(current)) {
    // Every copy of the folder and every empty entry goes: "a::c:a" minus "c" gives "a:a".
    if (entry.empty() || entry == folder) continue;
    if (!first) kept += kSeparator;
    kept += entry;
    first = false;
  }
  return kept;
}

}  // namespace zorv::UserPathEditor
