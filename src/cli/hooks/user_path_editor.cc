#include "cli/hooks/user_path_editor.h"

#include <vector>

#include "util/text.h"

namespace zorv::UserPathEditor {
namespace {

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

std::string Normalize(std::string_view entry) {
  std::string_view s = text::Trim(entry);
  if (!s.empty() && (s.front() == '"' || s.back() == '"')) {
    while (!s.empty() && s.front() == '"') s.remove_prefix(1);
    while (!s.empty() && s.back() == '"') s.remove_suffix(1);
  }
  while (!s.empty() && (s.back() == '/' || s.back() == '\\')) s.remove_suffix(1);
  return std::string(s);
}

bool Contains(const std::optional<std::string>& value, std::string_view folder) {
  if (!value || text::IsBlank(*value) || text::IsBlank(folder)) return false;
  const std::string wanted = Normalize(folder);
  for (std::string_view entry : Split(*value))
    if (Normalize(entry) == wanted) return true;
  return false;
}

std::string Add(const std::optional<std::string>& value, std::string_view folder) {
  std::string current = value.value_or("");
  if (text::IsBlank(folder) || Contains(current, folder)) return current;
  while (!current.empty() && current.back() == kSeparator) current.pop_back();
  return current.empty() ? Normalize(folder) : current + kSeparator + Normalize(folder);
}

std::string Remove(const std::optional<std::string>& value, std::string_view folder) {
  std::string current = value.value_or("");
  if (!Contains(current, folder)) return current;
  const std::string unwanted = Normalize(folder);
  std::string kept;
  bool first = true;
  for (std::string_view entry : Split(current)) {
    if (entry.empty() || Normalize(entry) == unwanted) continue;
    if (!first) kept += kSeparator;
    kept += entry;
    first = false;
  }
  return kept;
}

}  // namespace zorv::UserPathEditor
