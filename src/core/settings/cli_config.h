// The settings of config.json: an immutable map from key to value whose keys
// compare ignoring case. Changes give a new map.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "util/text.h"

namespace zorv {

class CliConfig {
 public:
  using Map = std::map<std::string, std::string, text::LessIgnoreCase>;

  CliConfig() = default;
  // Of two keys that differ only in case, the later one wins.
  explicit CliConfig(const std::vector<std::pair<std::string, std::string>>& entries);
  CliConfig(std::initializer_list<std::pair<std::string, std::string>> entries)
      : CliConfig(std::vector<std::pair<std::string, std::string>>(entries)) {}

  static const CliConfig& Empty();

  std::optional<std::string> Get(std::string_view key) const;
  // An entry whose key differs only in case is replaced, key and all.
  CliConfig With(const std::string& key, const std::string& value) const;
  CliConfig Without(std::string_view key) const;

  // Sorted by key, ordinal ignoring case.
  const Map& Values() const { return values_; }

  bool operator==(const CliConfig& other) const { return values_ == other.values_; }

 private:
  Map values_;
};

}  // namespace zorv
