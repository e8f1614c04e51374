/*
 * Implements the key ordering of the settings map and its copy-on-change operations. With and
 * Without copy the whole map and change only the copy, so the original is left as it was.
 */
#include "core/settings/cli_config.h"

namespace zorv {

bool CliConfig::KeyLess::operator()(std::string_view a, std::string_view b) const {
  if (int order = text::CompareIgnoreCase(a, b); order != 0) return order < 0;
  // Equal ignoring case: both are folder keys or neither.
  if (!text::AsciiStartsWithIgnoreCase(a, kFolderKeyPrefix)) return false;
  return a.substr(kFolderKeyPrefix.size()) < b.substr(kFolderKeyPrefix.size());
}

CliConfig::CliConfig(const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, value] : entries) {
    // emplace keeps an existing equivalent key, so erasing first lets the later spelling replace
    // the earlier one.
    values_.erase(key);
    values_.emplace(key, value);
  }
}

const CliConfig& CliConfig::Empty() {
  static const CliConfig empty;
  return empty;
}

std::optional<std::string> CliConfig::Get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

CliConfig CliConfig::With(const std::string& key, const std::string& value) const {
  CliConfig copy = *this;
  copy.values_.erase(key);
  copy.values_.emplace(key, value);
  return copy;
}

CliConfig CliConfig::Without(std::string_view key) const {
  CliConfig copy = *this;
  if (auto it = copy.values_.find(key); it != copy.values_.end()) copy.values_.erase(it);
  return copy;
}

}  // namespace zorv
