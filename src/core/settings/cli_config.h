// The settings of config.json: an immutable map from key to value whose keys
// compare ignoring case, except the folder of a folder key. Changes give a new map.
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
  // Keys of per-folder product choices: this prefix and the folder's full path.
  static constexpr std::string_view kFolderKeyPrefix = "product.path:";

  // Ordinal ignoring case; the folder of a folder key compares byte for byte, as Linux folder
  // names are case-sensitive ("/x/Work" and "/x/work" are two folders).
  struct KeyLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Map = std::map<std::string, std::string, KeyLess>;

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

  // Sorted by key (KeyLess).
  const Map& Values() const { return values_; }

  bool operator==(const CliConfig& other) const { return values_ == other.values_; }

 private:
  Map values_;
};

}  // namespace zorv
